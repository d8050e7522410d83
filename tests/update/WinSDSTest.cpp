// The wrapper over the flashing library, against the real library.

#include "Logger.h"
#include "TestFolder.h"
#include "WinSDS.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// No server is started here. The fixed answers are 3 for both status and stop, an empty text and a
// total of 0, so callers need no null check of their own.
TEST(WinSDS, NullSessionIsAnsweredWithoutTheLibrary) {
    EXPECT_EQ(WinSDS::sessionStatus(nullptr, QStringLiteral("statusTimerTimer")), 3);
    EXPECT_EQ(WinSDS::sessionStop(nullptr, QStringLiteral("endSession")), 3u);
    EXPECT_EQ(WinSDS::statusText(nullptr), QString());
    EXPECT_EQ(WinSDS::progressTotal(nullptr), 0);
}

// Only the number after COM varies; 12 shows that a port of two digits is written out in full.
TEST(WinSDS, DescribesTheSessionOfAPort) {
    EXPECT_EQ(WinSDS::sessionDescription(5), QStringLiteral("com:COM5:9600:N81"));
    EXPECT_EQ(WinSDS::sessionDescription(12), QStringLiteral("com:COM12:9600:N81"));
}

TEST(WinSDS, RegistersItsLogTypeOffByDefault) {
    (void)WinSDS::sessionDescription(1); // the module is linked in, so its registration ran
    EXPECT_EQ(TLogger::registeredLogTypes().description(LogTypes::LogTypeUpdateSessions),
              QStringLiteral("Firmware Update"));
    EXPECT_FALSE(TLogger::isEnabled(LogTypes::LogTypeUpdateSessions));
}

// Walks through the order the library needs: start the server, start a session, stop the session,
// stop the server.
TEST(WinSDS, DrivesTheLibraryThroughAFailedSession) {
    ScopedDataHome home;
    QTemporaryDir bus;
    // Set before the first library call below. The variable belongs to the whole process, so it is
    // unset again at the end for the tests that follow.
    qputenv("PADMIST_VIRTUAL_BUS", bus.path().toLocal8Bit()); // an empty bus: no COM port has a device
    const QString log = WinSDS::logFilePath();
    EXPECT_TRUE(log.startsWith(home.path())) << log.toStdString();
    EXPECT_TRUE(log.endsWith(QStringLiteral("/winsds.log")));

    // A folder that does not exist is refused, and the refusal does not stand in the way of the
    // proper start that follows.
    EXPECT_EQ(WinSDS::serverControl(1, home.path() + QStringLiteral("/none"), log, QStringLiteral("StartServer")),
              WinSDS::resultFileNotAccessible);
    ASSERT_EQ(WinSDS::serverControl(1, home.path(), log, QStringLiteral("StartServer")), WinSDS::resultSuccess);
    pwsdsSession_t session = WinSDS::sessionStart(WinSDS::sessionDescription(5), QStringLiteral("startSession"));
    // A port without a device still yields a session: the failure shows in its state and text, not
    // as a null pointer.
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(WinSDS::sessionState(session), WSDS_STATE_PORT_ERROR);
    EXPECT_EQ(WinSDS::sessionStatus(session, QStringLiteral("statusTimerTimer")), WSDS_STATE_PORT_ERROR);
    EXPECT_TRUE(WinSDS::statusText(session).contains(QStringLiteral("COM5"))) << WinSDS::statusText(session).toStdString();
    // A real session answers 1 here, where a null one gives 3.
    EXPECT_EQ(WinSDS::sessionStop(session, QStringLiteral("endSession")), 1u);
    EXPECT_EQ(WinSDS::serverControl(2, QString(), QString(), QStringLiteral("StopServer")), WinSDS::resultSuccess);
    EXPECT_TRUE(QFile::exists(log));
    EXPECT_EQ(WinSDS::sessionStart(QStringLiteral("com:COM5:9600:N81"), QStringLiteral("startSession")), nullptr)
        << "no session without a server";
    qunsetenv("PADMIST_VIRTUAL_BUS");
}

TEST(WinSDS, StatusTextStopsAtSixtyFourBytes) {
    wsdsSession_t record {};
    // Fills the whole array, so the reader has to stop at its end by the size alone.
    std::memset(record.statusText, 'x', sizeof record.statusText); // no terminating zero
    EXPECT_EQ(WinSDS::statusText(&record), QString(64, QLatin1Char('x')));
    // Writes 17 characters and a zero over the front and leaves the x's behind them. The text must
    // now end at the zero and not run on to the full 64.
    std::strcpy(record.statusText, "Sent 1 of 2 bytes");
    EXPECT_EQ(WinSDS::statusText(&record), QStringLiteral("Sent 1 of 2 bytes"));
}

} // namespace
