/*
 * Opens real message boxes, converts text and replaces fonts, then checks what a user would see. A
 * message box keeps its caller waiting until it is closed, so closeBoxWith starts a timer first,
 * and the timer's handler reads the box and presses a button while the show call is still running.
 * What the handler copied is compared only after that call has returned. The font checks need no
 * such help: they apply the system font to plain QFont objects and to a small widget tree and read
 * the result back.
 */
#include "UtilsGui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A copy of the box's properties taken while it is open, so that the checks need not touch the box
// after the show call has returned. When no box turned up, found stays false and the other fields
// are mere defaults, which is why the tests assert found first.
struct SeenBox {
    bool found = false;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;
    bool modal = false;
};

// Watches for the modal box that `show` opens, records what it shows and presses `press`.
SeenBox closeBoxWith(const std::function<void()>& show, QMessageBox::StandardButton press) {
    SeenBox seen;
    QTimer poll;
    QElapsedTimer since;
    since.start();
    // The handler captures locals by reference. That holds because poll is itself a local: its
    // destruction on return ends the connection.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The first ticks may come before the box is up, and a modal widget of another type also
        // gives null here; both cases just wait for the next tick.
        if (!box) {
            if (since.elapsed() > 5000) // never found: give up rather than hang the suite
                poll.stop();
            return;
        }
        // Stopped before the press, so that no further tick reads or presses a box that is already
        // closing.
        poll.stop();
        seen.found = true;
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.format = box->textFormat();
        seen.modal = box->isModal();
        // button() gives null when the box lacks that button, as with NoButton or with Ok on a
        // Yes/No box. reject() then closes it as Escape would, so the show call still returns.
        if (QAbstractButton* button = box->button(press))
            button->click();
        else
            box->reject();
    });
    // Must come before show(), which returns only when the handler has closed the box.
    poll.start(10);
    show();
    return seen;
}

} // namespace

TEST(UtilsGui, MessageBoxesShowTheirKind) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> show;
        QString caption;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };
    const Case cases[] = {
        {"showError", [](const QString& m) { showError(m); }, QStringLiteral("Error"), QMessageBox::Critical,
         QMessageBox::Ok},
        {"showInfo", [](const QString& m) { showInfo(m); }, QStringLiteral("Information"),
         QMessageBox::Information, QMessageBox::Ok},
        {"askYesNo", [](const QString& m) { askYesNo(m); }, QStringLiteral("Confirm"), QMessageBox::Question,
         QMessageBox::Yes | QMessageBox::No},
    };
    // Markup from outside (a server's reply) is shown as it is, not rendered.
    const QString message = QStringLiteral("Update failed: <b>404</b>");
    for (const Case& c : cases) {
        // The question box has no Ok, so it is closed with No.
        const QMessageBox::StandardButton press =
            c.buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::No;
        const SeenBox seen = closeBoxWith([&] { c.show(message); }, press);
        ASSERT_TRUE(seen.found) << c.name;
        EXPECT_EQ(seen.caption, c.caption) << c.name;
        EXPECT_EQ(seen.icon, c.icon) << c.name;
        EXPECT_EQ(seen.buttons, c.buttons) << c.name;
        EXPECT_EQ(seen.text, message) << c.name;
        EXPECT_EQ(seen.format, Qt::PlainText) << c.name;
        EXPECT_TRUE(seen.modal) << c.name;
    }
}

