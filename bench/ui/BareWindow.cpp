// The yardstick: a bare Qt Widgets window of the main window's size, reporting once shown.
#include "ShownReport.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(714, 619);
    window.show();
    // Reached once the show and the first paint have gone through the event loop.
    QTimer::singleShot(0, [] {
        reportShown();
        QCoreApplication::quit();
    });
    return QApplication::exec();
}
