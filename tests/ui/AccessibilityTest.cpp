// What a screen reader and a keyboard-only user get from every window: names for every control they can
// reach, values for the battery meter and the TalkRange slider, a tab order that follows the reading
// order, accelerators without clashes, and the settings dialogs driven by keys alone.
#include "EveryWindow.h"
#include "ui_ChangeNameFrm.h"
#include "ui_ChannelsFrm.h"
#include "ui_TalkRangeFrm.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAccessibleValueInterface>

#include <utility>

namespace {

bool isInteractive(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Link:
    case QAccessible::ProgressBar:
        return true;
    default:
        return false;
    }
}

// Interactive elements without a name, as "role objectName", walking the accessible tree from `root`.
void collectUnnamed(QAccessibleInterface* node, QStringList& unnamed, int depth = 0) {
    if (!node || depth > 40)
        return;
    const QAccessible::State state = node->state();
    if (!state.invisible && isInteractive(node->role()) &&
        node->text(QAccessible::Name).trimmed().isEmpty()) {
        const QObject* object = node->object();
        unnamed << QString::number(node->role()) + QLatin1Char(' ') +
                       (object ? object->objectName() + QLatin1Char(' ') +
                                     QString::fromLatin1(object->metaObject()->className())
                               : QStringLiteral("(child)"));
    }
    // Rows and cells of lists and tables carry their data as names; the list itself is what counts.
    if (node->role() == QAccessible::List || node->role() == QAccessible::Table)
        return;
    for (int i = 0; i < node->childCount(); ++i)
        collectUnnamed(node->child(i), unnamed, depth + 1);
}

// The widgets Tab moves through, from the window's first.
QList<QWidget*> tabChain(QWidget* window) {
    QList<QWidget*> chain;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (w->window() == window && w->isVisibleTo(window) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus))
            chain.append(w);
        if (chain.size() > 200)
            break;
    }
    return chain;
}

// `b` comes before `a` when read left to right, top to bottom: wholly above it, or beside it on its left.
bool readBefore(const QRect& b, const QRect& a) {
    if (b.bottom() < a.top())
        return true;
    const bool sameLine = b.top() <= a.bottom() && a.top() <= b.bottom();
    return sameLine && b.right() < a.left();
}

} // namespace

class AccessibilityTest : public EveryWindowFixture {};

TEST_F(AccessibilityTest, EveryWindowNamesItsControlsAndTabsInReadingOrder) {
    QAccessible::setActive(true);
    int windows = 0;
    visitEveryWindow([&](const QString& name, QWidget* w) {
        ++windows;
        QStringList unnamed;
        collectUnnamed(QAccessible::queryAccessibleInterface(w), unnamed);
        EXPECT_TRUE(unnamed.isEmpty())
            << name.toStdString() << ": " << unnamed.join(QStringLiteral(", ")).toStdString();

        const QList<QWidget*> chain = tabChain(w);
        for (qsizetype i = 1; i < chain.size(); ++i) {
            const QRect before(chain[i - 1]->mapTo(w, QPoint(0, 0)), chain[i - 1]->size());
            const QRect after(chain[i]->mapTo(w, QPoint(0, 0)), chain[i]->size());
            EXPECT_FALSE(readBefore(after, before))
                << name.toStdString() << ": Tab goes from " << chain[i - 1]->objectName().toStdString()
                << " back to " << chain[i]->objectName().toStdString();
        }
        // Every control a mouse can use, Tab reaches too (links included).
        for (QWidget* control : visibleWidgets(w)) {
            const auto* label = qobject_cast<QLabel*>(control);
            const bool clickable = qobject_cast<QAbstractButton*>(control) ||
                                   (label && label->text().contains(QLatin1String("href")));
            if (clickable && control->isEnabled()) {
                EXPECT_TRUE(chain.contains(control))
                    << name.toStdString() << ": " << control->objectName().toStdString()
                    << " cannot be reached with Tab";
            }
        }
        EXPECT_TRUE(mnemonicClashes(w).isEmpty())
            << name.toStdString() << ": " << mnemonicClashes(w).join(QStringLiteral("; ")).toStdString();
    });
    EXPECT_EQ(windows, 13);
}

TEST_F(AccessibilityTest, BatteryMeterAndTalkRangeSliderReportTheirLevels) {
    QAccessible::setActive(true);
    SimulatedMicrophone& mic = plugAndShow();
    QAccessibleInterface* meter = QAccessible::queryAccessibleInterface(ui().batteryMeter);
    ASSERT_NE(meter, nullptr);
    ASSERT_NE(meter->valueInterface(), nullptr);
    EXPECT_EQ(meter->text(QAccessible::Name), QStringLiteral("Battery"));
    EXPECT_EQ(meter->valueInterface()->currentValue().toInt(), 80);
    EXPECT_EQ(meter->valueInterface()->maximumValue().toInt(), 100);
    EXPECT_EQ(meter->text(QAccessible::Value), QStringLiteral("80 %, charging"));

    mic.setBattery(35);
    manager->RequestSummaryNow();
    EXPECT_TRUE(waitFor([&] { return meter->valueInterface()->currentValue().toInt() == 35; }));
    ui().batteryMeter->setIsCharging(false);
    EXPECT_EQ(meter->text(QAccessible::Value), QStringLiteral("35 %"));

    TTalkRangeForm dialog(window.get());
    dialog.setLevel(4);
    QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(dialog.ui().levelTrackbar);
    ASSERT_NE(slider->valueInterface(), nullptr);
    EXPECT_EQ(slider->valueInterface()->currentValue().toInt(), dialog.ui().levelTrackbar->value());
    EXPECT_FALSE(slider->text(QAccessible::Name).isEmpty());
    EXPECT_FALSE(slider->text(QAccessible::Description).isEmpty());
}

