// One instance per user and session: hand-over of parameters, limits, waits, socket permissions.
#include "OneInstance.h"
#include "LocalChannel.h"
#include "WindowActivation.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <future>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t OtherUser = 65534; // nobody

// A hand-over message as a later start sends it: length, then the parameters.
QByteArray handOverFrame(const QStringList& params) {
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << params;
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    return frame + payload;
}

sockaddr_un unixAddress(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), std::min(sizeof address.sun_path - 1, size_t(bytes.size())));
    return address;
}

// Runs body in a child process that has become another user; returns its exit code (-1 when it could not
// run). Only root can do this; the callers skip otherwise.
template <typename TBody>
int asOtherUser(TBody body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(OtherUser) != 0 || ::setuid(OtherUser) != 0)
            ::_exit(100);
        ::_exit(body());
    }
    if (child < 0)
        return -1;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0)
        QTest::qWait(10); // keeps serving this process's events meanwhile
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
    TOneInstance::TResult secondStart(const QStringList& params, int waitMs = 10000,
                                      const TOneInstance::TActivation& activation = {}) {
        auto result = std::async(std::launch::async, [params, waitMs, activation] {
            TOneInstance second;
            second.setWaitTimeout(waitMs);
            return second.claim(params, activation);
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

// The launcher's tokens of the later start travel with its parameters, so that the first instance may
// take the focus on its behalf.
TEST_F(OneInstanceTest, SecondStartHandsOverItsActivationTokens) {
    TOneInstance first;
    ASSERT_EQ(first.claim({}, {}), TOneInstance::TResult::First);
    QSignalSpy started(&first, &TOneInstance::instanceStarted);
    const TOneInstance::TActivation cases[] = {
        {QStringLiteral("wayland-token-1"), QString()},
        {QString(), QStringLiteral("launcher-42-host_TIME123456")},
        {QString(), QString()},
    };
    for (const auto& activation : cases) {
        started.clear();
        EXPECT_EQ(secondStart({QStringLiteral("p")}, 10000, activation), TOneInstance::TResult::HandedOver);
        ASSERT_TRUE(QTest::qWaitFor([&] { return started.count() == 1; }, 5000));
        const auto got = started.at(0).at(1).value<TOneInstance::TActivation>();
        EXPECT_EQ(got.xdgActivationToken, activation.xdgActivationToken);
        EXPECT_EQ(got.startupId, activation.startupId);
        EXPECT_EQ(started.at(0).at(0).toStringList(), QStringList{QStringLiteral("p")});
    }
}

// Whatever a same-user process sends is decoded without trusting its counts: a parameter count far
// beyond what the message holds once made the first instance try to reserve tens of gigabytes.
TEST_F(OneInstanceTest, MalformedHandOverArrivesAsAnEmptyStart) {
    TOneInstance first;
    ASSERT_EQ(first.claim({}), TOneInstance::TResult::First);
    QSignalSpy started(&first, &TOneInstance::instanceStarted);
    const auto message = [](quint32 count, const QStringList& strings) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << count;
        for (const QString& s : strings)
            out << s;
        return bytes;
    };
    const struct {
        const char* what;
        QByteArray message;
    } cases[] = {
        {"huge count", message(0x7FFFFFFF, {QStringLiteral("x")})},
        {"count beyond the strings",
         message(3, {QStringLiteral("a"), QStringLiteral("t"), QStringLiteral("s")})},
        {"cut inside a string", message(1, {QStringLiteral("parameter")}).chopped(3)},
        {"no tokens", handOverFrame({QStringLiteral("p")}).mid(4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        started.clear();
        auto sent = std::async(std::launch::async, [&] {
            return LocalChannel::send(TOneInstance::serverName(), c.message, 5000);
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return started.count() == 1; }, 5000));
        EXPECT_EQ(sent.get(), LocalChannel::TSendResult::Done);
        EXPECT_TRUE(started.at(0).at(0).toStringList().isEmpty());
        const auto activation = started.at(0).at(1).value<TOneInstance::TActivation>();
        EXPECT_TRUE(activation.xdgActivationToken.isEmpty() && activation.startupId.isEmpty());
    }
    // A well-formed hand-over still gets through.
    EXPECT_EQ(secondStart({QStringLiteral("after")}), TOneInstance::TResult::HandedOver);
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.count() == 2; }, 5000));
    EXPECT_EQ(started.at(1).at(0).toStringList(), QStringList{QStringLiteral("after")});
}

