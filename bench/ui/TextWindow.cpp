// The second yardstick: the bare window with one line of text in the toolkit's default font. It pays what
// any window that shows text pays and the bare window does not: reading the font configuration, opening
// a font file, shaping and drawing glyphs.
#include "ShownReport.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(714, 619);
    QLabel label(QStringLiteral("Connect a microphone with its USB cable."), &window);
    label.move(20, 20);
    reportWhenPainted(&window);
    window.show();
    return QApplication::exec();
}
