// The background check's switch: the real systemctl --user on the package's own units (SystemctlHome.h).
#include "SystemctlHome.h"

namespace {

using BackgroundCheckTest = TSystemctlHome;

// On: both units enabled into the user's configuration (as [Install] says) and started; off: the links
// gone and both stopped. The state read back follows.
TEST_F(BackgroundCheckTest, EnablingAndDisablingGoThroughSystemctl) {
    startManager();
    TBackgroundCheck check;
    EXPECT_EQ(check.state(), TBackgroundCheck::TState::Disabled) << check.problem().toStdString();

    ASSERT_TRUE(check.setEnabled(true)) << check.problem().toStdString();
    EXPECT_TRUE(
        QFileInfo(wantsLink(QStringLiteral("timers.target"), QStringLiteral("padmist-update-check.timer")))
            .isSymLink());
    EXPECT_TRUE(
        QFileInfo(wantsLink(QStringLiteral("paths.target"), QStringLiteral("padmist-update-check.path")))
            .isSymLink());
    EXPECT_EQ(managerCalls(QStringLiteral("StartUnit")), TBackgroundCheck::units);
    EXPECT_EQ(check.state(), TBackgroundCheck::TState::Enabled) << check.problem().toStdString();

    ASSERT_TRUE(check.setEnabled(false)) << check.problem().toStdString();
    EXPECT_FALSE(QFileInfo::exists(
        wantsLink(QStringLiteral("timers.target"), QStringLiteral("padmist-update-check.timer"))));
    EXPECT_FALSE(QFileInfo::exists(
        wantsLink(QStringLiteral("paths.target"), QStringLiteral("padmist-update-check.path"))));
    EXPECT_EQ(managerCalls(QStringLiteral("StopUnit")), TBackgroundCheck::units);
    EXPECT_EQ(check.state(), TBackgroundCheck::TState::Disabled) << check.problem().toStdString();
}

// No user manager to start the units: systemctl fails, and the message names the command and says what
// systemctl said.
TEST_F(BackgroundCheckTest, SystemctlFailingIsToldWithItsCommandAndWords) {
    TBackgroundCheck check;
    EXPECT_FALSE(check.setEnabled(true));
    EXPECT_TRUE(check.problem().contains(TBackgroundCheck::command(true))) << check.problem().toStdString();
    EXPECT_TRUE(check.problem().contains(QStringLiteral("padmist-update-check.timer")))
        << check.problem().toStdString();
    EXPECT_GT(check.problem().count(QLatin1Char('\n')), 0) << "systemctl's own words follow the command";
}

TEST_F(BackgroundCheckTest, SystemctlMissingIsToldAndNothingIsKnown) {
    const struct {
        QString program;
        QString says;
    } cases[] = {
        {QString(), QStringLiteral("systemctl was not found")},
        {home.filePath(QStringLiteral("no-such-systemctl")), QStringLiteral("could not be started")},
    };
    for (const auto& c : cases) {
        TBackgroundCheck check;
        check.settings.systemctl = c.program;
        EXPECT_EQ(check.state(), TBackgroundCheck::TState::Unknown) << c.program.toStdString();
        EXPECT_TRUE(check.problem().contains(c.says)) << check.problem().toStdString();
        EXPECT_FALSE(check.setEnabled(true));
        EXPECT_TRUE(check.problem().contains(c.says)) << check.problem().toStdString();
    }
}

} // namespace
