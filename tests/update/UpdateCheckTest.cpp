/*
 * Drives TUpdateCheck against an HTTP server on this computer and a data folder belonging to the
 * test. The tests on the UpdateCheckTest fixture mostly go through runCheck, which scans the
 * folder, asks the server, waits for checkDone and scans again; what they then compare is the
 * folder's content, the requests the server recorded and the error in serverOffer(). The
 * UpdateCheckLocal tests need no server and call the scan, the list reader and the copying
 * functions directly. Versions come from file names: 5081_T_AB_1_10.bin.uld stands for 1.10.
 * Parameterised suites repeat one scenario over failing replies, unusable files and links planted
 * at a target name.
 */
#include "UpdateCheck.h"

#include "Logger.h"
#include "PlantedLink.h"
#include "TestFolder.h"
#include "TestHttpServer.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <tuple>

namespace {

using namespace std::chrono_literals;

// 5004 bytes that pass as firmware because they begin with "usec"; the same 5000 x without that
// start are refused in the NoSignature case. The length matters too: a reply cut after 2000 bytes
// still has the right start, so only its length gives it away.
const QByteArray firmwareBytes = QByteArray("usec") + QByteArray(5000, 'x');

// A file that cannot be opened reads as empty, so a missing file and an empty one look alike here.
// Tests that must tell them apart also ask for the folder's listing or for QFileInfo::exists.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces whatever the file held. The bytes are on disk once the function returns, because the
// QFile closes at the end of the scope.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    // A failed ASSERT leaves only this helper: the test is marked as failed but its body goes on
    // after the call.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Runs the event loop until done() holds or the deadline passes.
template <typename Pred>
bool waitFor(Pred done, std::chrono::milliseconds limit = 10s) {
    // The steady clock keeps the limit right even when the system's time of day is changed during
    // a run.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // The deadline is looked at only after done() has said no, so a condition that already
        // holds succeeds whatever the limit.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Handles what is pending and returns without waiting for more, so done() is asked again
        // at short intervals even if no event ever arrives.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Fixture with one server, one data folder and one TUpdateCheck per test. GoogleTest builds a new
// fixture object for each test, so doneCount, the recorded requests and the canned replies start
// empty each time.
class UpdateCheckTest : public ::testing::Test {
protected:
    // The time-outs are set well under waitFor's 10 seconds: a stalled server then ends the check
    // through its own time-out, with checkDone, instead of failing the test's wait.
    void SetUp() override {
        check.settings.connectTimeoutMs = 2000;
        check.settings.listTimeoutMs = 2000;
        check.settings.overallTimeoutMs = 3000;
        // Counting instead of setting a flag lets runCheck insist on exactly one report.
        QObject::connect(&check, &TUpdateCheck::checkDone, [this] { ++doneCount; });
        folder = TUpdateCheck::dataFolder();
    }

    QStringList dataFiles() const {
        // Hidden entries and folders are listed as well, so a temporary file left behind by a
        // download or copy makes the comparison fail. Sorting by name gives the expected lists a
        // fixed order.
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

    // Runs the whole check against the server and the main window's finishing scan.
    void runCheck(const QString& baseUrl) {
        // The first scan finds the local version that the server's highest is compared with;
        // without it an equal or older server file would look new.
        check.scanLocalFirmware();
        // A TUpdateCheck starts its server check once, so a test can call runCheck once for the
        // fixture's object. Tests that need a second check make another TUpdateCheck and copy the
        // settings.
        ASSERT_TRUE(check.startServerCheck(baseUrl));
        ASSERT_TRUE(waitFor([this] { return doneCount == 1; }));
        EXPECT_FALSE(check.firmwareCheckInProgress());
        // This scan takes up the downloaded file as the local firmware and deletes the older one,
        // so the checks on localFirmwareFileName and dataFiles() are valid only after it.
        check.scanLocalFirmware();
    }

    // Paths without a canned reply answer 404, so with the list alone set, the download and
    // SHA256SUMS are both not found.
    void serveList(const QByteArray& list) { server.set("/updates/firmware/lst", {200, list}); }

    // Has to stay above check: members are built in this order, and TUpdateCheck reads options.ini
    // from the data folder while it is constructed. Declared later, the folder would not yet be
    // redirected and the user's own options would steer the test. Destruction runs backwards, so
    // check goes before the server and the folder it works with.
    ScopedDataHome home;
    QString folder;
    TestHttpServer server;
    TUpdateCheck check;
    int doneCount = 0;
};

} // namespace

// The numbers are compared as numbers: as text "1_9" would beat "1_10", and the test would end
// with the wrong file. The local 1.2 starts with "usec", so it counts as valid firmware and goes
// only because a newer valid file has arrived.
TEST_F(UpdateCheckTest, NewerServerFirmwareReplacesTheOlderLocalFile) {
    writeFile(folder + QStringLiteral("5081_T_AB_1_2.bin.uld"), "usec old");
    serveList("<html>5081_T_AB_1_1.bin.uld<br>5081_T_AB_1_10.bin.uld<br>5081_T_AB_1_9.bin.uld</html>");
    server.set("/updates/firmware/get/5081_T_AB_1_10.bin.uld", {200, firmwareBytes});

    runCheck(server.baseUrl());

    // No SHA256SUMS: no sum beside the file.
    EXPECT_EQ(dataFiles(), QStringList{QStringLiteral("5081_T_AB_1_10.bin.uld")});
    EXPECT_EQ(readAll(folder + QStringLiteral("5081_T_AB_1_10.bin.uld")), firmwareBytes);
    // The name holds two numbers, 1 and 10; the two missing parts of the version count as 0.
    EXPECT_EQ(check.localFirmwareVersion.toString(), QStringLiteral("1.10.0.0"));
    EXPECT_EQ(check.localFirmwareFileName, folder + QStringLiteral("5081_T_AB_1_10.bin.uld"));

    const QStringList requests = server.requests();
    // One request each for the list, the file and the sums, in that order. The ASSERT guards the
    // indexing below.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_TRUE(requests[0].startsWith(QStringLiteral("GET /updates/firmware/lst HTTP/1.1\r\n")));
    EXPECT_TRUE(requests[1].startsWith(QStringLiteral("GET /updates/firmware/get/5081_T_AB_1_10.bin.uld ")));
    // The sums the server may publish; this one publishes none (404) and is taken at its word.
    EXPECT_TRUE(requests[2].startsWith(QStringLiteral("GET /updates/firmware/SHA256SUMS ")));
    // The same headers are required on all three requests, not only on the list.
    for (const QString& r : requests) {
        EXPECT_TRUE(r.contains(QStringLiteral("\r\nAccept: text/html, */*\r\n"))) << r.toStdString();
        EXPECT_TRUE(r.contains(QStringLiteral("\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n")));
    }
}

TEST_F(UpdateCheckTest, CookiesSetByTheListAreSentWithTheDownload) {
    // The third value of a reply is raw header text and needs its own "\r\n", since the server
    // inserts it as it stands.
    server.set("/updates/firmware/lst", {200, "5081_T_AB_2_0.bin.uld", "Set-Cookie: session=abc; Path=/\r\n"});
    server.set("/updates/firmware/get/5081_T_AB_2_0.bin.uld", {200, firmwareBytes});
    runCheck(server.baseUrl());
    ASSERT_EQ(server.requests().size(), 3);
    // Request 0 is the list that set the cookie and request 1 the download. Path=/ makes the
    // cookie valid for the download's path too; only the name and value are sent back, not the
    // attribute.
    EXPECT_TRUE(server.requests()[1].contains(QStringLiteral("\r\nCookie: session=abc\r\n")));
}

TEST_F(UpdateCheckTest, LogsConnectSendAndDisconnect) {
    // The logger is shared by the whole process, so the test registers and enables the log type
    // and opens the log itself, inside the fixture's data folder.
    TLogger::registerLogType(LogTypes::LogTypeHTTPSessions, QStringLiteral("Firmware Update HTTP Session"), false);
    TLogger::enable(LogTypes::LogTypeHTTPSessions, true);
    TLogger::open(QStringLiteral("Harlune\\Padmist"));
    serveList("nothing here");
    runCheck(server.baseUrl());
    const QString log = folder + QStringLiteral("diagnostic.log");
    // The last line of interest is awaited before the log is closed. The list names no firmware,
    // which gives the version 0.0.0.0. This is an EXPECT so that a missing line still lets the
    // test reach the calls that close the log and switch the type off for later tests.
    EXPECT_TRUE(waitFor([&] { return readAll(log).contains("Server highest version: 0.0.0.0"); }));
    TLogger::close();
    TLogger::enable(LogTypes::LogTypeHTTPSessions, false);
    const QString text = QString::fromUtf8(readAll(log));
    const qsizetype connect = text.indexOf(QStringLiteral("D HTTP Intercept: Connect\r\n"));
    const qsizetype send = text.indexOf(QStringLiteral("D HTTP Intercept: Send: GET /updates/firmware/lst HTTP/1.1"));
    const qsizetype disconnect = text.indexOf(QStringLiteral("D HTTP Intercept: Disconnect\r\n"));
    // indexOf gives -1 for a missing line. Requiring the first position to be at least 0 and each
    // next one to be greater proves with three comparisons that all three lines are there and in
    // order.
    EXPECT_GE(connect, 0) << text.toStdString();
    EXPECT_GT(send, connect);
    EXPECT_GT(disconnect, send);
    EXPECT_TRUE(text.contains(QStringLiteral("D Local version: 0.0.0.0\r\n")));
    // Received data is not logged.
    EXPECT_FALSE(text.contains(QStringLiteral("nothing here")));
}

// Whatever goes wrong, the local firmware stays as it was and no partial or foreign file is left.
struct FailureCase {
    // Becomes the last part of the test's name, so it may hold only letters and digits and must be
    // unique among the cases.
    const char* name;
    TestHttpServer::Reply list;
    TestHttpServer::Reply download;
    // True means exactly one request below /get/, false means none: a list that fails or names
    // nothing usable must stop the check before any download.
    bool expectDownloadRequest;
    bool reported = true; // the offer carries an error (a list naming no firmware is none)
    // Without a value of its own a case has a server that publishes no sums, which alone is no
    // reason to refuse a download.
    TestHttpServer::Reply sums{404, "not here"};
};

// WithParamInterface adds the parameter to the existing fixture. TestWithParam would bring in a
// second ::testing::Test base beside the one from UpdateCheckTest.
class UpdateCheckFailureTest : public UpdateCheckTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(UpdateCheckFailureTest, KeepsTheLocalFirmware) {
    // The local 1.2 lies below the 1.3 the cases offer, so the version alone would always speak
    // for the download and only the failure can stop it.
    const QString local = folder + QStringLiteral("5081_T_AB_1_2.bin.uld");
    writeFile(local, "usec old");
    server.set("/updates/firmware/lst", GetParam().list);
    server.set("/updates/firmware/get/5081_T_AB_1_3.bin.uld", GetParam().download);
    server.set("/updates/firmware/SHA256SUMS", GetParam().sums);
    // These two paths hold valid firmware under names with an encoded slash and backslash. If such
    // a name were accepted from the list, the request would succeed and show up as a /get/ request
    // and a foreign file.
    server.set("/updates/firmware/get/5081_%2F_AB_9_9.bin.uld", {200, firmwareBytes});
    server.set("/updates/firmware/get/5081_%5C_AB_9_9.bin.uld", {200, firmwareBytes});

    runCheck(server.baseUrl());

    // The local file is the only entry allowed: neither the refused 1.3, nor a partial file, nor a
    // stored sum may be left.
    EXPECT_EQ(dataFiles(), QStringList{QStringLiteral("5081_T_AB_1_2.bin.uld")});
    EXPECT_EQ(readAll(local), "usec old");
    EXPECT_EQ(check.localFirmwareFileName, local);
    // requestCount looks only at the request line, so the same text in a header would not be
    // counted.
    EXPECT_EQ(server.requestCount(QStringLiteral("/get/")), GetParam().expectDownloadRequest ? 1 : 0);
    // The failure is reported, not only logged: the command line's check-update exits 1 with it.
    EXPECT_EQ(!check.serverOffer().error.isEmpty(), GetParam().reported) << check.serverOffer().error.toStdString();
}

// Names version 1.3, above the local 1.2, for the cases in which the list is fine and a later step
// fails.
const TestHttpServer::Reply goodList{200, "5081_T_AB_1_3.bin.uld"};

// A line of SHA256SUMS as sha256sum writes it.
QByteArray sumLine(const QByteArray& data, const char* name, const char* mark = " ") {
    // After the hash come a space, the mark and the name. The default mark gives two spaces,
    // sha256sum's text form; "*" gives its binary form, and a reader has to accept both.
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() + ' ' + mark + name + '\n';
}

// Reply values go by position: status, body, headers, cutAfter, neverAnswer, waitForGate,
// noLength. ListCutShort announces 21 bytes and sends 5; DownloadCutInTheMiddle announces 5004 and
// sends 2000. The 404 and 500 lists carry a usable name, so the status alone has to refuse them.
// ListGarbage states its size of 22 because its first byte is zero, where a plain string would
// end; it names no firmware and is the one case that reports no error.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateCheckFailureTest,
    ::testing::Values(
        FailureCase{"ListNotFound", {404, "5081_T_AB_1_3.bin.uld"}, {200, firmwareBytes}, false},
        FailureCase{"ListServerError", {500, "5081_T_AB_1_3.bin.uld"}, {200, firmwareBytes}, false},
        FailureCase{"ListGarbage",
                    {200, QByteArray("\x00\xff\xfe 5081_ _1_3 \x80\r\n<<>>", 22)},
                    {200, firmwareBytes},
                    false,
                    false},
        FailureCase{"ListCutShort", {200, "5081_T_AB_1_3.bin.uld", {}, 5}, {200, firmwareBytes}, false},
        FailureCase{"TraversalNamesOnly",
                    {200, "../5081_/_AB_9_9.bin.uld ..\\5081_\\_AB_9_9.bin.uld"},
                    {200, firmwareBytes},
                    false},
        FailureCase{"DownloadNotFound", goodList, {404, "usec"}, true},
        FailureCase{"DownloadServerError", goodList, {500, "usec"}, true},
        FailureCase{"DownloadNotFirmware", goodList, {200, "<html>login</html>"}, true},
        FailureCase{"DownloadCutInTheMiddle", goodList, {200, firmwareBytes, {}, 2000}, true},
        // Without a length, a close half-way looks like the end: such a body is refused whole or cut.
        FailureCase{"DownloadWithoutLengthCutInTheMiddle",
                    goodList,
                    {200, firmwareBytes, {}, 2000, false, false, true},
                    true},
        FailureCase{
            "DownloadWithoutLength", goodList, {200, firmwareBytes, {}, -1, false, false, true}, true},
        FailureCase{"DownloadEmpty", goodList, {200, ""}, true},
        FailureCase{"DownloadNeverAnswers", goodList, {200, firmwareBytes, {}, -1, true}, true},
        FailureCase{"RedirectToFileScheme",
                    {302, "", "Location: file:///etc/hostname\r\n"},
                    {200, firmwareBytes},
                    false},
        // A server that publishes SHA256SUMS has its file checked against it before it is offered.
        FailureCase{"SumDiffers",
                    goodList,
                    {200, firmwareBytes},
                    true,
                    true,
                    {200, QByteArray(64, 'a') + "  5081_T_AB_1_3.bin.uld\n"}},
        FailureCase{"SumsListOtherFilesOnly",
                    goodList,
                    {200, firmwareBytes},
                    true,
                    true,
                    {200, sumLine(firmwareBytes, "5081_T_AB_1_2.bin.uld")}},
        FailureCase{"SumsUnreadable", goodList, {200, firmwareBytes}, true, true, {500, "oops"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The sums list another file first, with another hash, so the line has to be found by its name and
// not by its place. The matching line uses the "*" form.
TEST_F(UpdateCheckTest, ADownloadMatchingThePublishedSumIsKept) {
    serveList("5081_T_AB_1_3.bin.uld");
    server.set("/updates/firmware/get/5081_T_AB_1_3.bin.uld", {200, firmwareBytes});
    server.set("/updates/firmware/SHA256SUMS",
               {200, sumLine("usec other", "5081_T_AB_1_2.bin.uld") +
                         sumLine(firmwareBytes, "5081_T_AB_1_3.bin.uld", "*")});
    runCheck(server.baseUrl());
    EXPECT_TRUE(check.serverOffer().error.isEmpty()) << check.serverOffer().error.toStdString();
    const QString file = folder + QStringLiteral("5081_T_AB_1_3.bin.uld");
    EXPECT_EQ(readAll(file), firmwareBytes);
    // The sum stays beside the file for the update history.
    const QString sha =
        QString::fromLatin1(QCryptographicHash::hash(firmwareBytes, QCryptographicHash::Sha256).toHex());
    // Checks the sum kept beside the file: the published hash matches, any other must not, or the
    // stored value would prove nothing.
    EXPECT_TRUE(TUpdateCheck::matchesPublishedSum(file, sha));
    EXPECT_FALSE(TUpdateCheck::matchesPublishedSum(file, QString(64, QLatin1Char('0'))));
}

// Plain HTTP goes only to this computer unless the options allow it; nothing is asked otherwise.
TEST_F(UpdateCheckTest, PlainHttpBeyondThisComputerNeedsTheOption) {
    // The refusal takes the normal road: startServerCheck still returns true and checkDone still
    // comes, both required by runCheck, and the reason is in the offer. Names under .invalid are
    // reserved and do not resolve, so no real server can be reached.
    runCheck(QStringLiteral("http://updates.example.invalid/"));
    EXPECT_TRUE(check.serverOffer().error.contains(
        QStringLiteral("Plain HTTP is refused for updates.example.invalid")))
        << check.serverOffer().error.toStdString();
    EXPECT_FALSE(check.serverOffer().reached);

    // The fixture's object has used its one server check, so a second one is needed; copying the
    // settings keeps the short time-outs.
    TUpdateCheck allowed;
    allowed.settings = check.settings;
    allowed.settings.allowPlainHttp = true;
    bool done = false;
    QObject::connect(&allowed, &TUpdateCheck::checkDone, [&] { done = true; });
    ASSERT_TRUE(allowed.startServerCheck(QStringLiteral("http://updates.example.invalid/")));
    ASSERT_TRUE(waitFor([&] { return done; }));
    // Asked now: the name does not resolve here, which is a different failure.
    EXPECT_FALSE(allowed.serverOffer().error.isEmpty());
    // An error alone would not show that the option works, as the check fails either way. The
    // reason must no longer be the refusal of plain HTTP.
    EXPECT_FALSE(allowed.serverOffer().error.contains(QStringLiteral("Plain HTTP")))
        << allowed.serverOffer().error.toStdString();
}

TEST(UpdateCheckOptions, TheOptionsFileAllowsPlainHttpAndRedirectsToOtherHosts) {
    ScopedDataHome home;
    // Temporary objects show the defaults while there is no options file: both permissions are
    // off.
    EXPECT_FALSE(TUpdateCheck().settings.allowPlainHttp);
    EXPECT_FALSE(TUpdateCheck().settings.allowRedirectToOtherHost);
    ASSERT_TRUE(QDir().mkpath(TUpdateCheck::dataFolder()));
    writeFile(TUpdateCheck::dataFolder() + QStringLiteral("options.ini"),
              "[General]\r\nallowPlainHttp=1\r\nallowRedirectToOtherHost = true\r\n");
    // Constructed only now because the options are read during construction; an object made before
    // the file was written would still have the defaults. The file mixes "1" with "true" and has
    // spaces around one equals sign, and all of it must be understood.
    const TUpdateCheck check;
    EXPECT_TRUE(check.settings.allowPlainHttp);
    EXPECT_TRUE(check.settings.allowRedirectToOtherHost);
}

// A redirect is followed on the same host; to another host only when the options allow it.
TEST_F(UpdateCheckTest, RedirectsStayOnTheServersHost) {
    server.set("/updates/firmware/moved", {200, "5081_T_AB_1_3.bin.uld"});
    server.set("/updates/firmware/get/5081_T_AB_1_3.bin.uld", {200, firmwareBytes});
    // Both names lead to the same test server but differ as hosts, so the redirect counts as one
    // to another host, and the server can record whether it was followed.
    const QString otherHost =
        server.baseUrl().replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    {
        SCOPED_TRACE("same host");
        // The redirect's own body holds no firmware name, so a correct offer can only come from
        // the page at the new address.
        server.set("/updates/firmware/lst", {302, "<a>moved</a>", "Location: /updates/firmware/moved\r\n"});
        runCheck(server.baseUrl());
        EXPECT_TRUE(check.serverOffer().error.isEmpty()) << check.serverOffer().error.toStdString();
        EXPECT_EQ(check.serverOffer().fileName, QStringLiteral("5081_T_AB_1_3.bin.uld"));
        EXPECT_EQ(readAll(folder + QStringLiteral("5081_T_AB_1_3.bin.uld")), firmwareBytes);
    }
    // The refusal runs first, then the permitted redirect, with the reply otherwise unchanged, so
    // the option alone makes the difference.
    for (const bool allow : {false, true}) {
        SCOPED_TRACE(allow ? "another host, allowed" : "another host");
        // Removes the file an earlier round downloaded, so that each round starts without it.
        QFile::remove(folder + QStringLiteral("5081_T_AB_1_3.bin.uld"));
        server.set("/updates/firmware/lst",
                   {302, "", "Location: " + otherHost.toUtf8() + "updates/firmware/moved\r\n"});
        TUpdateCheck other;
        other.settings = check.settings;
        other.settings.allowRedirectToOtherHost = allow;
        bool done = false;
        QObject::connect(&other, &TUpdateCheck::checkDone, [&] { done = true; });
        // The server keeps the requests of earlier rounds, so only the growth of the count tells
        // what this check did.
        const int movedBefore = server.requestCount(QStringLiteral("/moved"));
        ASSERT_TRUE(other.startServerCheck(server.baseUrl()));
        ASSERT_TRUE(waitFor([&] { return done; }));
        EXPECT_EQ(server.requestCount(QStringLiteral("/moved")) - movedBefore, allow ? 1 : 0);
        EXPECT_EQ(other.serverOffer().error.contains(
                      QStringLiteral("Refused a redirect to another host (localhost)")),
                  !allow)
            << other.serverOffer().error.toStdString();
    }
}

TEST_F(UpdateCheckTest, MicrophoneWithAHigherVersionBlocksTheDownload) {
    serveList("5081_T_AB_1_3.bin.uld");
    server.set("/updates/firmware/get/5081_T_AB_1_3.bin.uld", {200, firmwareBytes});
    check.setMicrophoneFirmware(THLVersionNumber(1, 3, 0, 1));
    runCheck(server.baseUrl());
    EXPECT_EQ(server.requestCount(QStringLiteral("/get/")), 0);
    EXPECT_TRUE(dataFiles().isEmpty());
}

// Equality is treated differently for the two sources: a microphone at the server's version does
// not stop the download, whereas a local file at that version does, as
// ServerVersionEqualToLocalDownloadsNothing shows.
TEST_F(UpdateCheckTest, MicrophoneWithTheSameVersionStillDownloads) {
    serveList("5081_T_AB_1_3.bin.uld");
    server.set("/updates/firmware/get/5081_T_AB_1_3.bin.uld", {200, firmwareBytes});
    check.setMicrophoneFirmware(THLVersionNumber(1, 3));
    runCheck(server.baseUrl());
    EXPECT_EQ(dataFiles(), QStringList{QStringLiteral("5081_T_AB_1_3.bin.uld")});
}

TEST_F(UpdateCheckTest, ServerVersionEqualToLocalDownloadsNothing) {
    writeFile(folder + QStringLiteral("5081_T_AB_1_3.bin.uld"), "usec local");
    serveList("5081_T_AB_1_3.bin.uld 5081_T_AB_1_2.bin.uld");
    runCheck(server.baseUrl());
    // The list is the only request; neither the file nor SHA256SUMS is asked for when there is
    // nothing newer.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(readAll(folder + QStringLiteral("5081_T_AB_1_3.bin.uld")), "usec local");
}

TEST_F(UpdateCheckTest, ServerThatNeverAnswersEndsWithinTheTimeOut) {
    server.set("/updates/firmware/lst", {200, "", {}, -1, true});
    // Changed after SetUp and before the check starts. The overall limit stays at 3000 ms, so
    // ending in under 3 seconds shows that the list's own limit of 400 ms ended the check.
    check.settings.listTimeoutMs = 400;
    const auto start = std::chrono::steady_clock::now();
    runCheck(server.baseUrl());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    // A time-out is final: the list is not asked for a second time.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(UpdateCheckTest, NothingListeningEndsAtOnce) {
    // A port that was free a moment ago: the connection is refused.
    QString base;
    {
        // The inner scope matters: the destructor closes the listening socket, and only then does
        // a connection to the remembered port get refused.
        TestHttpServer gone;
        base = gone.baseUrl();
    }
    runCheck(base);
    EXPECT_TRUE(dataFiles().isEmpty());
}

TEST_F(UpdateCheckTest, ClosingWhileTheCheckRunsNeitherHangsNorReportsLater) {
    server.set("/updates/firmware/lst", {200, "", {}, -1, true});
    // An object of its own, so that the test decides when it is destroyed; the fixture's would
    // live until the end of the test.
    auto running = std::make_unique<TUpdateCheck>();
    int done = 0;
    QObject::connect(running.get(), &TUpdateCheck::checkDone, [&] { ++done; });
    ASSERT_TRUE(running->startServerCheck(server.baseUrl()));
    // Waits until the server has read the request, so the object is destroyed in the middle of a
    // running check and not before it got going.
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 1; }));
    const auto start = std::chrono::steady_clock::now();
    running.reset(); // default time-outs are far longer than this test may take
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    // Gives a report that was still queued the chance to arrive; without this call the count of 0
    // would prove little.
    QCoreApplication::processEvents();
    EXPECT_EQ(done, 0);
}

TEST_F(UpdateCheckTest, RunsOncePerProgramRun) {
    serveList("none");
    runCheck(server.baseUrl());
    // Refused even though the first check has finished: the limit is one per object, not one at a
    // time.
    EXPECT_FALSE(check.startServerCheck(server.baseUrl()));
}

TEST_F(UpdateCheckTest, UnsupportedAddressIsAnErrorNotARequest) {
    // runCheck also requires that the start is accepted and that checkDone follows, so a scheme
    // the check does not support ends like any other failed check.
    runCheck(QStringLiteral("ftp://127.0.0.1/"));
    EXPECT_EQ(server.requests().size(), 0);
}

TEST_F(UpdateCheckTest, StaticWebServerOfTheSystem) {
    // The same check against python's plain static file server, as the demo uses it.
    QTemporaryDir site;
    ASSERT_TRUE(QDir(site.path()).mkpath(QStringLiteral("updates/firmware/get")));
    writeFile(site.path() + QStringLiteral("/updates/firmware/lst"), "5081_T_AB_3_1.bin.uld\n");
    writeFile(site.path() + QStringLiteral("/updates/firmware/get/5081_T_AB_3_1.bin.uld"), firmwareBytes);
    QProcess python;
    python.setWorkingDirectory(site.path());
    // Both output streams are read as one, so the line with the port is found on whichever of them
    // it is written.
    python.setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 lets the system choose a free port, which then has to be read from the output; -u
    // stops python from holding that line back in its buffer.
    python.start(QStringLiteral("python3"), {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                                             QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("0")});
    if (!python.waitForStarted(5000))
        GTEST_SKIP() << "python3 is not available";
    QByteArray banner;
    const QRegularExpression portPattern(QStringLiteral("port (\\d+)"));
    // The output may come in pieces, so it is collected and searched again as a whole on each
    // turn.
    ASSERT_TRUE(waitFor([&] {
        python.waitForReadyRead(10);
        banner += python.readAll();
        return portPattern.match(QString::fromLatin1(banner)).hasMatch();
    }));
    const QString port = portPattern.match(QString::fromLatin1(banner)).captured(1);

    runCheck(QStringLiteral("http://127.0.0.1:") + port + QLatin1Char('/'));
    // The server would run on by itself, so it is ended before the results are compared;
    // waitForFinished then collects the ended process.
    python.kill();
    python.waitForFinished();

    EXPECT_EQ(dataFiles(), QStringList{QStringLiteral("5081_T_AB_3_1.bin.uld")});
    EXPECT_EQ(readAll(folder + QStringLiteral("5081_T_AB_3_1.bin.uld")), firmwareBytes);
}

TEST(UpdateCheckLocal, ScanKeepsTheHighestAndDeletesOtherFirmware) {
    ScopedDataHome home;
    const QString folder = TUpdateCheck::dataFolder();
    // Three valid names with versions 1.2, 1.10 and 1.9, the last with other letters and an
    // upper-case ending, and three names that are not firmware with a version. Four bytes of
    // "usec" are enough for the scan to take a file as valid.
    for (const char* name : {"5081_T_AB_1_2.bin.uld", "5081_T_AB_1_10.bin.uld", "5081_S_XY_1_9.BIN.ULD",
                             "5081_x.bin.uld", "other.txt", "5081_T_AB_1_10.bin.uld.part"})
        writeFile(folder + QString::fromLatin1(name), "usec");
    TUpdateCheck check;
    check.scanLocalFirmware();
    EXPECT_EQ(check.localFirmwareFileName, folder + QStringLiteral("5081_T_AB_1_10.bin.uld"));
    // 1.2 and 1.9 are gone, the latter in spite of its upper-case ending. The name without a
    // version, the .part file and the foreign file are not the scan's to delete.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("5081_T_AB_1_10.bin.uld"), QStringLiteral("5081_T_AB_1_10.bin.uld.part"),
                           QStringLiteral("5081_x.bin.uld"), QStringLiteral("other.txt")}));
}

