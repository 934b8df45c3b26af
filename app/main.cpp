// The Brevinor program: the interface language is loaded before the first
// window text exists; the main window lives until the event loop ends.
// Network work a closed dialog left running keeps the process's teardown
// from running under it.
#include "app/base/qt_translations.h"
#include "app/main_window/main_window.h"
#include "app/network/detached_query.h"
#include "app/resources_init.h"
#include "app/startup.h"
#include "i18n/app_translator.h"
#include "platform/gui/file_names.h"

#include <QApplication>

namespace {

int run(int argc, char** argv)
{
    // Before any file name (arguments, settings and log paths) is decoded.
    quarvel::platform::useLosslessFileNames();
    quarvel::applyStartupIdentity();
    const quarvel::i18n::LocaleRecord language = quarvel::loadStartupLanguage();

    // Nothing in the program draws with OpenGL. Without this, the first window
    // is made GL-capable, which loads the GL driver stack (Mesa's DRI driver
    // and LLVM below it) before the window can be mapped.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    MyTranslator translator;
    int qtArgc = argc;
    QApplication application(qtArgc, argv);
    // Qt has taken its own options (-platform, -style, ...) out of argv by now.
    const QStringList arguments = quarvel::programArguments(qtArgc, argv);
    QCoreApplication::installTranslator(&translator);
    quarvel::useQtTranslations(language.languageCode, language.countryCode);
    quarvel::initResources();

    CMainWindow window;
    window.setWindowIcon(quarvel::compiledIcon(QStringLiteral(":/brevinor/main.ico")));
    window.setCommandLineArguments(arguments);
    window.show();
    return application.exec();
}

} // namespace

int main(int argc, char** argv)
{
    const int code = run(argc, argv);
    // A proxy query or connection test that a closed dialog stopped waiting
    // for may still run inside libproxy or libcurl; the process's teardown
    // must not unload them under it.
    thisapp::endProcessIfDetachedWorkRuns(code);
    return code;
}
