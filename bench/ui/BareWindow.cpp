// The yardstick: a bare Qt Widgets window of the main window's size, reporting once shown.
#include "ShownReport.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(714, 619);
    reportWhenPainted(&window);
    window.show();
    return QApplication::exec();
}
