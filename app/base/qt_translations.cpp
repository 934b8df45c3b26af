/*
 * Keeps at most one translator for Qt's own texts in the application. It is a child of the
 * application object under a fixed object name, by which the next call finds and deletes it, so no
 * pointer is stored between calls.
 */
#include "app/base/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace quarvel {

namespace {

const QString objectName = QStringLiteral("qtOwnTranslations");

} // namespace

QString qtTranslationsFolder()
{
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
}

bool useQtTranslations(const std::string& language, const std::string& country, const QString& folder)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return false;
    // Its destructor takes it out of the application's translators.
    delete application->findChild<QTranslator*>(objectName, Qt::FindDirectChildrenOnly);

    // For "de" and "AT" the load looks for qtbase_de_AT and then for shorter names such as
    // qtbase_de.
    const QLocale locale(QString::fromStdString(language + "_" + country));
    auto translator = std::make_unique<QTranslator>(application);
    if (language.empty() || !translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder))
        return false;
    translator->setObjectName(objectName);
    // Until release the unique_ptr frees the translator on an early return; afterwards its parent,
    // the application, owns it.
    return QCoreApplication::installTranslator(translator.release());
}

} // namespace quarvel
