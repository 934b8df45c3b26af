// Qt's own texts in the interface language, from the catalogues of the
// system's Qt translation package (a dependency of the program). The expected
// texts are those catalogues' own, read out with lconvert.
#include "app/base/qt_translations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTranslator>

namespace {

// The program's translator answers every text, its source text when it has
// no translation: Qt's catalogue must be asked before it.
class AnswersEverything : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* source, const char*, int) const override
    {
        return QString::fromUtf8(source);
    }
};

class QtTranslations : public ::testing::Test {
protected:
    void SetUp() override { QCoreApplication::installTranslator(&program); }
    void TearDown() override
    {
        quarvel::useQtTranslations("en", "US");
        QCoreApplication::removeTranslator(&program);
    }

    static QString lookIn() { return QCoreApplication::translate("QFileDialog", "Look in:"); }
    static QString cancel() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

    AnswersEverything program;
};

TEST_F(QtTranslations, FollowTheLanguageWhereACatalogueIsInstalled)
{
    const struct {
        const char* language;
        const char* country;
        bool inForce;
        const char* lookIn;
        const char* cancel;
    } rows[] = {
        {"de", "DE", true, "Suchen in:", "Abbrechen"},
        {"ru", "RU", true, "Перейти к:", "Отмена"},
        // A country the catalogues have no file of: the language's file.
        {"de", "AT", true, "Suchen in:", "Abbrechen"},
        // No catalogue of this language: the German one before must go.
        {"xx", "", false, "Look in:", "Cancel"},
        {"ru", "RU", true, "Перейти к:", "Отмена"},
        {"", "", false, "Look in:", "Cancel"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.language) + "_" + row.country);
        EXPECT_EQ(quarvel::useQtTranslations(row.language, row.country), row.inForce);
        EXPECT_EQ(lookIn(), QString::fromUtf8(row.lookIn));
        EXPECT_EQ(cancel(), QString::fromUtf8(row.cancel));
    }
}

TEST_F(QtTranslations, AFolderWithoutCataloguesLeavesQtsTextsEnglish)
{
    ASSERT_TRUE(quarvel::useQtTranslations("de", "DE"));
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    EXPECT_FALSE(quarvel::useQtTranslations("ru", "RU", empty.path()));
    EXPECT_EQ(lookIn(), QStringLiteral("Look in:"));
}

} // namespace