TEST(UpdateCheckLocal, ScanKeepsOneOfTwoEqualVersionsAndNeverLowersTheChoice) {
    ScopedDataHome home;
    const QString folder = TUpdateCheck::dataFolder();
    writeFile(folder + QStringLiteral("5081_T_AB_1_5.bin.uld"), "usec");
    writeFile(folder + QStringLiteral("5081_S_CD_1_5.bin.uld"), "usec");
    TUpdateCheck check;
    check.scanLocalFirmware();
    // Which of two equal files survives is left open: the test takes the one that is there and
    // requires only that the choice names it.
    const QStringList left = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(check.localFirmwareFileName, folder + left[0]);

    // A later lower file does not displace the choice and is deleted.
    writeFile(folder + QStringLiteral("5081_T_AB_1_4.bin.uld"), "usec");
    // The same object scans again, so its earlier choice of 1.5 stands against the new 1.4.
    check.scanLocalFirmware();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), left);
    EXPECT_EQ(check.localFirmwareVersion.toShortString(), QStringLiteral("1.5"));
}

namespace {

// A broken or foreign file with a higher name once outranked the good file and had it deleted.
struct BadFirmwareFile {
    // Used as the last part of the test's name: letters and digits only, and unique in the table.
    const char* name;
    // Makes the bad entry at path; target is a valid firmware file outside the data folder.
    std::function<void(const QString& path, const QString& target)> make;
};

// GoogleTest finds this by argument-dependent lookup, so it has to be in the namespace of the
// type. Without it a parameter is printed as raw bytes.
void PrintTo(const BadFirmwareFile& file, std::ostream* os) {
    *os << file.name;
}

class ScanSkipsBadFiles : public ::testing::TestWithParam<BadFirmwareFile> {};

} // namespace

