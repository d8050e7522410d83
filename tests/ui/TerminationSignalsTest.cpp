// A request to end from outside is kept from the moment it is caught until the event loop can act on it.
#include "TerminationSignals.h"

#include <QObject>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// The program catches the signals before it opens its log and claims its socket, but can act on them
// only once its window exists: a request in between must neither end the process nor be lost.
TEST(TerminationSignalsTest, RequestCaughtBeforeInstallRunsOnceTheLoopRuns) {
    TerminationSignals::catchEarly();
    ASSERT_EQ(::raise(SIGHUP), 0); // would end the process without the early catch

    QObject context;
    int requests = 0;
    TerminationSignals::install(&context, [&requests] { ++requests; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return requests == 1; }, 5000));

    // Handled requests do not pile up: the next one is again a first request.
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return requests == 2; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(requests, 2);
}

TEST(TerminationSignalsDeathTest, SecondRequestWhileTheFirstIsPendingEndsAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TerminationSignals::catchEarly();
            ::raise(SIGINT);
            ::raise(SIGINT);
            std::exit(0);
        },
        testing::KilledBySignal(SIGINT), "");
}

} // namespace
