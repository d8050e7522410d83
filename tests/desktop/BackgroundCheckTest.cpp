// The background check's switch: the real systemctl --user on the package's own units, in a home of the
// test's own. No user manager runs on these machines (systemd is not their init), so the manager that
// systemctl starts and stops the units through is python3-dbusmock's systemd stand-in on a bus of the
// test's own; the enabling itself is systemctl's work on the unit files.
#include "BackgroundCheck.h"
#include "MockBus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString systemdService = QStringLiteral("org.freedesktop.systemd1");
const QString systemdPath = QStringLiteral("/org/freedesktop/systemd1");

class BackgroundCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("systemctl")).isEmpty())
            GTEST_SKIP() << "systemctl is not installed (scripts/deps.sh test installs systemd)";
        ASSERT_TRUE(home.isValid());
        // The units where a package puts them for every user, enabled into the user's configuration.
        const QString units = home.filePath(QStringLiteral("data/systemd/user"));
        ASSERT_TRUE(QDir().mkpath(units));
        for (const QString& name :
             {QStringLiteral("padmist-update-check.service"), QStringLiteral("padmist-update-check.timer"),
              QStringLiteral("padmist-update-check.path")})
            ASSERT_TRUE(QFile::copy(QStringLiteral(PADMIST_SOURCE_DIR "/packaging/systemd/") + name,
                                    units + QLatin1Char('/') + name));
        ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("runtime"))));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const char* name :
             {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"})
            saved.emplace_back(name, qgetenv(name));
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("runtime")).toLocal8Bit());
        const QString problem = bus.start();
        if (!problem.isEmpty())
            GTEST_SKIP() << problem.toStdString();
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toLocal8Bit());
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

    void startManager() {
        const QString failed = bus.startTemplate(QStringLiteral("systemd"), systemdService);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        for (const QString& unit : TBackgroundCheck::units) {
            const QDBusMessage reply =
                bus.mockCall(systemdService, systemdPath, QStringLiteral("AddMockUnit"), {unit});
            ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        }
    }
    QStringList managerCalls(const QString& method) {
        QStringList out;
        for (const auto& call : bus.calls(systemdService, systemdPath))
            if (call.method == method && !call.args.isEmpty())
                out << call.args.constFirst().toString();
        return out;
    }
    QString wantsLink(const QString& target, const QString& unit) {
        return home.filePath(QStringLiteral("config/systemd/user/") + target + QStringLiteral(".wants/") +
                             unit);
    }

    QTemporaryDir home;
    TMockBus bus;
    std::vector<std::pair<const char*, QByteArray>> saved;
};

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