// A start that finds the name claimed (the lock held) but nobody listening yet is the moment between the
// first start's claim and its listening: it waits for the listener instead of becoming a first instance.
TEST_F(OneInstanceTest, StartWaitsForTheHolderOfTheLockToListen) {
    const int holder = ::open(QFile::encodeName(TOneInstance::lockFileName()).constData(),
                              O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    auto later = std::async(std::launch::async, [] {
        TOneInstance second;
        second.setWaitTimeout(10000);
        return std::make_pair(second.claim({QStringLiteral("late")}, {}), second.isListening());
    });
    QTest::qWait(300);
    ASSERT_NE(later.wait_for(std::chrono::seconds(0)), std::future_status::ready)
        << "took the name from its holder";

    auto server = LocalChannel::TServer::listen(TOneInstance::serverName());
    ASSERT_TRUE(server);
    QSignalSpy received(server.get(), &LocalChannel::TServer::messageReceived);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return later.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15000));
    const auto [result, listening] = later.get();
    EXPECT_EQ(result, TOneInstance::TResult::HandedOver);
    EXPECT_FALSE(listening);
    EXPECT_EQ(received.count(), 1);
    ::close(holder);
}

// The lock goes with its holder, however it ends: the next start is a first instance.
TEST_F(OneInstanceTest, LockOfAnEndedFirstInstanceIsFree) {
    {
        TOneInstance first;
        ASSERT_EQ(first.claim({}, {}), TOneInstance::TResult::First);
        const int other =
            ::open(QFile::encodeName(TOneInstance::lockFileName()).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(other, 0);
        EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "the first instance holds the lock";
        ::close(other);
    }
    TOneInstance next;
    EXPECT_EQ(next.claim({}, {}), TOneInstance::TResult::First);
    EXPECT_TRUE(next.isListening());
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

// Even where the socket's file lets another user in, the first instance takes nothing from a process of
// another user: it neither acknowledges nor reports the parameters.
TEST_F(OneInstanceTest, FirstIgnoresAStartOfAnotherUser) {
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to start a process as another user";
    TOneInstance first;
    ASSERT_EQ(first.claim({}), TOneInstance::TResult::First);
    QSignalSpy started(&first, &TOneInstance::instanceStarted);
    const QString path = TOneInstance::serverName();
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0711), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);

    const QByteArray frame = handOverFrame({QStringLiteral("from another user")});
    const sockaddr_un address = unixAddress(path);
    // 0: connected and sent, but no acknowledgement came; 1: acknowledged; 2: could not connect;
    // 3: connected, but the first instance had already hung up when the frame went out.
    const int result = asOtherUser([&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return 2;
        if (::send(fd, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL) != frame.size())
            return 3;
        pollfd entry{fd, POLLIN, 0};
        char ack = 0;
        return ::poll(&entry, 1, 1500) == 1 && ::recv(fd, &ack, 1, 0) == 1 && ack == 'A' ? 1 : 0;
    });
    EXPECT_TRUE(result == 0 || result == 3) << result;
    QTest::qWait(100);
    EXPECT_EQ(started.count(), 0);

    // The same user still gets through.
    EXPECT_EQ(secondStart({QStringLiteral("mine")}), TOneInstance::TResult::HandedOver);
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.count() == 1; }, 5000));
}

// A socket of that name that belongs to another user (the shared temporary folder, when there is no
// runtime folder) gets nothing: this start carries on as a first instance without taking the name.
TEST_F(OneInstanceTest, LaterStartHandsNothingToAnotherUsersSocket) {
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to start a process as another user";
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0777), 0);
    const QString path = TOneInstance::serverName();
    const sockaddr_un address = unixAddress(path);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The other user's server acknowledges whatever it gets and reports through the pipe once it listens.
    const pid_t server = ::fork();
    if (server == 0) {
        if (::setgid(OtherUser) != 0 || ::setuid(OtherUser) != 0)
            ::_exit(100);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::chmod(address.sun_path, 0666) != 0 || ::listen(fd, 5) != 0)
            ::_exit(101);
        (void)!::write(ready[1], "r", 1);
        const int client = ::accept(fd, nullptr, nullptr);
        char buffer[256];
        if (client >= 0 && ::recv(client, buffer, sizeof buffer, 0) > 0)
            (void)!::send(client, "A", 1, MSG_NOSIGNAL);
        ::sleep(5);
        ::_exit(0);
    }
    ASSERT_GT(server, 0);
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the other user's server did not start";
    ::close(ready[0]);

    TOneInstance later;
    later.setWaitTimeout(1000);
    EXPECT_EQ(later.claim({QStringLiteral("secret")}), TOneInstance::TResult::First);
    EXPECT_FALSE(later.isListening()) << "the name stays with its owner";
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, OtherUser);
    ::kill(server, SIGKILL);
    ::waitpid(server, nullptr, 0);
}

} // namespace

namespace {

TEST(WindowActivationTest, StartupIdTimeStampIsTheNumberAfterTIME) {
    const std::pair<const char*, unsigned long> cases[] = {
        {"launcher-1234-host-prog-0_TIME98765", 98765},
        {"host;1700000000;0;123_TIME4294967295", 4294967295UL},
        {"no-time-here", 0},
        {"bad_TIMEabc", 0},
        {"", 0},
    };
    for (const auto& [id, time] : cases)
        EXPECT_EQ(WindowActivation::startupIdTime(QString::fromLatin1(id)), time) << id;
}

} // namespace
