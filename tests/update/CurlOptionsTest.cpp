// The update check against a libcurl that refuses one option (FakeCurl.cpp): without its protocol
// limits or certificate checks the check sends no request at all and says why in one debug line.

#include "Logger.h"
#include "TestFolder.h"
#include "TestHttpServer.h"
#include "UpdateCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include <curl/curl.h>

namespace {

QStringList logLinesWith(const QString& path, const QString& text) {
    QFile f(path);
    QStringList found;
    if (f.open(QIODevice::ReadOnly))
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n")))
            if (line.contains(text))
                found.append(line);
    return found;
}

// Runs one whole check; the data folder's files afterwards.
QStringList runCheck(TestHttpServer& server) {
    TUpdateCheck check;
    check.settings.connectTimeoutMs = 2000;
    check.settings.overallTimeoutMs = 3000;
    bool done = false;
    QObject::connect(&check, &TUpdateCheck::checkDone, [&] { done = true; });
    EXPECT_TRUE(check.startServerCheck(server.baseUrl()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(done);
    return QDir(TUpdateCheck::dataFolder()).entryList({QStringLiteral("*.uld")}, QDir::Files);
}

TEST(UpdateCheckCurlOptions, NoRequestWithoutTheSafetyOptions) {
    ScopedDataHome home;
    TLogger::open(QStringLiteral("Harlune\\Padmist"));
    TLogger::enable(LogTypes::LogTypeHTTPSessions, true);
    const QString log = TUpdateCheck::dataFolder() + QStringLiteral("diagnostic.log");
    TestHttpServer server;
    server.set("/updates/firmware/lst", {200, "5081_T_AB_2_0.bin.uld"});
    server.set("/updates/firmware/get/5081_T_AB_2_0.bin.uld", {200, QByteArray("usec") + QByteArray(100, 'x')});

    const std::pair<CURLoption, const char*> options[] = {
        {CURLOPT_PROTOCOLS_STR, "CURLOPT_PROTOCOLS_STR"},
        {CURLOPT_REDIR_PROTOCOLS_STR, "CURLOPT_REDIR_PROTOCOLS_STR"},
        {CURLOPT_SSL_VERIFYPEER, "CURLOPT_SSL_VERIFYPEER"},
        {CURLOPT_SSL_VERIFYHOST, "CURLOPT_SSL_VERIFYHOST"},
    };
    for (const auto& [option, name] : options) {
        qputenv("PADMIST_REFUSED_CURL_OPTION", QByteArray::number(static_cast<int>(option)));
        EXPECT_TRUE(runCheck(server).isEmpty()) << name;
        EXPECT_TRUE(server.requests().isEmpty()) << name;
        TLogger::close(); // writes what is queued
        const QStringList lines = logLinesWith(log, QStringLiteral("HTTP client refused ") + QLatin1String(name));
        EXPECT_EQ(lines.size(), 1) << name;
        EXPECT_TRUE(lines.value(0).contains(QStringLiteral("Exception Software Update: "))) << name;
        TLogger::open(QStringLiteral("Harlune\\Padmist"));
    }

    // The same libcurl with nothing refused downloads: the refusals above were what stopped it.
    qunsetenv("PADMIST_REFUSED_CURL_OPTION");
    EXPECT_EQ(runCheck(server), QStringList{QStringLiteral("5081_T_AB_2_0.bin.uld")});
    EXPECT_EQ(server.requests().size(), 3); // the list, the file and the sums the server may publish
    TLogger::close();
}

} // namespace