// A screen reader reads each of the microphone's fields as the text it shows, captioned by the label
// before it. A field given an accessible name of its own ("Serial Number") would be read as that name
// and never as its text: a QLabel's accessible name replaces its text.
TEST_F(AccessibilityTest, MicrophoneFieldsAreReadAsShownWithTheirCaptions) {
    QAccessible::setActive(true);
    plugAndShow();
    const std::pair<QLabel*, QLabel*> fields[] = {{ui().nameCaption, ui().nameLabel},
                                                  {ui().serialCaption, ui().serialLabel},
                                                  {ui().versionCaption, ui().versionLabel}};
    for (const auto& [caption, field] : fields) {
        const std::string what = field->objectName().toStdString();
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(shown, nullptr) << what;
        EXPECT_FALSE(field->text().isEmpty()) << what;
        EXPECT_EQ(shown->text(QAccessible::Name).toStdString(), field->text().toStdString()) << what;
        const auto captions = shown->relations(QAccessible::Label);
        ASSERT_EQ(captions.size(), 1) << what;
        EXPECT_EQ(captions.first().first->object(), caption) << what;
    }
}

// ----- keyboard alone
// -----------------------------------------------------------------------------------------

class KeyboardTest : public WindowsFixture {
protected:
    void SetUp() override {
        WindowsFixture::SetUp();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    static QWidget* focus() { return QApplication::focusWidget(); }
    void expectReceived(const QString& command) {
        const QStringList expected = lines(command);
        EXPECT_TRUE(waitFor([&] { return received.size() >= expected.size(); }, 5000));
        EXPECT_EQ(received, expected);
        EXPECT_TRUE(waitFor([&] { return !manager->isCommandPending(); }, 5000));
    }
};

TEST_F(KeyboardTest, RenameWithTheAcceleratorTypingAndEnter) {
    plugAndShow();
    bool typedIntoTheName = false;
    driver.on<TChangeNameForm>([&](TChangeNameForm& d) {
        typedIntoTheName = focus() == d.ui().nameEdit;
        QTest::keyClick(focus(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focus(), QStringLiteral("Room 7"));
        QTest::keyClick(focus(), Qt::Key_Return);
    });
    QTest::keyClick(window.get(), Qt::Key_C, Qt::AltModifier); // "&Change"
    expectReceived(TDeviceManager::renameCommand(QStringLiteral("Room 7")));
    EXPECT_TRUE(typedIntoTheName) << "the name field has the focus when the dialog opens";
    EXPECT_TRUE(waitFor([&] { return ui().nameLabel->text() == QStringLiteral("Room 7"); }));
}

TEST_F(KeyboardTest, ChannelsChosenWithAcceleratorsAndArrowKeys) {
    plugAndShow(); // switch 1 on channel A, switch 2 on channel B
    driver.on<TChannelsForm>([&](TChannelsForm& d) {
        QTest::keyClick(&d, Qt::Key_2, Qt::AltModifier); // "Switch Position &2"
        EXPECT_EQ(focus(), d.ui().switch2Combo);
        QTest::keyClick(focus(), Qt::Key_Up); // B -> A
        QTest::keyClick(&d, Qt::Key_1, Qt::AltModifier);
        EXPECT_EQ(focus(), d.ui().switch1Combo);
        QTest::keyClick(focus(), Qt::Key_Down); // A -> B
        QTest::keyClick(focus(), Qt::Key_Return);
    });
    QTest::keyClick(window.get(), Qt::Key_H, Qt::AltModifier); // "C&hannel Assignments"
    expectReceived(TDeviceManager::channelsCommand(1, 0));
}

TEST_F(KeyboardTest, EscapeLeavesADialogWithoutSending) {
    plugAndShow();
    int result = -1;
    driver.on<TTalkRangeForm>([&](TTalkRangeForm& d) {
        QObject::connect(&d, &QDialog::finished, [&](int r) { result = r; });
        QTest::keyClick(focus(), Qt::Key_Right);
        QTest::keyClick(focus(), Qt::Key_Escape);
    });
    QTest::keyClick(window.get(), Qt::Key_T, Qt::AltModifier); // "&TalkRange"
    EXPECT_TRUE(waitFor([&] { return result != -1; }));
    QTest::qWait(100);
    EXPECT_TRUE(received.isEmpty()) << received.join(QLatin1Char('|')).toStdString();
}
