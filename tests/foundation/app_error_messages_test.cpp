/*
 * Checks how the program's error codes become text for the user. Type 5 codes have English texts
 * that pass through Qt's translation, type 1 codes get the system's text, and the other types
 * tried here get none. message builds on these texts and adds the codes in brackets. One test
 * installs a translator; the others expect plain English.
 */
#include "foundation/errors/app_error_messages.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Answers every lookup with a marked text and remembers the contexts asked.
class MarkingTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char* = nullptr, int = -1) const override
    {
        contexts.emplace_back(context ? context : "");
        return QStringLiteral("Übersetzt: ") + QString::fromUtf8(sourceText);
    }
    // A QTranslator with no file loaded reports itself empty, and installTranslator then returns
    // false, which would end the test at its ASSERT.
    bool isEmpty() const override { return false; }

    // mutable because translate is const in QTranslator.
    mutable std::vector<std::string> contexts;
};

struct OwnText {
    std::int32_t code;
    std::string english;
};

// The program's own codes that have a text; 40/200 and 41/201 share theirs.
const OwnText ownTexts[] = {
    {17, "Data stream not defined"},
    {40, "File name not defined"},
    {41, "File not found"},
    {42, "Open file failed"},
    {43, "Get file size failed"},
    {45, "Reading file failed"},
    {60, "Reading data stream failed"},
    {200, "File name not defined"},
    {201, "File not found"},
    {1004, "Hash calculation was stopped"},
    {4006, "Cryptographic engine is not initialized"},
};

} // namespace

TEST(AppErrorMessages, OwnCodesGiveTheirEnglishTextWithoutTranslation)
{
    thisapp::CErrMsg texts;
    for (const auto& c : ownTexts) {
        std::string text = "stale";
        EXPECT_TRUE(texts.getText(5, c.code, text)) << c.code;
        EXPECT_EQ(text, c.english) << c.code;
    }
}

TEST(AppErrorMessages, OwnCodesAreTranslatedInTheQObjectContext)
{
    MarkingTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    thisapp::CErrMsg texts;
    for (const auto& c : ownTexts) {
        std::string text;
        EXPECT_TRUE(texts.getText(5, c.code, text)) << c.code;
        // C3 9C is the UTF-8 form of the first letter. The literal is split after it because the
        // following b would otherwise be read as another hex digit.
        EXPECT_EQ(text, "\xC3\x9C" "bersetzt: " + c.english) << c.code;
    }
    // The other tests expect untranslated texts, so the translator must not stay installed.
    QCoreApplication::removeTranslator(&translator);
    // Eleven codes make eleven lookups: codes that share a text still ask for it separately.
    EXPECT_EQ(translator.contexts, std::vector<std::string>(std::size(ownTexts), "QObject"));
}

TEST(AppErrorMessages, OtherPairsHaveNoTextAndLeaveItAlone)
{
    struct Case {
        std::int32_t type, code;
    };
    // Unknown own codes, the neighbours of known ones, other types that share
    // a known number, and a system number with no text.
    const Case cases[] = {{5, 0}, {5, 700}, {5, 44}, {5, 202}, {5, -1}, {3, 41},
                          {50, 1004}, {53, 17}, {54, 60}, {0, 40}, {1, 999999}};
    thisapp::CErrMsg texts;
    for (const auto& c : cases) {
        std::string text = "untouched";
        EXPECT_FALSE(texts.getText(c.type, c.code, text)) << c.type << "/" << c.code;
        // For type 1 only the result is checked, not whether the string was left alone.
        if (c.type != 1) {
            EXPECT_EQ(text, "untouched") << c.type << "/" << c.code;
        }
    }
}

TEST(AppErrorMessages, SystemNumbersGiveTheSystemText)
{
    thisapp::CErrMsg texts;
    std::string text;
    EXPECT_TRUE(texts.getText(1, 2, text));
    EXPECT_EQ(text, "The system cannot find the file specified.");
    EXPECT_EQ(thisapp::win32ErrorText(5), "Access is denied.");
    // A number the system has no text for gives an empty string, which getText reports as false
    // above.
    EXPECT_EQ(thisapp::win32ErrorText(999999), "");
}

TEST(AppErrorMessages, MessagesForTheUser)
{
    const std::string failed = "Failed to calculate hash.";
    thisapp::CErrMsg texts;
    EXPECT_EQ(texts.message(failed, SError{5, 1004, 0, 0}), "Hash calculation was stopped (error: 5/1004)");
    EXPECT_EQ(texts.message(failed, SError{5, 700, 0, 0}), "Failed to calculate hash. (error: 5/700)");
    // A default text of blanks counts as none, so only the codes remain.
    EXPECT_EQ(texts.message("  ", SError{5, 700, 0, 0}), "(error: 5/700)");
    // Both pairs have a text, 5/42 being "Open file failed". The first one supplies the sentence,
    // and both are listed.
    EXPECT_EQ(texts.message(failed, SError{1, 2, 5, 42}), "The system cannot find the file specified. (error: 1/2,5/42)");
    EXPECT_EQ(texts.message("Failed to start the hash calculation.", SErrorCode{5, 303}),
              "Failed to start the hash calculation. (error: 5/303)");
}
