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

[[gnu::noinline]] void terminateFromHere() {
    std::terminate();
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

// Not exported, not inlined: only the symbol table and the debug information know its name and line.
// Not instrumented either: the sanitizer build would report the null store itself and never fault.
[[gnu::noinline, gnu::no_sanitize("address", "undefined")]] void writeThroughANullPointerOnPurpose(
    volatile int* target) {
    *target = 42; // the faulting line
}

[[gnu::noinline]] void crashInAHandler() {
    writeThroughANullPointerOnPurpose(nullptr);
    std::abort(); // never reached; keeps the call from being a tail call
}

// The report of a crash names the crashing function and its caller, with file and line where the
// build has debug information, not just an offset in the program.
TEST_F(CrashDeathTest, FatalSignalReportNamesTheCrashingFunction) {
    EXPECT_EXIT(
        {
            CrashReporter::install(path, QString(), {});
            crashInAHandler();
        },
        testing::KilledBySignal(SIGSEGV), "");
    const QString text = readReport();
    const qsizetype trace = text.indexOf(QStringLiteral("Stack trace:\n"));
    ASSERT_GE(trace, 0) << text.toStdString();
    const QStringList frames = text.mid(trace).split(QLatin1Char('\n')).mid(1);
    ASSERT_FALSE(frames.isEmpty());
    // The trace starts at the faulting function, not in the reporter's own handler.
    EXPECT_TRUE(frames.first().startsWith(
        QStringLiteral("  #0 (anonymous namespace)::writeThroughANullPointerOnPurpose(int volatile*)")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("(anonymous namespace)::crashInAHandler()")))
        << text.toStdString();
#ifndef NDEBUG
    EXPECT_TRUE(frames.first().contains(QStringLiteral("CrashDeathTest.cpp:"))) << text.toStdString();
#endif
}

// The same for an error that ends in std::terminate, reported outside any signal handler.
TEST_F(CrashDeathTest, TerminateReportNamesTheCallingFunction) {
    EXPECT_EXIT(
        {
            CrashReporter::install(path, QString(), {});
            terminateFromHere();
        },
        testing::ExitedWithCode(EXIT_FAILURE), "");
    const QString text = readReport();
    EXPECT_TRUE(text.contains(QStringLiteral("(anonymous namespace)::terminateFromHere()")))
        << text.toStdString();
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