TEST_P(ScanSkipsBadFiles, TheValidFileIsKeptAndTheBadOneLeftAlone) {
    ScopedDataHome home;
    QTemporaryDir other;
    const QString folder = TUpdateCheck::dataFolder();
    // The versions are chosen so that each mistake shows: a scan that trusts the name picks 9.99
    // over 1.30, while one that does nothing leaves 1.20 in place.
    const QString good = folder + QStringLiteral("5081_T_AB_1_30.bin.uld");
    const QString lower = folder + QStringLiteral("5081_T_AB_1_20.bin.uld");
    const QString bad = folder + QStringLiteral("5081_T_AB_9_99.bin.uld");
    writeFile(good, firmwareBytes);
    writeFile(lower, firmwareBytes);
    const QString target = other.path() + QStringLiteral("/5081_T_AB_9_98.bin.uld");
    writeFile(target, firmwareBytes);
    GetParam().make(bad, target);
    // exists() follows a link and is false for a dangling one, hence the second question. The
    // check is needed because a failed ASSERT inside make leaves only that function and not the
    // test.
    ASSERT_TRUE(QFileInfo(bad).exists() || QFileInfo(bad).isSymLink());

    TUpdateCheck check;
    check.scanLocalFirmware();

    EXPECT_EQ(check.localFirmwareFileName, good);
    EXPECT_EQ(check.localFirmwareVersion.toShortString(), QStringLiteral("1.30"));
    EXPECT_EQ(readAll(good), firmwareBytes);
    EXPECT_FALSE(QFileInfo::exists(lower)) << "a valid lower file goes once a valid newer one is kept";
    EXPECT_TRUE(QFileInfo(bad).exists() || QFileInfo(bad).isSymLink()) << "the bad entry is left alone";
    // The target is valid firmware outside the data folder, so following the link to read, delete
    // or overwrite would act on a file that is not the scan's.
    EXPECT_EQ(readAll(target), firmwareBytes) << "a link's target is never touched";
}

