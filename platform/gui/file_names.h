#pragma once
// How file names pass between the file system's bytes and QString.
//
// Linux file names are bytes; by convention UTF-8, but any byte but "/" and
// NUL may appear. Qt decodes them with the locale's codec, which turns every
// byte that is not UTF-8 into U+FFFD: such a name, from the command line or
// the file dialog, no longer names its file. The codec here decodes UTF-8 as
// usual and each byte that is not part of valid UTF-8 into a lone surrogate
// (U+DC80 to U+DCFF, byte 0x80 to 0xFF), and encodes those back to the byte,
// so decoding and encoding again gives the very bytes.

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

class QTextCodec;

namespace quarvel::platform {

// Makes the codec below the locale's codec, and so the one behind
// QFile::encodeName/decodeName, QString::toLocal8Bit/fromLocal8Bit and every
// Qt file class, when the locale's is UTF-8 or ASCII (the C locale). Another
// legacy encoding is kept: it names files by its own rules. True when
// installed. Call before the first file name is decoded, on the main thread.
bool useLosslessFileNames();

// The codec; owned by Qt, never deleted.
QTextCodec* losslessFileNameCodec();

// The bytes the file layer is given for `name`: QFile's encoding of it, a
// relative name left relative. None when it holds a NUL, which no file name
// can: the system would read the name cut short there, another one.
std::optional<std::string> fileSystemName(const QString& name);

} // namespace quarvel::platform
