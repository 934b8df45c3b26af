// The yardstick for start-up: the least a Qt 5 program does to put a main
// window on the screen. With --raster it skips the OpenGL set-up of its
// window (Qt::AA_ForceRasterWidgets), as Brevinor does.
#include <QApplication>
#include <QMainWindow>

#include <cstring>

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--raster") == 0)
        QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare Qt window"));
    window.show();
    return application.exec();
}
