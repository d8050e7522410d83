#pragma once
// A home of the test's own in which the real systemctl --user enables the package's own units, and a
// bus of the test's own where python3-dbusmock's systemd stand-in is the user manager (no user manager
// runs on these machines: systemd is not their init). The enabling itself is systemctl's work on the
// unit files; starting and stopping go to the stand-in.
#include "BackgroundCheck.h"
#include "MockBus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline const QString systemdService = QStringLiteral("org.freedesktop.systemd1");
inline const QString systemdPath = QStringLiteral("/org/freedesktop/systemd1");

class TSystemctlHome : public ::testing::Test {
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