TEST(UtilsGui, CarriageReturnsBreakTheLinesShown) {
    struct Case {
        QString text;
        QString shown;
    };
    // A carriage return turns into a line feed unless a line feed follows it. In "a\r\r\nb\r" the
    // first \r is followed by another \r and becomes \n, the pair \r\n stays, and the last \r
    // becomes \n, which gives "a\n\r\nb\n".
    const Case cases[] = {
        {QStringLiteral("Update in progress, please wait...\r\rDo not disconnect the microphone."),
         QStringLiteral("Update in progress, please wait...\n\nDo not disconnect the microphone.")},
        {QStringLiteral("defaults:\r\r    Microphone Name\r    TalkRange\r\rSure?"),
         QStringLiteral("defaults:\n\n    Microphone Name\n    TalkRange\n\nSure?")},
        {QStringLiteral("Ready. \r\n\r\nClick Start."), QStringLiteral("Ready. \r\n\r\nClick Start.")},
        {QStringLiteral("a\r\r\nb\r"), QStringLiteral("a\n\r\nb\n")},
        {QStringLiteral("\ra\nb"), QStringLiteral("\na\nb")},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(displayText(c.text), c.shown) << c.text.toStdString();

    // The boxes show paragraphs, and a label of the text is taller than one of a single line.
    const QString message = QStringLiteral("First paragraph.\r\rSecond paragraph.");
    for (const auto& show : {std::function<void()>([&] { showError(message); }),
                             std::function<void()>([&] { askYesNo(message); })}) {
        // The askYesNo box has no Ok button, so it is dismissed through reject(); its answer does
        // not matter here.
        const SeenBox seen = closeBoxWith(show, QMessageBox::Ok);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.text, QStringLiteral("First paragraph.\n\nSecond paragraph."));
    }
    QLabel paragraphs(displayText(message));
    QLabel oneLine(QStringLiteral("First paragraph.  Second paragraph."));
    EXPECT_GE(paragraphs.sizeHint().height(), 3 * oneLine.sizeHint().height() - 2);
}

TEST(UtilsGui, AskYesNoIsTrueOnlyForYes) {
    struct Case {
        QMessageBox::StandardButton press;
        bool expected;
    };
    for (const Case c : {Case{QMessageBox::Yes, true}, Case{QMessageBox::No, false},
                         Case{QMessageBox::NoButton, false}}) { // NoButton: the box is dismissed
        // Starts as the opposite of the expected answer, so a call that never assigned it could
        // not pass.
        bool answer = !c.expected;
        const SeenBox seen =
            closeBoxWith([&] { answer = askYesNo(QStringLiteral("Restore defaults?")); }, c.press);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(answer, c.expected) << c.press;
    }
}

TEST(UtilsGui, SystemFontKeepsStyleAndChosenHeights) {
    const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    ASSERT_FALSE(system.family().isEmpty());

    // Eleven points above the system size, so a size that was kept cannot be mistaken for the
    // system's.
    QFont font(QStringLiteral("Padmist Test Face"), system.pointSize() + 11, QFont::Bold, true);
    applySystemFont(font, true);
    EXPECT_EQ(font.family(), system.family());
    EXPECT_EQ(font.pointSize(), system.pointSize() + 11);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());
    // The second argument decides the size alone: true kept the font's own, false takes the
    // system's. Bold survives either way.
    applySystemFont(font, false);
    EXPECT_EQ(font.pointSizeF(), system.pointSizeF());
    EXPECT_TRUE(font.bold());

    // The system font itself comes back unchanged, down to what is marked as set.
    QFont already = system;
    applySystemFont(already, true);
    EXPECT_EQ(already, system);
    // QFont's comparison ignores the resolve mask, so it is checked separately. The mask marks the
    // attributes set explicitly, which a widget does not inherit from its parent.
    EXPECT_EQ(already.resolveMask(), system.resolveMask());

    // Every level of a window gets the face, each in its own size.
    QWidget window;
    // Three different sizes, because a child widget inherits the font attributes it has not set
    // itself; a size passed down from the parent would show up as 9 or 15 in the wrong place.
    window.setFont(QFont(QStringLiteral("Padmist Test Face"), 9));
    auto* panel = new QWidget(&window);
    panel->setFont(QFont(QStringLiteral("Padmist Test Face"), 15));
    auto* label = new QLabel(QStringLiteral("Name"), panel);
    label->setFont(QFont(QStringLiteral("Padmist Test Face"), 21, QFont::Bold));
    applySystemFontToControls(&window);
    const struct {
        QWidget* widget;
        int size;
    } expected[] = {{&window, 9}, {panel, 15}, {label, 21}};
    for (const auto& e : expected) {
        EXPECT_EQ(e.widget->font().family(), system.family());
        EXPECT_EQ(e.widget->font().pointSize(), e.size);
    }
    EXPECT_TRUE(label->font().bold());
}
