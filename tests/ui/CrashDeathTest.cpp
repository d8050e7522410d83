// What no handler caught reaches bugreport.txt with a stack trace, and the program ends.
#include "CrashReporter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

namespace {

class CrashDeathTest : public testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "fast");
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(CrashReporter::ReportFileName);
    }
    QString readReport() {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QTemporaryDir dir;
    QString path;
};

[[noreturn]] void throwFromAnEventHandler(const QString& reportFile) {
    int argc = 1;
    char name[] = "crash_test";
    char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TPadmistApplication app(argc, argv);
    CrashReporter::install(reportFile, QString(), {});
    QTimer::singleShot(0, [] { throw std::runtime_error("boom from a timer"); });
    app.exec();
    std::exit(0);
}

TEST_F(CrashDeathTest, ExceptionOutOfAnEventHandlerIsReported) {
    EXPECT_EXIT(throwFromAnEventHandler(path), testing::ExitedWithCode(EXIT_FAILURE), "");
    const QString text = readReport();
    EXPECT_TRUE(text.startsWith(CrashReporter::ReportMarker)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("boom from a timer")));
    EXPECT_TRUE(text.contains(QStringLiteral("Stack trace:\n  ")));
}

TEST_F(CrashDeathTest, TerminateIsReported) {
    EXPECT_EXIT(
        {
            CrashReporter::install(path, QString(), {});
            std::terminate();
        },
        testing::ExitedWithCode(EXIT_FAILURE), "");
    EXPECT_TRUE(readReport().contains(QStringLiteral("What: std::terminate")));
}

TEST_F(CrashDeathTest, FatalSignalIsReported) {
    EXPECT_EXIT(
        {
            CrashReporter::install(path, QString(), {});
            std::raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "");
    const QString text = readReport();
    EXPECT_TRUE(text.contains(QStringLiteral("What: fatal signal 11"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Stack trace:\n")));
}

} // namespace
