// The settings dialogs driven through the main window against a simulated microphone: validation,
// the exact commands that reach the microphone, removal while open, failures.
#include "ChangeNameFrm.h"
#include "ChannelsFrm.h"
#include "ChannelsInfoFrm.h"
#include "ModalResult.h"
#include "FirmwareUpdater.h"
#include "ResourceStrings.h"
#include "TalkRangeFrm.h"
#include "UtilsGui.h"
#include "WindowsFixture.h"
#include "ui_ChangeNameFrm.h"
#include "ui_ChannelsFrm.h"
#include "ui_TalkRangeFrm.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

namespace {

// Second half of the failure messages below. It begins with a space because it is appended
// straight after the full stop of the first sentence, and the tests compare the whole text of the
// box.
const QString advice = QStringLiteral(
    " Disconnect the microphone and reconnect to try again. If the problem persists please contact Harlune Customer Care.");

// Types text as key presses, one character each, as a keyboard would deliver it.
void typeText(QWidget* target, const QString& text) {
    for (QChar ch : text) {
        // The key code of a letter is that of its capital: 'o' (111) is sent as 79, which is
        // Qt::Key_O. A character outside ASCII, such as é, gets key 0, so just the event's text
        // carries it and the dialog has to filter by text.
        const int key = ch.unicode() < 128 ? QChar(ch).toUpper().unicode() : 0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
}

// Both helpers look at everything in `received`, not at what came since the last check. A test
// that sends several commands therefore has to clear `received` between them, or the lines of the
// earlier command make the next comparison fail.
class SettingsDialogsTest : public WindowsFixture {
protected:
    // Waits until the microphone has received the lines of `command`, in order, and nothing else.
    void expectReceived(const QString& command) {
        const QStringList expected = lines(command);
        // Waiting for the count alone would accept wrong lines, so the full lists are compared
        // afterwards. The wait uses >= so that a surplus line ends it at once and then fails the
        // comparison, instead of running into the 5 s limit.
        EXPECT_TRUE(waitFor([&] { return received.size() >= expected.size(); }, 5000));
        EXPECT_EQ(received, expected);
        // Let the reply be handled, so that no completion is left for the end of the test.
        EXPECT_TRUE(waitFor([&] { return !manager->isCommandPending(); }, 5000));
    }
    void expectNothingSent() {
        // An absence can't be waited for, so the event loop runs for the full 100 ms. That gives a
        // line sent by mistake the time to reach the simulated microphone.
        QTest::qWait(100);
        EXPECT_TRUE(received.isEmpty()) << received.join(QLatin1Char('|')).toStdString();
    }
};

// ----- name --------------------------------------------------------------------------------------------------

TEST(ChangeNameRules, CounterText) {
    struct Case {
        int length;
        const char* text;
    };
    // The lengths sit where the text changes: with 11 characters the remainder is 12 - 11 = 1 and
    // the noun is singular, while 0 takes the plural again.
    for (const Case& c : {Case{0, "12 Characters Remaining"}, Case{1, "11 Characters Remaining"},
                          Case{11, "1 Character Remaining"}, Case{12, "0 Characters Remaining"}})
        EXPECT_EQ(TChangeNameForm::remainingText(c.length), QString::fromLatin1(c.text)) << c.length;
}

TEST(ChangeNameRules, TypedCharacters) {
    // 32 to 126 are the printable ASCII characters, both ends included; the double quote is the
    // one among them that a name may not hold.
    for (char16_t c = 32; c <= 126; ++c)
        EXPECT_EQ(TChangeNameForm::isAllowedNameChar(QChar(c)), c != u'"') << int(c);
    // Control characters that have to pass as keys although they can't be part of a name: 8 is
    // Backspace, and Ctrl+C and Ctrl+V arrive as 3 and 22. Refusing them here would disable those
    // keys in the edit field.
    for (char16_t c : {u'\b', char16_t(3), char16_t(22), char16_t(18)})
        EXPECT_TRUE(TChangeNameForm::isAllowedNameChar(QChar(c))) << int(c);
    // The counterpart: other control characters, Tab, 127 just above the printable range, and two
    // characters outside ASCII. Being a control character is thus not enough to pass.
    for (char16_t c : {char16_t(1), char16_t(24), char16_t(26), u'\t', char16_t(127), u'\u00e9', u'\u20ac'})
        EXPECT_FALSE(TChangeNameForm::isAllowedNameChar(QChar(c))) << int(c);
    // Text that arrives whole keeps the printable characters only: the editing controls are keys, not text.
    EXPECT_EQ(
        TChangeNameForm::allowedNameText(QStringLiteral("R\u00e9d \"Room\"\b\x03\x16\x12\t~ \x7f\u00a0!")),
        QStringLiteral("Rd Room~ !"));
}

TEST_F(SettingsDialogsTest, NameDialogFiltersTypingCountsAndSendsTheTrimmedName) {
    plugAndShow();
    bool disabledWhileOpen = false;
    // The handler is registered before the click because the click returns after the dialog has
    // closed. What has to be seen while it is open is checked in here or carried out in a captured
    // variable, such as disabledWhileOpen.
    driver.on<TChangeNameForm>([&](TChangeNameForm& d) {
        auto& f = d.ui();
        disabledWhileOpen = buttonsDisabled();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Change Microphone Name"));
        EXPECT_EQ(f.nameEdit->text(), QStringLiteral("Front Desk"));
        // "Front Desk" has 10 characters, so 12 - 10 = 2 remain; the counter is right on opening,
        // before anything is typed.
        EXPECT_EQ(f.changeLabel->text(), QStringLiteral("2 Characters Remaining"));
        f.nameEdit->clear();
        typeText(f.nameEdit, QStringLiteral("R\u00e9d \"Room\""));
        EXPECT_EQ(f.nameEdit->text(), QStringLiteral("Rd Room")) << "accented letters and quotes are dropped";
        // Setting the text in code bypasses key handling, so this shows that the limit belongs to
        // the field itself: 16 letters go in and the first 12 stay.
        f.nameEdit->setText(QStringLiteral("ABCDEFGHIJKLMNOP"));
        EXPECT_EQ(f.nameEdit->text(), QStringLiteral("ABCDEFGHIJKL")) << "at most 12 characters";
        EXPECT_EQ(f.changeLabel->text(), QStringLiteral("0 Characters Remaining"));
        // 11 characters with the blanks, so the limit cuts nothing off and the result shows the
        // trimming alone. The blanks between the words stay.
        f.nameEdit->setText(QStringLiteral("  Room 12\t "));
        EXPECT_EQ(d.deviceName(), QStringLiteral("Room 12"));
        f.okBttn->click();
    });
    ui().setNameBttn->click();
    EXPECT_TRUE(disabledWhileOpen);
    expectReceived(TDeviceManager::renameCommand(QStringLiteral("Room 12")));
    // The label is waited for, not read at once, because the new name is shown some time after the
    // command has gone out.
    EXPECT_TRUE(waitFor([&] { return ui().nameLabel->text() == QStringLiteral("Room 12"); }));
    EXPECT_TRUE(buttonsEnabled());
}

// Text that does not come as key presses: an input method's commit (dead keys, compose, IBus, Fcitx), a
// paste and a drop. Each keeps the allowed characters in place and loses the others; the limit holds.
TEST_F(SettingsDialogsTest, NameRuleHoldsForCommittedPastedAndDroppedText) {
    plugAndShow();
    struct Case {
        const char* how;
        std::function<void(QLineEdit*, const QString&)> deliver;
    };
    // Each entry delivers the same text by another route into the edit field. None of them passes
    // through typeText, so a filter that looked at single typed characters would miss them.
    const Case cases[] = {
        {"input method",
         [](QLineEdit* edit, const QString& text) {
             // A dead key first shows a provisional accent, which is not yet part of the text; the
             // commit that follows replaces it. Sending both runs the name rule in the middle of a
             // composition too.
             QInputMethodEvent preedit(QStringLiteral("\u00b4"), {});
             QApplication::sendEvent(edit, &preedit);
             QInputMethodEvent commit;
             commit.setCommitString(text);
             QApplication::sendEvent(edit, &commit);
         }},
        {"paste",
         [](QLineEdit* edit, const QString& text) {
             QApplication::clipboard()->setText(text);
             // The paste is sent as the real Ctrl+V key press with its control character 22, so it
             // also depends on the key filter letting that character through.
             QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
             QApplication::sendEvent(edit, &paste);
         }},
        {"drop",
         [](QLineEdit* edit, const QString& text) {
             QMimeData data;
             data.setText(text);
             // Two pixels from the right edge and at half height, behind the short text, so that
             // the dropped text is inserted at the end like that of the other two routes.
             const QPoint end(edit->width() - 2, edit->height() / 2);
             // The drag enters first: a drop goes only to the widget that took the drag.
             QDragEnterEvent enter(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(edit, &enter);
             QDropEvent drop(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(edit, &drop);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        QString shown, counter, full;
        driver.on<TChangeNameForm>([&](TChangeNameForm& d) {
            QLineEdit* edit = d.ui().nameEdit;
            edit->setFocus();
            edit->setText(QStringLiteral("Ab"));
            edit->end(false);
            // The é, the quote, the € and the tab go and "x y" stays, its blank included. Behind
            // "Ab" that makes "Abx y", 5 characters, so the counter shows 12 - 5 = 7.
            c.deliver(edit, QStringLiteral("\u00e9\"x y\u20ac\t"));
            shown = edit->text();
            counter = d.ui().changeLabel->text();
            edit->setText(QStringLiteral("ABCDEFGHIJ"));
            edit->end(false);
            // Ten characters leave room for two, so the limit first lets in the quote and K; then
            // the quote is removed and 11 characters remain. L does not move up into the free
            // place, which fixes the order: limit first, filter second.
            c.deliver(edit, QStringLiteral("\"KLMN"));
            full = edit->text();
            d.ui().okBttn->click();
        });
        ui().setNameBttn->click();
        EXPECT_EQ(shown, QStringLiteral("Abx y"));
        EXPECT_EQ(counter, QStringLiteral("7 Characters Remaining"));
        EXPECT_EQ(full, QStringLiteral("ABCDEFGHIJK")) << "12 characters in, the quote taken out";
        expectReceived(TDeviceManager::renameCommand(full));
        received.clear();
        // A click on a disabled button does nothing, so the next pass would never open its dialog
        // if it began before the buttons are enabled again.
        ASSERT_TRUE(waitFor([&] { return buttonsEnabled(); }));
    }
}

TEST_F(SettingsDialogsTest, NameOfBlanksIsSentEmptyAndCancelSendsNothing) {
    plugAndShow();
    // Five blanks are allowed characters and stay in the field, but trimming leaves an empty name.
    // OK still sends the rename, with an empty string, and does not treat it as a cancel.
    driver.on<TChangeNameForm>([](TChangeNameForm& d) {
        d.ui().nameEdit->setText(QStringLiteral("     "));
        d.ui().okBttn->click();
    });
    ui().setNameBttn->click();
    expectReceived(TDeviceManager::renameCommand(QString()));
    received.clear();
    ASSERT_TRUE(waitFor([&] { return buttonsEnabled(); }));
    driver.on<TChangeNameForm>([](TChangeNameForm& d) { d.ui().cancelBttn->click(); });
    ui().setNameBttn->click();
    expectNothingSent();
    EXPECT_TRUE(buttonsEnabled());
}

TEST(ChangeNameDialog, EmptyNameKeepsTheInitialCounterText) {
    // A dialog needs a device manager to register with; the window fixture's is not needed here.
    QTemporaryDir bus;
    // The source is shared by the monitor and the manager, and the manager is built on the
    // monitor. Declared in this order, they are destroyed in reverse, so neither outlives what it
    // refers to.
    auto source = std::make_shared<TVirtualBusPortSource>(bus.path());
    TUSBSerialDeviceMonitor monitor(source);
    TDeviceManager manager(monitor, source);
    useDeviceManager(&manager, &monitor);
    {
        // The inner block destroys the dialog while its manager is still set; the manager is taken
        // back after that, and both pointers are cleared before the objects they point to go away.
        TChangeNameForm d(nullptr);
        d.setDeviceName(QString());
        // The small letters matter: remainingText(0) would give "12 Characters Remaining". An
        // empty name leaves the label's first text as it was, and a name that isn't empty brings
        // the computed text, as the next call shows.
        EXPECT_EQ(d.ui().changeLabel->text(), QStringLiteral("12 characters remaining"));
        d.setDeviceName(QStringLiteral("ABCDEFGHIJK"));
        EXPECT_EQ(d.ui().changeLabel->text(), QStringLiteral("1 Character Remaining"));
    }
    useDeviceManager(nullptr, nullptr);
}

// ----- TalkRange ---------------------------------------------------------------------------------------------

TEST_F(SettingsDialogsTest, TalkRangeThumbMapsToLevelsOneToFive) {
    plugAndShow();
    struct Case {
        int position;
        int level;
    };
    // The level is the thumb's position plus one: 0 gives 1, 4 gives 5 and 2 gives 3, which covers
    // both ends and the middle.
    for (const Case& c : {Case{0, 1}, Case{4, 5}, Case{2, 3}}) {
        received.clear();
        ASSERT_TRUE(waitFor([&] { return buttonsEnabled(); }));
        driver.on<TTalkRangeForm>([&](TTalkRangeForm& d) {
            d.ui().levelTrackbar->setValue(c.position);
            d.ui().okBttn->click();
        });
        ui().talkRangeBttn->click();
        expectReceived(TDeviceManager::coverageCommand(c.level));
    }
}

TEST_F(SettingsDialogsTest, TalkRangeOpensAtTheMicrophonesLevel) {
    plugAndShow();
    // -1 is no position of the thumb, so the checks after the click fail if the handler never ran.
    int position = -1;
    int top = -1;
    driver.on<TTalkRangeForm>([&](TTalkRangeForm& d) {
        position = d.ui().levelTrackbar->value();
        // Levels out of range are pulled to the nearest end: 9 becomes level 5, position 4, and -3
        // becomes level 1. Cancel then has to leave the microphone untouched although the thumb
        // was moved.
        d.setLevel(9);
        top = d.ui().levelTrackbar->value();
        d.setLevel(-3);
        EXPECT_EQ(d.level(), 1);
        d.ui().cancelBttn->click();
    });
    ui().talkRangeBttn->click();
    EXPECT_EQ(position, 2) << "level 3 puts the thumb in the middle";
    EXPECT_EQ(top, 4) << "a level above 5 puts the thumb at the bottom end";
    expectNothingSent();
}

// ----- channels ----------------------------------------------------------------------------------------------

TEST_F(SettingsDialogsTest, ChannelListsHoldTheSevenChannels) {
    plugAndShow();
    QStringList items;
    driver.on<TChannelsForm>([&](TChannelsForm& d) {
        for (int i = 0; i < d.ui().switch1Combo->count(); ++i)
            items.append(d.ui().switch1Combo->itemText(i));
        EXPECT_EQ(d.channel1(), 0);
        EXPECT_EQ(d.channel2(), 1);
        // The seven entries have the indexes 0 to 6, so 7 is the first one past the end. An index
        // outside the list, above or below, leaves the switch without a selection, read back as
        // -1, and is not pulled to the nearest entry.
        d.setChannel1(7);
        EXPECT_EQ(d.channel1(), -1);
        d.setChannel2(-2);
        EXPECT_EQ(d.channel2(), -1);
        d.ui().cancelBttn->click();
    });
    ui().channelsBttn->click();
    EXPECT_EQ(items, (QStringList{QStringLiteral("Channel A"), QStringLiteral("Channel B"), QStringLiteral("Channel C"),
                                  QStringLiteral("Channel D"), QStringLiteral("Channel E"),
                                  QStringLiteral("Legacy Channel A"), QStringLiteral("Legacy Channel B")}));
    expectNothingSent();
}

TEST_F(SettingsDialogsTest, SameChannelOnBothSwitchesIsRefused) {
    plugAndShow();
    int after1 = -1, after2 = -1;
    driver.on<TChannelsForm>([](TChannelsForm& d) {
        d.setChannel1(0);
        d.setChannel2(0);
        d.ui().okBttn->click();
    });
    driver.answer(QMessageBox::Ok);
    // One click on the channels button serves both handlers: after the message is closed the
    // dialog is still open, with the refused choice still in it for the user to correct.
    driver.on<TChannelsForm>([&](TChannelsForm& d) {
        after1 = d.channel1();
        after2 = d.channel2();
        EXPECT_TRUE(d.isVisible());
        d.ui().cancelBttn->click();
    });
    ui().channelsBttn->click();
    EXPECT_EQ(driver.messages, QStringList{displayText(ResourceStrings::sameChannelError())});
    EXPECT_EQ(after1, 0);
    EXPECT_EQ(after2, 0);
    expectNothingSent();
}

TEST_F(SettingsDialogsTest, LegacyChannelAnsweredNoResetsOnlyTheLegacySwitch) {
    plugAndShow();
    int after1 = -1, after2 = -1;
    driver.on<TChannelsForm>([](TChannelsForm& d) {
        // Index 5 is "Legacy Channel A" and 1 is the plain "Channel B". The microphone starts with
        // 0 and 1, so the No is expected to change switch 1 from 5 back to 0.
        d.setChannel1(5);
        d.setChannel2(1);
        d.ui().okBttn->click();
    });
    driver.answer(QMessageBox::No);
    driver.on<TChannelsForm>([&](TChannelsForm& d) {
        after1 = d.channel1();
        after2 = d.channel2();
        d.ui().cancelBttn->click();
    });
    ui().channelsBttn->click();
    EXPECT_EQ(driver.messages, QStringList{displayText(ResourceStrings::legacyChannelQuestion())});
    EXPECT_EQ(after1, 0) << "back to the microphone's value";
    EXPECT_EQ(after2, 1);
    expectNothingSent();
}

TEST_F(SettingsDialogsTest, LegacyYesThenExpansionNoResetsBothSwitches) {
    plugAndShow();
    int after1 = -1, after2 = -1;
    driver.on<TChannelsForm>([](TChannelsForm& d) {
        // Index 5 draws the legacy question and 2, "Channel C", the expansion question, in that
        // order. The No to the second also undoes the legacy channel just accepted: 5 and 2 go
        // back to 0 and 1.
        d.setChannel1(5);
        d.setChannel2(2);
        d.ui().okBttn->click();
    });
    driver.answer(QMessageBox::Yes);
    driver.answer(QMessageBox::No);
    driver.on<TChannelsForm>([&](TChannelsForm& d) {
        after1 = d.channel1();
        after2 = d.channel2();
        d.ui().cancelBttn->click();
    });
    ui().channelsBttn->click();
    EXPECT_EQ(driver.messages, (QStringList{displayText(ResourceStrings::legacyChannelQuestion()),
                                            displayText(ResourceStrings::expansionChannelQuestion())}));
    EXPECT_EQ(after1, 0);
    EXPECT_EQ(after2, 1);
    expectNothingSent();
}

TEST_F(SettingsDialogsTest, ExpansionChannelAnsweredYesIsSent) {
    plugAndShow();
    driver.on<TChannelsForm>([](TChannelsForm& d) {
        d.setChannel1(0);
        d.setChannel2(3); // Channel D
        d.ui().okBttn->click();
    });
    driver.answer(QMessageBox::Yes);
    ui().channelsBttn->click();
    EXPECT_EQ(driver.messages, QStringList{displayText(ResourceStrings::expansionChannelQuestion())});
    expectReceived(TDeviceManager::channelsCommand(0, 3));
}

TEST_F(SettingsDialogsTest, PlainChannelsAreSentWithoutQuestions) {
    plugAndShow();
    driver.on<TChannelsForm>([](TChannelsForm& d) {
        // The microphone's two channels swapped. Indexes 0 and 1 are neither legacy nor expansion
        // channels and they differ, so none of the three messages applies.
        d.setChannel1(1);
        d.setChannel2(0);
        d.ui().okBttn->click();
    });
    ui().channelsBttn->click();
    EXPECT_TRUE(driver.messages.isEmpty());
    expectReceived(TDeviceManager::channelsCommand(1, 0));
}

// ----- the microphone goes while a dialog is open -------------------------------------------------------------

TEST_F(SettingsDialogsTest, UnplugWhileADialogIsOpenClosesItWithoutSending) {
    struct Case {
        const char* name;
        QPushButton* (*button)(Ui::TMainForm&);
    };
    // The entries are functions, not buttons, so each pass takes the button from the window at the
    // time of the click.
    const Case cases[] = {{"name", [](Ui::TMainForm& u) { return u.setNameBttn; }},
                          {"talk range", [](Ui::TMainForm& u) { return u.talkRangeBttn; }},
                          {"channels", [](Ui::TMainForm& u) { return u.channelsBttn; }}};
    for (const Case& c : cases) {
        SimulatedMicrophone& mic = plugAndShow();
        int result = -1;
        // Registered for the common base class, so one handler serves all three dialogs.
        driver.on<TBaseForm>([&](TBaseForm& d) {
            // The result is caught from the signal because the dialog is gone when the click
            // returns. It has to be mrAbort, which tells a removal from the user's own Cancel.
            QObject::connect(&d, &QDialog::finished, [&](int r) { result = r; });
            mic.unplug();
        });
        c.button(ui())->click();
        EXPECT_EQ(result, mrAbort) << c.name;
        EXPECT_EQ(window->appState(), TAppState::Idle) << c.name;
        EXPECT_TRUE(buttonsDisabled()) << c.name;
        expectNothingSent();
        // Drops the unplugged microphone, so that the next pass starts with none and plugs in a
        // new one.
        mics.clear();
    }
}

TEST_F(SettingsDialogsTest, UnplugWithTheChannelInformationOpenClosesBothDialogs) {
    SimulatedMicrophone& mic = plugAndShow();
    int channelsResult = -1, infoResult = -1;
    driver.on<TChannelsForm>([&](TChannelsForm& d) {
        QObject::connect(&d, &QDialog::finished, [&](int r) { channelsResult = r; });
        // Raises the link's signal directly, which opens the channel information on top of the
        // channels dialog; the removal then meets two open dialogs, one above the other.
        emit d.ui().moreInfoLinkLabel->linkActivated(QStringLiteral("info"));
    });
    driver.on<TChannelsInfoForm>([&](TChannelsInfoForm& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Channel Information"));
        QObject::connect(&d, &QDialog::finished, [&](int r) { infoResult = r; });
        mic.unplug();
    });
    ui().channelsBttn->click();
    EXPECT_EQ(infoResult, mrAbort);
    EXPECT_EQ(channelsResult, mrAbort);
    EXPECT_EQ(window->appState(), TAppState::Idle);
    EXPECT_TRUE(buttonsDisabled());
    expectNothingSent();
}

TEST_F(SettingsDialogsTest, ChannelInformationCloseButtonKeepsTheChannelsDialogOpen) {
    plugAndShow();
    int infoResult = -1;
    bool channelsStillOpen = false;
    driver.on<TChannelsForm>([&](TChannelsForm& d) { emit d.ui().moreInfoLinkLabel->linkActivated(QStringLiteral("info")); });
    driver.on<TChannelsInfoForm>([&](TChannelsInfoForm& d) {
        QObject::connect(&d, &QDialog::finished, [&](int r) { infoResult = r; });
        d.reject(); // Escape: "Close" is also the cancel button
    });
    driver.on<TChannelsForm>([&](TChannelsForm& d) {
        channelsStillOpen = d.isVisible();
        d.ui().cancelBttn->click();
    });
    ui().channelsBttn->click();
    EXPECT_EQ(infoResult, mrCancel);
    EXPECT_TRUE(channelsStillOpen);
}

// By keyboard: the dialog opens on its first switch, its link is one Tab stop and Enter on it opens the
// channel information without confirming the dialog, and the focus returns to the button that opened it.
TEST_F(SettingsDialogsTest, ChannelAssignmentsByKeyboard) {
    plugAndShow();
    bool focusOnFirstSwitch = false;
    bool linkTookTheFocus = false;
    bool infoOpened = false;
    bool channelsStillOpen = false;
    driver.on<TChannelsForm>([&](TChannelsForm& d) {
        focusOnFirstSwitch = QApplication::focusWidget() == d.ui().switch1Combo;
        // The stop before the link, then one Tab.
        QWidget* before = d.ui().moreInfoLinkLabel->previousInFocusChain();
        // The focus chain also holds widgets that Tab passes over, such as plain labels. The
        // search goes back to the nearest one that accepts the focus; otherwise the single Tab
        // below would not start from a real stop.
        while (before && before->focusPolicy() == Qt::NoFocus)
            before = before->previousInFocusChain();
        before->setFocus(Qt::TabFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        linkTookTheFocus = QApplication::focusWidget() == d.ui().moreInfoLinkLabel;
        // The key goes to whatever has the focus, as on a real keyboard. If the link let Enter
        // through, the dialog's default button could take it and the channels dialog would close.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    driver.on<TChannelsInfoForm>([&](TChannelsInfoForm& d) {
        infoOpened = true;
        d.reject();
    });
    driver.on<TChannelsForm>([&](TChannelsForm& d) {
        channelsStillOpen = d.isVisible();
        d.ui().cancelBttn->click();
    });
    // A click made in code does not move the focus, so the button is given it first; without this
    // there would be no opener for the focus to return to.
    ui().channelsBttn->setFocus(Qt::TabFocusReason);
    ui().channelsBttn->click();
    EXPECT_TRUE(focusOnFirstSwitch);
    EXPECT_TRUE(linkTookTheFocus);
    EXPECT_TRUE(infoOpened);
    EXPECT_TRUE(channelsStillOpen) << "Enter on the link confirmed the dialog";
    expectNothingSent();
    // The window's focus widget: the offscreen platform may leave no window active after a modal one.
    EXPECT_EQ(window->focusWidget(), ui().channelsBttn) << "the focus did not return to the opener";
}

// ----- restore defaults --------------------------------------------------------------------------------------

TEST_F(SettingsDialogsTest, RestoreDefaultsAnsweredYesSendsTheCommand) {
    plugAndShow();
    driver.answer(QMessageBox::Yes);
    ui().defaultsBttn->click();
    // Stops the test on an empty list, because first() below needs an element.
    ASSERT_EQ(driver.messages.size(), 1);
    // The settings are a list of their own between two paragraphs.
    EXPECT_EQ(
        driver.messages.first(),
        QStringLiteral(
            "This will restore the following settings to their factory defaults:\n\n    Microphone Name\n"
            "    Channel Assignments\n    TalkRange\n\nAre you sure you want to proceed?"));
    expectReceived(TDeviceManager::restoreDefaultsCommand());
    EXPECT_TRUE(waitFor([&] { return buttonsEnabled(); })) << "enabled again when the completion arrives";
}

// A summary that arrives while the question is open must not enable the buttons once it closes with Yes:
// the restore sent then keeps them disabled until its answer.
TEST_F(SettingsDialogsTest, SummaryDuringTheRestoreQuestionLeavesTheButtonsToTheRestore) {
    SimulatedMicrophone& mic = plugAndShow();
    // The update check's end sets the buttons too; on a busy machine it could come after the restore.
    ASSERT_TRUE(waitFor([&] { return window->updater().updateCheckFinished(); }));
    // Takes a copy of the faults, changes one and sets them back, so the others stay as they are.
    // It is done after the microphone is shown; from here on its commands get no answer and stay
    // pending.
    SimulatedMicrophone::Faults faults = mic.faults();
    faults.silent = true;
    mic.setFaults(faults);
    // The summary is delivered by hand while the question is open, just before Yes, so its effect
    // on the buttons and that of the restore follow in a fixed order, free of timing.
    driver.on<QMessageBox>([&](QMessageBox& box) {
        window->deviceSummaryReceived();
        window->deviceInfoChanged();
        box.button(QMessageBox::Yes)->click();
    });
    ui().defaultsBttn->click();
    EXPECT_TRUE(manager->isCommandPending());
    EXPECT_TRUE(buttonsDisabled());
    // Gives a late, queued enabling of the buttons the chance to happen; the check right after the
    // click would not catch it.
    QTest::qWait(50);
    EXPECT_TRUE(buttonsDisabled()) << "no answer yet";
}

TEST_F(SettingsDialogsTest, RestoreDefaultsAnsweredNoSendsNothing) {
    plugAndShow();
    driver.answer(QMessageBox::No);
    ui().defaultsBttn->click();
    expectNothingSent();
    EXPECT_TRUE(buttonsEnabled());
}

// ----- failures ----------------------------------------------------------------------------------------------

TEST_F(SettingsDialogsTest, RefusedOperationShowsItsFailureMessage) {
    SimulatedMicrophone& mic = plugAndShow();
    SimulatedMicrophone::Faults faults = mic.faults();
    faults.silent = true;
    mic.setFaults(faults);
    // A TalkRange command that is never answered keeps the manager busy...
    driver.on<TTalkRangeForm>([](TTalkRangeForm& d) { d.ui().okBttn->click(); });
    // A TalkRange command frees the buttons as soon as it is sent, unlike a restore. That is why a
    // second dialog can be opened while the first command still waits, and why the refusal has to
    // be handled.
    ui().talkRangeBttn->click();
    EXPECT_TRUE(driver.messages.isEmpty());
    EXPECT_TRUE(buttonsEnabled()) << "enabled as soon as the command was sent";
    // ...so the rename is refused.
    driver.on<TChangeNameForm>([](TChangeNameForm& d) { d.ui().okBttn->click(); });
    driver.answer(QMessageBox::Ok);
    ui().setNameBttn->click();
    EXPECT_EQ(driver.messages,
              QStringList{QStringLiteral("The new name could not be saved to the microphone.") + advice});
    EXPECT_TRUE(buttonsEnabled());
}

TEST_F(SettingsDialogsTest, FailedCompletionShowsTheMessageOfItsTag) {
    // Shortens the wait for an answer that never comes, so that the failure arrives within
    // moments. It is set before the microphone is plugged in, so 200 ms also has to suffice for
    // the exchange on connecting.
    manager->setCommandTimeout(200);
    SimulatedMicrophone& mic = plugAndShow();
    SimulatedMicrophone::Faults faults = mic.faults();
    faults.silent = true;
    mic.setFaults(faults);
    driver.on<TTalkRangeForm>([](TTalkRangeForm& d) { d.ui().okBttn->click(); });
    driver.answer(QMessageBox::Ok);
    ui().talkRangeBttn->click();
    // The command was sent, so the click returns without a message; the box opens later, when the
    // time runs out. A refused command, by contrast, shows its message during the click.
    ASSERT_TRUE(waitFor([&] { return driver.done(); }));
    EXPECT_EQ(driver.messages,
              QStringList{QStringLiteral("The TalkRange setting could not be saved to the microphone.") + advice});
}

TEST_F(SettingsDialogsTest, CompletionFailureTextsByTag) {
    struct Case {
        int tag;
        const char* first;
    };
    // Tags 0 to 3 each have their own sentence; a tag outside them, below or above, falls back to
    // the general communications message.
    for (const Case& c : {Case{0, "The new name could not be saved to the microphone."},
                          Case{1, "The TalkRange setting could not be saved to the microphone."},
                          Case{2, "The channel settings could not be saved to the microphone."},
                          Case{3, "The microphone settings could not be restored to their defaults."},
                          Case{-1, "Communications with the microphone could not be established."},
                          Case{7, "Communications with the microphone could not be established."}}) {
        driver.messages.clear();
        driver.answer(QMessageBox::Ok);
        // The completion is called directly, without a microphone. The call returns after the box
        // has been answered, so the text can be compared at once.
        window->asyncOperationCompleted(c.tag, false);
        EXPECT_EQ(driver.messages, QStringList{QString::fromLatin1(c.first) + advice}) << c.tag;
    }
    driver.messages.clear();
    window->asyncOperationCompleted(1, true);
    QTest::qWait(20);
    EXPECT_TRUE(driver.messages.isEmpty()) << "success shows nothing";
}

// Unplugging ends a pending command inside the USB monitor's hand-over. The window hears of the removal
// at once; the failure message follows once the hand-over has returned, so the monitor goes on while it is
// open: another microphone plugged in meanwhile is found and connected.
TEST_F(SettingsDialogsTest, UnplugWithACommandPendingShowsTheRemovalAtOnceAndTheMessageAfterIt) {
    SimulatedMicrophone& mic = plugAndShow();
    SimulatedMicrophone::Faults faults = mic.faults();
    faults.silent = true;
    mic.setFaults(faults);
    driver.on<TTalkRangeForm>([](TTalkRangeForm& d) { d.ui().okBttn->click(); });
    ui().talkRangeBttn->click();
    ASSERT_TRUE(manager->isCommandPending());

    // Starts with a state other than the expected Idle, so that the check below can't pass without
    // the handler having run.
    TAppState stateAtMessage = TAppState::Editing;
    bool foundWhileOpen = false;
    // A handler in place of a plain answer, because there is work to do while the box is open. It
    // therefore has to record the text and close the box itself.
    driver.on<QMessageBox>([&](QMessageBox& box) {
        driver.messages.append(box.text());
        stateAtMessage = window->appState();
        plug(QStringLiteral("PID_5088"));
        // The wait runs the event loop inside the open message. If the box were shown within the
        // hand-over, the monitor would be held up here and the second microphone would not be
        // found within the 5 s.
        foundWhileOpen = waitFor([&] { return manager->isDeviceConnected(); }, 5000);
        box.accept();
    });
    mic.unplug();
    // The message follows the removal through the event loop, so it has to be waited for after
    // unplug has returned.
    ASSERT_TRUE(waitFor([&] { return driver.done(); }));
    EXPECT_EQ(stateAtMessage, TAppState::Idle) << "the removal reached the window before the message";
    EXPECT_EQ(
        driver.messages,
        QStringList{QStringLiteral("The TalkRange setting could not be saved to the microphone.") + advice});
    EXPECT_TRUE(foundWhileOpen) << "plug events go on while the message is open";
    EXPECT_FALSE(manager->isCommandPending());
    // The second microphone is shown once the message has been closed.
    EXPECT_TRUE(
        waitFor([&] { return ui().versionLabel->text() == QStringLiteral("1.20") && buttonsEnabled(); }));
    EXPECT_TRUE(showsMicPicture(QStringLiteral("STUDENTMIC")));
}

} // namespace
