/*
 * Finds the words for an error code on behalf of CErrMsgBuilder. getText() sends system error
 * numbers to the platform layer through win32ErrorText() and looks the program's own codes up in a
 * fixed table, whose English entries are the keys handed to QObject::tr. A false answer is not a
 * failure: it sends buildMessage() on to the next pair or to the default text.
 */
#include "foundation/errors/app_error_messages.h"

#include "foundation/errors/error_records.h"
#include "foundation/text/strings.h"
#include "platform/errors.h"

#include <QObject>

#include <array>
#include <utility>

namespace thisapp {

namespace {

// Marked for the translation tools under the context QObject::tr uses.
constexpr std::array<std::pair<std::int32_t, const char*>, 11> ownCodeTexts = {{
    {quarvel::err::NoInputStream, QT_TRANSLATE_NOOP("QObject", "Data stream not defined")},
    {quarvel::err::EmptyPath, QT_TRANSLATE_NOOP("QObject", "File name not defined")},
    {quarvel::err::FileNotFound, QT_TRANSLATE_NOOP("QObject", "File not found")},
    {quarvel::err::FileNotOpened, QT_TRANSLATE_NOOP("QObject", "Open file failed")},
    // 43 and 201 are codes no operation returns any longer; stored results may still carry them.
    {43, QT_TRANSLATE_NOOP("QObject", "Get file size failed")},
    {quarvel::err::ReadFailed, QT_TRANSLATE_NOOP("QObject", "Reading file failed")},
    {quarvel::err::InputStreamFailed, QT_TRANSLATE_NOOP("QObject", "Reading data stream failed")},
    {quarvel::err::NoFileName, QT_TRANSLATE_NOOP("QObject", "File name not defined")},
    {201, QT_TRANSLATE_NOOP("QObject", "File not found")},
    {quarvel::err::Canceled, QT_TRANSLATE_NOOP("QObject", "Hash calculation was stopped")},
    {quarvel::err::NotInitialised, QT_TRANSLATE_NOOP("QObject", "Cryptographic engine is not initialized")},
}};

} // namespace

bool CErrMsg::getText(std::int32_t type, std::int32_t code, std::string& text)
{
    if (type == quarvel::err::Win32) {
        text = win32ErrorText(code);
        return !text.empty();
    }
    if (type != quarvel::err::Library)
        return false;
    // A code without a row, such as 5/5, falls through to false with the caller's text untouched.
    for (const auto& [known, english] : ownCodeTexts) {
        if (known == code) {
            text = QObject::tr(english).toStdString();
            return true;
        }
    }
    return false;
}

std::string win32ErrorText(std::int32_t code)
{
    // The cast keeps the bit pattern, so -1 is looked up as 4294967295. The qualified name
    // matters: the bare one would find this function and call itself.
    std::string text = quarvel::platform::win32ErrorText(static_cast<std::uint32_t>(code));
    quarvel::util::trim(text);
    return text;
}

} // namespace thisapp
