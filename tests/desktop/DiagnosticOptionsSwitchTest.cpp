// Diagnostic Options' switch of the background check, through the real systemctl (SystemctlHome.h).
#include "DiagnosticOptionsFrm.h"
#include "SystemctlHome.h"
#include "ui_DiagnosticOptionsFrm.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

class DiagnosticOptionsSwitchTest : public TSystemctlHome {
protected:
    // The dialog shown, with its message boxes recorded.
    std::unique_ptr<TDiagnosticOptionsForm> openDialog() {
        auto dialog = std::make_unique<TDiagnosticOptionsForm>(nullptr);
        dialog->errorBox = [this](const QString& text) {
            errors << text;
        };
        dialog->infoBox = [this](const QString& text) {
            infos << text;
        };
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    QStringList errors;
    QStringList infos;
};

// Ticked and OK: both units enabled and started, the dialog closes; opened again it shows the switch on;
// unticked and OK: both off again.
TEST_F(DiagnosticOptionsSwitchTest, TickingTurnsTheBackgroundCheckOnAndOff) {
    startManager();
    auto dialog = openDialog();
    QCheckBox* box = dialog->ui().backgroundCheckBox;
    ASSERT_TRUE(box->isEnabled());
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(dialog->ui().backgroundNoteLabel->isVisible());
    box->click();
    dialog->ui().okBttn->click();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(
        QFileInfo(wantsLink(QStringLiteral("timers.target"), QStringLiteral("padmist-update-check.timer")))
            .isSymLink());
    EXPECT_EQ(managerCalls(QStringLiteral("StartUnit")), TBackgroundCheck::units);

    dialog = openDialog();
    box = dialog->ui().backgroundCheckBox;
    EXPECT_TRUE(box->isChecked());
    box->click();
    dialog->ui().okBttn->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(QFileInfo::exists(
        wantsLink(QStringLiteral("timers.target"), QStringLiteral("padmist-update-check.timer"))));
    EXPECT_EQ(managerCalls(QStringLiteral("StopUnit")), TBackgroundCheck::units);
    // OK without a change runs nothing.
    dialog = openDialog();
    dialog->ui().okBttn->click();
    EXPECT_EQ(managerCalls(QStringLiteral("StopUnit")).size(), 2);
    EXPECT_EQ(managerCalls(QStringLiteral("StartUnit")).size(), 2);
}

// No user manager: the message names the command and systemctl's words, and the dialog stays open with
// the switch as systemctl left it (enabled, though not started).
TEST_F(DiagnosticOptionsSwitchTest, AFailureIsShownAndTheDialogStays) {
    auto dialog = openDialog();
    dialog->ui().backgroundCheckBox->click();
    dialog->ui().okBttn->click();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains(TBackgroundCheck::command(true))) << errors.front().toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(
        dialog->ui().backgroundCheckBox->isChecked(),
        QFileInfo(wantsLink(QStringLiteral("timers.target"), QStringLiteral("padmist-update-check.timer")))
            .isSymLink());
}

// Without systemctl, or without the units, the switch is greyed out and says why.
TEST_F(DiagnosticOptionsSwitchTest, WithoutSystemctlOrTheUnitsTheSwitchSaysWhy) {
    auto dialog = std::make_unique<TDiagnosticOptionsForm>(nullptr);
    dialog->backgroundCheck.settings.systemctl.clear();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    EXPECT_FALSE(dialog->ui().backgroundCheckBox->isEnabled());
    EXPECT_TRUE(dialog->ui().backgroundNoteLabel->isVisible());
    EXPECT_TRUE(dialog->ui().backgroundNoteLabel->text().contains(QStringLiteral("systemctl was not found")));
    dialog.reset();

    for (const QString& name :
         {QStringLiteral("padmist-update-check.timer"), QStringLiteral("padmist-update-check.path"),
          QStringLiteral("padmist-update-check.service")})
        ASSERT_TRUE(QFile::remove(home.filePath(QStringLiteral("data/systemd/user/")) + name));
    dialog = openDialog();
    EXPECT_FALSE(dialog->ui().backgroundCheckBox->isEnabled());
    EXPECT_FALSE(dialog->ui().backgroundNoteLabel->isVisible());
    EXPECT_TRUE(dialog->ui().backgroundCheckBox->toolTip().contains(QStringLiteral("not installed")))
        << dialog->ui().backgroundCheckBox->toolTip().toStdString();
}

} // namespace