namespace {

const BadFirmwareFile badFirmwareFiles[] = {
    {"Empty",
     [](const QString& path, const QString&) {
         writeFile(path, {});
     }},
    {"LargerThanTheLimit",
     [](const QString& path, const QString&) {
         QFile f(path);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         // The file has the right start, so its size of 200 MiB (209715200 bytes) is the only
         // thing wrong with it.
         f.write("usec");
         ASSERT_TRUE(f.resize(qint64(200) << 20)); // sparse: no disk space taken
     }},
    {"NoSignature",
     [](const QString& path, const QString&) {
         // As long as the x part of the good file but without "usec" at the start, so neither size
         // nor name gives a reason to refuse it.
         writeFile(path, QByteArray(5000, 'x'));
     }},
    {"LinkToAValidFile",
     [](const QString& path, const QString& target) {
         // Name, size and content all pass here; being a link is the only ground for refusal.
         ASSERT_TRUE(QFile::link(target, path));
     }},
    {"DanglingLink",
     [](const QString& path, const QString& target) {
         ASSERT_TRUE(QFile::link(target + QStringLiteral(".missing"), path));
     }},
    {"Folder",
     [](const QString& path, const QString&) {
         ASSERT_TRUE(QDir().mkdir(path));
     }},
#ifdef Q_OS_UNIX
    {"Fifo",
     [](const QString& path, const QString&) {
         // Opening a FIFO for reading normally blocks until something opens it for writing. A scan
         // that opened entries before looking at their type would hang here.
         ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
     }},
#endif
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Kinds, ScanSkipsBadFiles, ::testing::ValuesIn(badFirmwareFiles),
                         [](const ::testing::TestParamInfo<BadFirmwareFile>& info) {
                             return std::string(info.param.name);
                         });

TEST(UpdateCheckLocal, NothingIsDeletedWhenNoValidFileIsKept) {
    ScopedDataHome home;
    const QString folder = TUpdateCheck::dataFolder();
    TUpdateCheck check;
    writeFile(folder + QStringLiteral("5081_T_AB_1_30.bin.uld"), firmwareBytes);
    check.scanLocalFirmware();
    ASSERT_EQ(check.localFirmwareFileName, folder + QStringLiteral("5081_T_AB_1_30.bin.uld"));

    // The chosen file has since been spoilt: a lower valid file is all that is left to flash.
    writeFile(folder + QStringLiteral("5081_T_AB_1_30.bin.uld"), "broken");
    // Deleting files below the remembered 1.30 would remove the last usable firmware. The object
    // still has its earlier choice, so the scan has to look at the file's content again before it
    // deletes anything.
    writeFile(folder + QStringLiteral("5081_T_AB_1_20.bin.uld"), firmwareBytes);
    check.scanLocalFirmware();
    EXPECT_EQ(readAll(folder + QStringLiteral("5081_T_AB_1_20.bin.uld")), firmwareBytes);
    EXPECT_EQ(readAll(folder + QStringLiteral("5081_T_AB_1_30.bin.uld")), "broken");
}

TEST(UpdateCheckLocal, KeySetFileIsCopiedOnceFromTheProgramFolder) {
    ScopedDataHome home;
    QTemporaryDir program;
    TUpdateCheck check;
    check.programFolder = program.path() + QLatin1Char('/');
    const QString copy = TUpdateCheck::dataFolder() + QStringLiteral("keyset1.txt");

    // The first call comes before the program folder has a key set, so failure must leave no empty
    // copy behind; a later call would take one for a key set that is already there.
    EXPECT_FALSE(check.checkKeySetFile()) << "neither folder holds the key set";
    EXPECT_FALSE(QFile::exists(copy));

    writeFile(program.path() + QStringLiteral("/keyset1.txt"), "keys v1");
    EXPECT_TRUE(check.checkKeySetFile());
    EXPECT_EQ(readAll(copy), "keys v1");

    // A copy that is there is kept; copyKeySetFile itself replaces it.
    writeFile(program.path() + QStringLiteral("/keyset1.txt"), "keys v2");
    // True means that a key set is in the data folder, not that it was copied just now: the
    // content stays at v1 although the program's file has moved on to v2.
    EXPECT_TRUE(check.checkKeySetFile());
    EXPECT_EQ(readAll(copy), "keys v1");
    EXPECT_TRUE(check.copyKeySetFile(TUpdateCheck::dataFolder()));
    EXPECT_EQ(readAll(copy), "keys v2");
}

TEST(UpdateCheckLocal, OnlyPlainFirmwareNamesAreTakenFromTheServer) {
    EXPECT_TRUE(TUpdateCheck::isPlainFirmwareName(QStringLiteral("5081_T_AB_1_23.bin.uld")));
    // Upper and lower case do not matter, neither in the letters nor in the ending.
    EXPECT_TRUE(TUpdateCheck::isPlainFirmwareName(QStringLiteral("5081_t_ab_1_23.BIN.ULD")));
    // Only names the data folder's mask "5081_*.bin.uld" takes as a whole: nothing before or after it.
    for (const char* bad : {"5081_/_AB_1_2.bin.uld", "5081_\\_AB_1_2.bin.uld", "5081_:_AB_1_2.bin.uld",
                            "5081_T_AB_1_2_bin", "../5081_T_AB_1_2.bin.uld", ".5081_T_AB_1_2.bin.uld", "",
                            "5081_T_AB_1_2.bin.uld.sh", "5081_T_AB_1_2.bin.uldx", "x5081_T_AB_1_2.bin.uld",
                            "5081_T_AB_1_2.bin.uld ", "5081_T_AB_1_2_bin.uld"})
        EXPECT_FALSE(TUpdateCheck::isPlainFirmwareName(QString::fromLatin1(bad))) << bad;
    // A control character would fit the mask's star, so the mask alone is not enough to call a
    // name plain.
    EXPECT_FALSE(TUpdateCheck::isPlainFirmwareName(QStringLiteral("5081_\u0001_AB_1_2.bin.uld")));
}

TEST(UpdateCheckLocal, TheListsHighestPlainNameIsChosen) {
    struct Case {
        const char* list;
        const char* name;
        const char* version;
    } cases[] = {
        // A malformed name with a higher version does not hide the valid ones.
        {"5081_T_AB_1_30.bin.uld\r\n5081_T_AB_9_0_bin.uld\r\n5081_T_AB_1_20.bin.uld\r\n", "5081_T_AB_1_30.bin.uld", "1.30"},
        {"<a href=\"5081_T_AB_1_31.bin.uld\">x</a> 5081_T_AB_7_0.bin.uld.sh", "5081_T_AB_1_31.bin.uld", "1.31"},
        // Only malformed names: the highest is named, so that its refusal can say which.
        {"5081_T_AB_9_0_bin.uld\n5081_T_AB_8_0_bin.uld\n", "5081_T_AB_9_0_bin.uld", "9.0"},
        {"", "", "0.0"},
    };
    // An empty list is no failure of the reader: it gives an empty name and version 0.0, which is
    // below any real firmware.
    for (const Case& c : cases) {
        const TUpdateCheck::TServerChoice choice = TUpdateCheck::readServerList(QByteArray(c.list));
        EXPECT_EQ(choice.fileName, QString::fromLatin1(c.name)) << c.list;
        EXPECT_EQ(choice.version.toShortString(), QString::fromLatin1(c.version)) << c.list;
    }
}

// The list was once read again for every refused name, which held the check for minutes on a long
// list, and cutting a refused name out of the text also cut it out of a valid name that held it.
TEST(UpdateCheckLocal, TheValidNameIsFoundAmongManyMalformedOnes) {
    QByteArray list;
    // A thousand refused names from 9.0 to 9.999, all above the valid 1.30, so sorting by version
    // alone would try each of them first.
    for (int i = 0; i < 1000; ++i)
        list += "5081_T_AB_9_" + QByteArray::number(i) + ".bin.uldx\n";
    // A refused name of the same version that the valid name starts with, listed first.
    list += "5081_T_AB_1_30.bin.ul0\n5081_T_AB_1_30.bin.uld\n5081_T_AB_1_29.bin.uld\n";
    const TUpdateCheck::TServerChoice choice = TUpdateCheck::readServerList(list);
    EXPECT_EQ(choice.fileName, QStringLiteral("5081_T_AB_1_30.bin.uld"));
    EXPECT_EQ(choice.version.toShortString(), QStringLiteral("1.30"));

    // Without a plain name the refusal names the highest, the first of equals, wherever it stands.
    QByteArray malformed;
    // 7919 has no factor in common with 1000, so i * 7919 % 1000 takes each value from 0 to 999
    // once in mixed order. 999 comes at i = 321 (321 * 7919 = 2541999), in the middle of the list,
    // so neither the first nor the last entry is the answer by chance.
    for (int i = 0; i < 1000; ++i)
        malformed += "5081_T_AB_9_" + QByteArray::number(i * 7919 % 1000) + ".bin.uldx\n";
    // The same version 9.999 under another name at the very end: the earlier of two equals must be
    // the one that is named.
    malformed += "5081_S_CD_9_999.bin.uldy\n";
    const TUpdateCheck::TServerChoice refused = TUpdateCheck::readServerList(malformed);
    EXPECT_EQ(refused.fileName, QStringLiteral("5081_T_AB_9_999.bin.uldx"));
    EXPECT_EQ(refused.version.toShortString(), QStringLiteral("9.999"));

    // A stop request ends the reading with nothing chosen.
    const std::atomic<bool> stop{true};
    // The same list gave 1.30 above, so the empty result comes from the stop request alone.
    EXPECT_TRUE(TUpdateCheck::readServerList(list, &stop).fileName.isEmpty());
}

TEST(UpdateCheckLocal, LabelTexts) {
    // The first argument wins: while a check is running, an update already known is not announced.
    EXPECT_EQ(TUpdateCheck::updateLabelText(true, true), QStringLiteral("Checking for update..."));
    EXPECT_EQ(TUpdateCheck::updateLabelText(false, true), QStringLiteral("An update for the microphone is available."));
    EXPECT_EQ(TUpdateCheck::updateLabelText(false, false), QStringLiteral("No update is available."));
}

TEST(UpdateCheckLocal, CopyToDataFolder) {
    ScopedDataHome home;
    QTemporaryDir elsewhere;
    const QString source = elsewhere.path() + QStringLiteral("/5081_T_AB_1_7.bin.uld");
    writeFile(source, "usec new");
    writeFile(TUpdateCheck::dataFolder() + QStringLiteral("5081_T_AB_1_7.bin.uld"), "usec stale");
    QString path;
    QString message;
    ASSERT_TRUE(TUpdateCheck::copyToDataFolder(source, path, message));
    EXPECT_EQ(path, TUpdateCheck::dataFolder() + QStringLiteral("5081_T_AB_1_7.bin.uld"));
    EXPECT_EQ(readAll(path), "usec new");

    // A file that already lies in the data folder is taken as it is, not deleted by copying it onto itself.
    ASSERT_TRUE(TUpdateCheck::copyToDataFolder(path, path, message));
    EXPECT_EQ(readAll(path), "usec new");

    // QFileDevice has four groups of permission bits. 0x7077 keeps owner (0x7000), group (0x0070)
    // and others (0x0007) and drops the 0x0700 bits, which describe the current user and would
    // otherwise disturb the comparison.
    EXPECT_EQ(QFile::permissions(path) & QFileDevice::Permissions(0x7077), privateFilePermissions) << "0600";

    // A copy that fails half-way leaves the earlier file as it was, and no half-written file.
    const QString unreadable = elsewhere.path() + QStringLiteral("/sub/5081_T_AB_1_7.bin.uld");
    ASSERT_TRUE(QDir().mkpath(unreadable)); // opens, but reading it fails
    EXPECT_FALSE(TUpdateCheck::copyToDataFolder(unreadable, path, message));
    EXPECT_EQ(message, QStringLiteral("The update could not be completed.  Please contact customer care for assistance."));
    EXPECT_EQ(readAll(path), "usec new");
    // Hidden files are listed too, so a temporary file left by the failed copy would be seen.
    EXPECT_EQ(QDir(TUpdateCheck::dataFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("5081_T_AB_1_7.bin.uld")});

    // A source that is missing has its own message, different from the one for a copy that broke
    // off.
    EXPECT_FALSE(TUpdateCheck::copyToDataFolder(elsewhere.path() + QStringLiteral("/gone.uld"), path, message));
    EXPECT_EQ(message, QStringLiteral("The update could not be completed because the update file could not be "
                                      "found.  Please contact customer care for assistance."));
}

namespace {

// A writer of the update layer and the name it writes in the data folder; run returns whether it
// reported success and the reason it gave otherwise.
struct DataWriter {
    const char* name;
    const char* fileName;
    // Takes the base fixture because the derived one is declared only further down. The reason is
    // filled in when the writer fails.
    std::function<bool(UpdateCheckTest&, QString&)> run;
};

void PrintTo(const DataWriter& writer, std::ostream* os) {
    *os << writer.name;
}

class UpdateCheckPlantedLink
    : public UpdateCheckTest,
      public ::testing::WithParamInterface<std::tuple<DataWriter, PlantedLink::Kind>> {
public:
    // Access for the writers' lambdas.
    using UpdateCheckTest::check;
    using UpdateCheckTest::runCheck;
    using UpdateCheckTest::serveList;
    using UpdateCheckTest::server;
};

const DataWriter updateWriters[] = {
    {"CopyToDataFolder", "5081_T_AB_1_30.bin.uld",
     [](UpdateCheckTest&, QString& reason) {
         // The source is valid and readable and lies outside the data folder, so a refusal can
         // only be due to the link at the destination.
         QTemporaryDir elsewhere;
         const QString source = elsewhere.path() + QStringLiteral("/5081_T_AB_1_30.bin.uld");
         writeFile(source, firmwareBytes);
         QString path;
         return TUpdateCheck::copyToDataFolder(source, path, reason);
     }},
    {"KeySetCopy", "keyset1.txt",
     [](UpdateCheckTest& t, QString& reason) {
         QTemporaryDir program;
         writeFile(program.path() + QStringLiteral("/keyset1.txt"), "keys");
         // The cast holds because run is called only from the UpdateCheckPlantedLink test, whose
         // fixture object is of that type; the derived class makes the protected members
         // reachable.
         auto& self = static_cast<UpdateCheckPlantedLink&>(t);
         self.check.programFolder = program.path() + QLatin1Char('/');
         return self.check.checkKeySetFile(&reason);
     }},
    {"Download", "5081_T_AB_1_30.bin.uld",
     [](UpdateCheckTest& t, QString& reason) {
         auto& self = static_cast<UpdateCheckPlantedLink&>(t);
         self.serveList("<html>5081_T_AB_1_30.bin.uld</html>");
         self.server.set("/updates/firmware/get/5081_T_AB_1_30.bin.uld", {200, firmwareBytes});
         self.runCheck(self.server.baseUrl());
         // A download has no return value of its own: the offer's error serves as the reason, and
         // an empty one counts as success.
         reason = self.check.serverOffer().error;
         return reason.isEmpty();
     }},
};

} // namespace

// copyToDataFolder (QSaveFile resolves links on purpose) wrote the firmware into the linked file; the
// key set copy and the download took the same road.
TEST_P(UpdateCheckPlantedLink, WriterRefusesALinkAtItsName) {
    const DataWriter& writer = std::get<0>(GetParam());
    PlantedLink planted(folder + QLatin1String(writer.fileName), std::get<1>(GetParam()));
    ASSERT_TRUE(planted.isPlanted());
    QString reason;
    // All three writers must refuse both kinds of link. A dangling one deserves its own run
    // because QFile::exists() is false for it, so a plain question whether the name is taken would
    // miss it.
    EXPECT_FALSE(writer.run(*this, reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_TRUE(planted.untouched());
}

// Combine runs each of the three writers with each of the two kinds of link, six tests in all.
INSTANTIATE_TEST_SUITE_P(Writers, UpdateCheckPlantedLink,
                         ::testing::Combine(::testing::ValuesIn(updateWriters),
                                            ::testing::Values(PlantedLink::ToFile, PlantedLink::Dangling)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == PlantedLink::ToFile ? "_LinkToAnotherFile"
                                                                                    : "_DanglingLink");
                         });

TEST(UpdateCheckLocal, KeySetMissingBesideTheProgramSaysSo) {
    ScopedDataHome home;
    QTemporaryDir program;
    TUpdateCheck check;
    check.programFolder = program.path() + QLatin1Char('/');
    QString reason;
    EXPECT_FALSE(check.checkKeySetFile(&reason));
    // The whole text is compared, as this reason must stay distinct from that of a copy that
    // failed, which the next test checks.
    EXPECT_EQ(reason,
              QStringLiteral("the key set file keyset1.txt is missing beside the program; reinstall it"));
}

#ifdef Q_OS_UNIX
// On a full disk the copy of the key set failed and the user was told the file was missing beside the
// program. The test mounts a tiny full tmpfs as the data folder in a mount namespace of its own and runs
// itself there (PADMIST_FULL_DISK_CHILD) to do the copy.
TEST(UpdateCheckLocal, KeySetCopyOnAFullDiskNamesTheCause) {
    // In the child this branch is the whole test. It makes no data folder of its own:
    // XDG_DATA_HOME from the parent already leads to the full file system, and the variable's
    // value is the program folder.
    if (qEnvironmentVariableIsSet("PADMIST_FULL_DISK_CHILD")) {
        TUpdateCheck check;
        check.programFolder = qEnvironmentVariable("PADMIST_FULL_DISK_CHILD");
        QString reason;
        EXPECT_FALSE(check.checkKeySetFile(&reason));
        // The parent looks for this line in the output. An exit code of 0 would also come from a
        // run in which the filter matched no test.
        std::printf("reason: %s\n", qPrintable(reason));
        EXPECT_TRUE(reason.startsWith(
            QStringLiteral("the key set file keyset1.txt could not be copied into the data folder ") +
            TUpdateCheck::dataFolder()))
            << reason.toStdString();
        EXPECT_TRUE(reason.endsWith(QStringLiteral(": No space left on device"))) << reason.toStdString();
        return;
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a full file system for the data folder needs root";
    ScopedDataHome home;
    QTemporaryDir program;
    // 3000 bytes would fit into the 4096 of the empty tmpfs, so it is the fill file and not the
    // size of the key set that makes the copy fail.
    writeFile(program.path() + QStringLiteral("/keyset1.txt"), QByteArray(3000, 'k'));
    const QString data = home.path() + QStringLiteral("/Harlune/Padmist");
    ASSERT_TRUE(QDir().mkpath(data));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Passed with the trailing slash because the child uses the value as programFolder without
    // changing it.
    env.insert(QStringLiteral("PADMIST_FULL_DISK_CHILD"), program.path() + QLatin1Char('/'));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // A one-page tmpfs filled by a file that takes all of it.
    const QString script =
        QStringLiteral("mount -t tmpfs -o size=4k,mode=0700 padmist-full \"$1\" || exit 77; "
                       "head -c 65536 /dev/zero > \"$1/fill\" 2>/dev/null; "
                       "exec \"$2\" --gtest_filter=UpdateCheckLocal.KeySetCopyOnAFullDiskNamesTheCause");
    // After the script, "sh" becomes $0, the data folder $1 and this test program $2. Private
    // propagation keeps the mount from reaching the parent's view. exec puts the test program in
    // the shell's place, so the exit code is the test's own, and 77 marks a mount that was
    // refused.
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                 QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), data,
                 QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    if (child.exitCode() == 77 || (child.error() == QProcess::FailedToStart))
        GTEST_SKIP() << "no mount namespace here: " << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("reason: the key set file keyset1.txt could not be copied")))
        << out.toStdString();
    // The parent sees the bare folder under the mount point, so the fill file must not be visible
    // here; if it were, the test would have changed the mounts of the running system.
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/fill")))
        << "the mount stayed in the child's namespace";
}
#endif
