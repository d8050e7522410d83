#pragma once
// The colour schemes and font sizes a desktop may set for the whole program, as QApplication's palette
// and font before the first window is made: the contrast and text-fit tests render every window in
// them, and the screenshots show them.

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>

namespace DesktopSchemes {

// A dark scheme of the usual kind: light grey text on dark greys.
inline QPalette darkPalette() {
    QPalette p(QColor(0x35, 0x35, 0x35), QColor(0x2b, 0x2b, 0x2b)); // button, window
    p.setColor(QPalette::WindowText, QColor(0xfa, 0xfa, 0xfa));
    p.setColor(QPalette::Text, QColor(0xfa, 0xfa, 0xfa));
    p.setColor(QPalette::ButtonText, QColor(0xfa, 0xfa, 0xfa));
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    p.setColor(QPalette::Link, QColor(0x6c, 0xb8, 0xff));
    return p;
}

// A high-contrast scheme: white and yellow on black.
inline QPalette highContrastPalette() {
    QPalette p(Qt::black, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::ButtonText, Qt::yellow);
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Highlight, Qt::cyan);
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Link, Qt::yellow);
    return p;
}

// The application font at `points`, in the face the toolkit chose, as a desktop with a larger font sets
// it (GNOME's default is 11 pt).
inline QFont applicationFont(int points) {
    QFont font = QApplication::font();
    font.setPointSize(points);
    return font;
}

} // namespace DesktopSchemes
