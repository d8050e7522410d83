#pragma once
// Runs the real padmist program in a world of its own: runtime folder (its one-instance socket), data
// folder (log, options) and virtual bus, on the offscreen platform. Its update check asks an address
// where nothing listens, never the real service.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class ProgramProcessFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runtime.isValid() && data.isValid() && bus.isValid());
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        env.insert(QStringLiteral("PADMIST_VIRTUAL_BUS"), bus.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        ASSERT_TRUE(QDir().mkpath(dataFolder()));
        QFile options(dataFolder() + QStringLiteral("/options.ini"));
        ASSERT_TRUE(options.open(QIODevice::WriteOnly));
        options.write("[General]\r\nharluneServerURL=http://127.0.0.1:1/\r\n");
    }
    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }
    QString dataFolder() const { return data.filePath(QStringLiteral("Harlune/Padmist")); }
    QString logText() const {
        QFile log(dataFolder() + QStringLiteral("/diagnostic.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    QTemporaryDir runtime;
    QTemporaryDir data;
    QTemporaryDir bus;
    QProcessEnvironment env;
    QProcess program; // the program under test; killed at the end if still running
};
