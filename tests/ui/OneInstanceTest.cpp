// One instance per user and session: hand-over of parameters, limits, waits, socket permissions.
#include "OneInstance.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include <sys/stat.h>

namespace {

// Each test gets its own runtime folder, so the socket name never meets another test's or the user's.
class OneInstanceTest : public testing::Test {
protected:
    void SetUp() override {
        previous = qgetenv("XDG_RUNTIME_DIR");
        ASSERT_TRUE(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", previous); }

    // Runs a later start on its own thread while this thread keeps serving events.
    TOneInstance::TResult secondStart(const QStringList& params, int waitMs = 10000) {
        auto result = std::async(std::launch::async, [params, waitMs] {
            TOneInstance second;
            second.setWaitTimeout(waitMs);
            return second.claim(params);
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                                    20000));
        return result.get();
    }

    QTemporaryDir runtime;
    QByteArray previous;
};

TEST_F(OneInstanceTest, SecondStartHandsItsParametersToTheFirst) {
    TOneInstance first;
    ASSERT_EQ(first.claim({}), TOneInstance::TResult::First);
    ASSERT_TRUE(first.isListening());
    QSignalSpy started(&first, &TOneInstance::instanceStarted);

    EXPECT_EQ(secondStart({QStringLiteral("update"), QStringLiteral("quiet")}), TOneInstance::TResult::HandedOver);
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.count() == 1; }, 5000));
    EXPECT_EQ(started.at(0).at(0).toStringList(), (QStringList{QStringLiteral("update"), QStringLiteral("quiet")}));
}

TEST_F(OneInstanceTest, ParametersAreLimitedToTenOfAtMost300Characters) {
    QStringList many;
    for (int i = 0; i < 12; ++i)
        many.append(QString(400 + i, QLatin1Char('a' + char(i))));
    const QStringList limited = TOneInstance::limitParams(many);
    ASSERT_EQ(limited.size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(limited.at(i), QString(300, QLatin1Char('a' + char(i))));

    TOneInstance first;
    ASSERT_EQ(first.claim({}), TOneInstance::TResult::First);
    QSignalSpy started(&first, &TOneInstance::instanceStarted);
    EXPECT_EQ(secondStart(many), TOneInstance::TResult::HandedOver);
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.count() == 1; }, 5000));
    EXPECT_EQ(started.at(0).at(0).toStringList(), limited);
}

// The session's name comes from the environment; whatever it holds, the socket's file name keeps to
// letters, digits, '.', '_' and '-' and stays inside the runtime folder.
TEST_F(OneInstanceTest, SessionNameCannotLeaveTheRuntimeFolder) {
    const QByteArray previousSession = qgetenv("XDG_SESSION_ID");
    qputenv("XDG_SESSION_ID", "7 ../x:y\u00e9");
    const QString path = TOneInstance::serverName();
    qputenv("XDG_SESSION_ID", previousSession);
    if (previousSession.isNull())
        qunsetenv("XDG_SESSION_ID");
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(runtime.path()).absoluteFilePath()) << path.toStdString();
    const QString name = QFileInfo(path).fileName();
    EXPECT_TRUE(name.endsWith(QStringLiteral("-XDG_SESSION_ID_7_.._x_y_.sock"))) << name.toStdString();
    for (QChar c : name)
        EXPECT_TRUE((c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'.' || c == u'_' || c == u'-') << name.toStdString();
}

TEST_F(OneInstanceTest, SocketIsReachableByTheUserOnly) {
    TOneInstance first;
    ASSERT_EQ(first.claim({}), TOneInstance::TResult::First);
    const QString path = TOneInstance::serverName();
    ASSERT_TRUE(path.startsWith(runtime.path())) << path.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & (S_IRWXG | S_IRWXO), 0u) << std::oct << st.st_mode;
}

TEST_F(OneInstanceTest, LeftOverSocketFromAnEndedProcessIsTakenOver) {
    {
        // A server that goes away without cleaning up leaves nothing that answers.
        QLocalServer stale;
        ASSERT_TRUE(stale.listen(TOneInstance::serverName()));
        stale.close();
    }
    QFile leftover(TOneInstance::serverName());
    if (!leftover.exists()) {
        // close() removed the file; make a dead socket file by hand.
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.close();
    }
    TOneInstance first;
    EXPECT_EQ(first.claim({}), TOneInstance::TResult::First);
    EXPECT_TRUE(first.isListening());
}

TEST_F(OneInstanceTest, FirstThatDoesNotAnswerIsWaitedForAtMostTheTimeout) {
    // A first instance that accepts the connection but never acknowledges (hung).
    QLocalServer hung;
    hung.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(hung.listen(TOneInstance::serverName()));
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(secondStart({QStringLiteral("x")}, 300), TOneInstance::TResult::First);
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(hung.isListening()) << "the hung instance keeps its name";
}

} // namespace
