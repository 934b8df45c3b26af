// File names between bytes and QString: UTF-8 decodes as usual, every byte
// outside valid UTF-8 becomes U+DC80..U+DCFF and encodes back to itself. The
// expected UTF-16 units are written from the Unicode tables by hand.
#include "platform/gui/file_names.h"
#include "support/lossless_file_names_scope.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextDecoder>
#include <QTextEncoder>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

QString units(std::initializer_list<char16_t> list)
{
    QString text;
    for (char16_t unit : list)
        text.append(QChar(unit));
    return text;
}

struct NameRow {
    const char* what;
    QByteArray bytes;
    QString text;
};

std::vector<NameRow> nameRows()
{
    return {
        {"ASCII", QByteArray("a.bin"), units({'a', '.', 'b', 'i', 'n'})},
        {"two-byte letter", QByteArray("\xC3\xA9"), units({0x00E9})},
        {"three-byte sign", QByteArray("\xE2\x82\xAC"), units({0x20AC})},
        {"four-byte, a surrogate pair", QByteArray("\xF0\x9F\x98\x80"), units({0xD83D, 0xDE00})},
        {"the highest code point", QByteArray("\xF4\x8F\xBF\xBF"), units({0xDBFF, 0xDFFF})},
        {"byte 0xFF", QByteArray("\xFF"), units({0xDCFF})},
        {"0xFF between letters", QByteArray("a\xFF" "b"), units({'a', 0xDCFF, 'b'})},
        {"lone continuation byte", QByteArray("\x80"), units({0xDC80})},
        {"lead byte before ASCII", QByteArray("\xC3(", 2), units({0xDCC3, '('})},
        {"cut three-byte sequence", QByteArray("\xE2\x82"), units({0xDCE2, 0xDC82})},
        {"overlong slash", QByteArray("\xC0\xAF"), units({0xDCC0, 0xDCAF})},
        {"overlong three-byte", QByteArray("\xE0\x80\xAF"), units({0xDCE0, 0xDC80, 0xDCAF})},
        {"overlong four-byte", QByteArray("\xF0\x8F\xBF\xBF"), units({0xDCF0, 0xDC8F, 0xDCBF, 0xDCBF})},
        {"encoded surrogate", QByteArray("\xED\xA0\x80"), units({0xDCED, 0xDCA0, 0xDC80})},
        {"above U+10FFFF", QByteArray("\xF4\x90\x80\x80"), units({0xDCF4, 0xDC90, 0xDC80, 0xDC80})},
        {"Latin-1 name", QByteArray("caf\xE9"), units({'c', 'a', 'f', 0xDCE9})},
        {"escape then valid letter", QByteArray("\xFE\xC3\xA9"), units({0xDCFE, 0x00E9})},
    };
}

} // namespace

TEST(LosslessFileNames, DecodeAndEncodeBack)
{
    QTextCodec* codec = quarvel::platform::losslessFileNameCodec();
    for (const NameRow& row : nameRows()) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(codec->toUnicode(row.bytes), row.text);
        EXPECT_EQ(codec->fromUnicode(row.text), row.bytes);
    }
}

TEST(LosslessFileNames, StreamsCutInsideASequence)
{
    QTextCodec* codec = quarvel::platform::losslessFileNameCodec();
    for (const NameRow& row : nameRows()) {
        // A stream that ends inside a sequence waits for its rest: each row
        // here ends with a full stop.
        const QByteArray bytes = row.bytes + '.';
        const QString text = row.text + QLatin1Char('.');
        for (int cut = 1; cut < bytes.size(); ++cut) {
            const std::unique_ptr<QTextDecoder> decoder(codec->makeDecoder());
            QString decoded = decoder->toUnicode(bytes.left(cut));
            decoded += decoder->toUnicode(bytes.mid(cut));
            EXPECT_EQ(decoded, text) << row.what << " cut at " << cut;
        }
        for (int cut = 1; cut < text.size(); ++cut) {
            const std::unique_ptr<QTextEncoder> encoder(codec->makeEncoder());
            QByteArray encoded = encoder->fromUnicode(text.left(cut));
            encoded += encoder->fromUnicode(text.mid(cut));
            EXPECT_EQ(encoded, bytes) << row.what << " cut at " << cut;
        }
    }
}

TEST(LosslessFileNames, SurrogatesThatNameNoByteBecomeAQuestionMark)
{
    QTextCodec* codec = quarvel::platform::losslessFileNameCodec();
    EXPECT_EQ(codec->fromUnicode(units({'a', 0xD800, 'b'})), QByteArray("a?b"));
    EXPECT_EQ(codec->fromUnicode(units({0xD800})), QByteArray("?"));
    EXPECT_EQ(codec->fromUnicode(units({0xDC00, 0xDC7F, 0xDD00})), QByteArray("???"));
    EXPECT_EQ(codec->fromUnicode(units({0xDE00, 0xD83D})), QByteArray("??"));
}

TEST(LosslessFileNames, QtFileClassesReachAFileByItsBytes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const brevinor::test::LosslessFileNamesScope scope;
    ASSERT_TRUE(scope.installed());
    EXPECT_EQ(QTextCodec::codecForLocale(), quarvel::platform::losslessFileNameCodec());
    EXPECT_TRUE(quarvel::platform::useLosslessFileNames()) << "a second call keeps it";

    for (const NameRow& row : nameRows()) {
        SCOPED_TRACE(row.what);
        const QByteArray path = folder.path().toUtf8() + "/" + row.bytes;
        // Made by the bytes, without Qt.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "12345", 5), 5);
        ::close(fd);

        const QString name = QFile::decodeName(path);
        EXPECT_EQ(QFile::encodeName(name), path);
        EXPECT_TRUE(name.endsWith(row.text));
        const QFileInfo info(name);
        EXPECT_TRUE(info.isFile());
        EXPECT_EQ(info.size(), 5);
        // Qt's folder listing passes over names that are not UTF-8, so the
        // temporary folder could not remove it.
        ::unlink(path.constData());
    }
}
