#include "UpdateCheck.h"

#include "DataFile.h"
#include "FirmwareFiles.h"
#include "Logger.h"
#include "Options.h"
#include "Utils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <unistd.h>
#endif

namespace {

const QString keySetFileName = QStringLiteral("keyset1.txt");
const char* const listPath = "updates/firmware/lst";
const char* const getPath = "updates/firmware/get/";
// Published beside the list by a server that wants its files checked: "<sha-256 in hex>  <file name>"
// lines, as sha256sum writes them.
const char* const sumsPath = "updates/firmware/SHA256SUMS";

void debugLog(const QString& text) { TLogger::debug(LogTypes::LogTypeHTTPSessions, text); }

void initCurlOnce() {
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

// Bytes the program sent, as ASCII without the white space and control characters around them.
QString sentText(const char* data, size_t size) {
    QByteArray bytes(data, static_cast<qsizetype>(size));
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && static_cast<unsigned char>(bytes[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(bytes[end - 1]) <= ' ')
        --end;
    return QString::fromLatin1(bytes.mid(begin, end - begin));
}

// This computer itself: plain HTTP there crosses no network.
bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("::1"))
        return true;
    // 127.0.0.0/8, written as four decimal numbers.
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts.first() != QLatin1String("127"))
        return false;
    return std::all_of(parts.begin(), parts.end(), [](const QString& part) {
        bool ok = false;
        const int value = part.toInt(&ok);
        return ok && value >= 0 && value <= 255 && !part.startsWith(QLatin1Char('+'));
    });
}

// Why the address may not be asked, or empty when it may. A secure address never leads to plain HTTP.
QString refusedAddress(const QUrl& url, const QString& startScheme, const TUpdateCheck::TSettings& settings) {
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return QStringLiteral("Unsupported server address: ") + url.toString();
    if (scheme == QLatin1String("http") && startScheme == QLatin1String("https"))
        return QStringLiteral("Refused a redirect from https:// to plain http://: ") + url.toString();
    if (scheme == QLatin1String("http") && !settings.allowPlainHttp && !isLoopbackHost(url.host()))
        return QStringLiteral(
                   "Plain HTTP is refused for %1: give an https:// address, or set allowPlainHttp=1 in "
                   "options.ini for a server that has no TLS")
            .arg(url.host());
    return {};
}

// One libcurl handle for both requests of a check (connection and cookies shared), logging through
// the debug callback the way a connection intercept would: connect, disconnect, every sent block.
class THttpSession {
public:
    THttpSession(const TUpdateCheck::TSettings& settings, const std::atomic<bool>& stop)
        : settings(settings), stop(stop), started(std::chrono::steady_clock::now()) {
        initCurlOnce();
        curl = curl_easy_init();
    }
    ~THttpSession() { disconnectHttp(); }
    THttpSession(const THttpSession&) = delete;
    THttpSession& operator=(const THttpSession&) = delete;

    // GETs url into sink, at most maxBytes of body and timeoutMs in all (bounded by what is left of
    // the overall limit). Returns an empty text on success, else the error's message. With provenEnd,
    // a body whose end the transport cannot prove (HTTP/1 without a length and without chunks, ended
    // by the connection closing) is refused: a connection cut half-way looks the same.
    // Redirects are followed here, not by libcurl, so that each is checked: to the same host only
    // (unless the options allow another), never from https:// down to http://. status gets the last
    // response's HTTP status when asked.
    template <typename Sink>
    QString get(const QString& url, int timeoutMs, qint64 maxBytes, Sink&& sink, bool provenEnd = false,
                long* status = nullptr) {
        if (!curl)
            return QStringLiteral("HTTP client could not be created");
        const QUrl start(url);
        const QString scheme = start.scheme().toLower();
        if (const QString refusal = refusedAddress(start, scheme, settings); !refusal.isEmpty())
            return refusal;
        const char* protocols = scheme == QLatin1String("https") ? "https" : "http,https";

        QUrl current = start;
        for (int redirects = 0;; ++redirects) {
            long code = 0;
            QString location;
            const QString error =
                getOnce(current, protocols, timeoutMs, maxBytes, sink, provenEnd, code, location);
            if (status)
                *status = code;
            if (!error.isEmpty() || code < 300 || code >= 400)
                return error;
            if (location.isEmpty())
                return QStringLiteral("The server redirected without saying where to");
            if (redirects >= 5)
                return QStringLiteral("Too many redirects");
            const QUrl next = current.resolved(QUrl(location));
            if (const QString refusal = refusedAddress(next, scheme, settings); !refusal.isEmpty())
                return refusal;
            if (next.host().compare(current.host(), Qt::CaseInsensitive) != 0 &&
                !settings.allowRedirectToOtherHost)
                return QStringLiteral(
                           "Refused a redirect to another host (%1); set allowRedirectToOtherHost=1 in "
                           "options.ini to follow it")
                    .arg(next.host());
            debugLog(QStringLiteral("HTTP redirected to: ") + next.toString());
            current = next;
        }
    }

    // One request, no redirect followed: code gets its HTTP status and location a redirect's target.
    template <typename Sink>
    QString getOnce(const QUrl& url, const char* protocols, int timeoutMs, qint64 maxBytes, Sink& sink,
                    bool provenEnd, long& code, QString& location) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - started)
                                 .count();
        const long left = static_cast<long>(settings.overallTimeoutMs - elapsed);
        if (left <= 0)
            return QStringLiteral("Operation timed out");
        const long timeout = std::min<long>(timeoutMs, left);

        const QByteArray urlBytes = url.toString(QUrl::FullyEncoded).toUtf8();
        struct TSinkState {
            Sink* sink;
            qint64 received = 0;
            qint64 maxBytes;
            bool tooLarge = false;
            bool sinkFailed = false;
            bool chunked = false;
            bool redirect = false; // a redirect's body is not the reply
        } state{&sink, 0, maxBytes};

        // Every option is set again below, so the handle is not reset between requests: with the
        // libcurl of Debian 12, a reset after the cookie engine was switched on leaks its file list.
        char errorBuffer[CURL_ERROR_SIZE] = {};
        // A request runs only with every option in place: without the protocol limits or the
        // certificate checks it must not run at all, and the others bound its time and size.
        QString refused;
        const auto set = [&](CURLoption option, const char* name, auto value) {
            if (!refused.isEmpty())
                return;
            const CURLcode rc = curl_easy_setopt(curl, option, value);
            if (rc != CURLE_OK)
                refused = QStringLiteral("HTTP client refused %1: %2")
                              .arg(QLatin1String(name), QString::fromLatin1(curl_easy_strerror(rc)));
        };
        set(CURLOPT_ERRORBUFFER, "CURLOPT_ERRORBUFFER", errorBuffer);
        set(CURLOPT_URL, "CURLOPT_URL", urlBytes.constData());
        set(CURLOPT_HTTPGET, "CURLOPT_HTTPGET", 1L);
        set(CURLOPT_PROTOCOLS_STR, "CURLOPT_PROTOCOLS_STR", protocols);
        set(CURLOPT_REDIR_PROTOCOLS_STR, "CURLOPT_REDIR_PROTOCOLS_STR", protocols);
        set(CURLOPT_FOLLOWLOCATION, "CURLOPT_FOLLOWLOCATION", 0L);
        set(CURLOPT_SSL_VERIFYPEER, "CURLOPT_SSL_VERIFYPEER", 1L);
        set(CURLOPT_SSL_VERIFYHOST, "CURLOPT_SSL_VERIFYHOST", 2L);
        set(CURLOPT_NOSIGNAL, "CURLOPT_NOSIGNAL", 1L);
        set(CURLOPT_CONNECTTIMEOUT_MS, "CURLOPT_CONNECTTIMEOUT_MS", static_cast<long>(settings.connectTimeoutMs));
        set(CURLOPT_TIMEOUT_MS, "CURLOPT_TIMEOUT_MS", timeout);
        set(CURLOPT_FAILONERROR, "CURLOPT_FAILONERROR", 1L);
        if (!cookiesOn) {
            set(CURLOPT_COOKIEFILE, "CURLOPT_COOKIEFILE", ""); // cookies on, kept in memory for the handle
            cookiesOn = refused.isEmpty();
        }
        set(CURLOPT_USERAGENT, "CURLOPT_USERAGENT", "Mozilla/3.0 (compatible; Indy Library)");
        set(CURLOPT_HTTPHEADER, "CURLOPT_HTTPHEADER", headers());
        set(CURLOPT_VERBOSE, "CURLOPT_VERBOSE", 1L); // feeds the debug callback; it writes nothing else
        set(CURLOPT_DEBUGFUNCTION, "CURLOPT_DEBUGFUNCTION", &THttpSession::debugCallback);
        set(CURLOPT_DEBUGDATA, "CURLOPT_DEBUGDATA", this);
        set(CURLOPT_CLOSESOCKETFUNCTION, "CURLOPT_CLOSESOCKETFUNCTION", &THttpSession::closeSocketCallback);
        set(CURLOPT_CLOSESOCKETDATA, "CURLOPT_CLOSESOCKETDATA", this);
        set(CURLOPT_NOPROGRESS, "CURLOPT_NOPROGRESS", 0L);
        set(CURLOPT_XFERINFOFUNCTION, "CURLOPT_XFERINFOFUNCTION", &THttpSession::progressCallback);
        set(CURLOPT_XFERINFODATA, "CURLOPT_XFERINFODATA", this);
        set(CURLOPT_HEADERDATA, "CURLOPT_HEADERDATA", &state);
        set(CURLOPT_HEADERFUNCTION, "CURLOPT_HEADERFUNCTION", +[](char* data, size_t, size_t size, void* user) -> size_t {
            // The last response's headers count: a redirect's come first.
            auto* s = static_cast<TSinkState*>(user);
            const QByteArray line = QByteArray(data, static_cast<qsizetype>(size)).trimmed().toLower();
            if (line.startsWith("http/")) {
                s->chunked = false;
                const QList<QByteArray> parts = line.split(' ');
                const int code = parts.size() > 1 ? parts.at(1).toInt() : 0;
                s->redirect = code >= 300 && code < 400;
            } else if (line.startsWith("transfer-encoding:") && line.contains("chunked"))
                s->chunked = true;
            return size;
        });
        set(CURLOPT_WRITEDATA, "CURLOPT_WRITEDATA", &state);
        set(CURLOPT_WRITEFUNCTION, "CURLOPT_WRITEFUNCTION",
                         +[](char* data, size_t, size_t size, void* user) -> size_t {
                             auto* s = static_cast<TSinkState*>(user);
                             if (s->redirect)
                                 return size;
                             s->received += static_cast<qint64>(size);
                             if (s->received > s->maxBytes) {
                                 s->tooLarge = true;
                                 return 0;
                             }
                             if (!(*s->sink)(data, size)) {
                                 s->sinkFailed = true;
                                 return 0;
                             }
                             return size;
                         });

        if (!refused.isEmpty()) {
            (void)curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
            return refused;
        }

        const CURLcode result = curl_easy_perform(curl);
        // The buffer lives on this stack frame only; clearing it cannot fail for a valid handle.
        (void)curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
        if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK)
            code = 0;
        if (result == CURLE_OK && code >= 300 && code < 400) {
            char* target = nullptr;
            if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &target) == CURLE_OK && target)
                location = QString::fromUtf8(target);
            return {};
        }
        if (result == CURLE_OK) {
            if (!provenEnd)
                return {};
            curl_off_t length = -1;
            long version = 0;
            if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
                length = -1;
            if (curl_easy_getinfo(curl, CURLINFO_HTTP_VERSION, &version) != CURLE_OK)
                version = 0;
            const bool http1 = version == CURL_HTTP_VERSION_1_0 || version == CURL_HTTP_VERSION_1_1;
            if (http1 && length < 0 && !state.chunked)
                return QStringLiteral("The server did not say how long the file is, so a download cut short "
                                      "could not be told from a whole one");
            return {};
        }
        if (state.tooLarge)
            return QStringLiteral("Reply larger than %1 bytes").arg(maxBytes);
        if (state.sinkFailed)
            return QStringLiteral("Could not write the received data");
        if (result == CURLE_ABORTED_BY_CALLBACK)
            return QStringLiteral("Cancelled");
        return errorBuffer[0] ? QString::fromLocal8Bit(errorBuffer).trimmed()
                              : QString::fromLatin1(curl_easy_strerror(result));
    }

    // Closes the connection if one is open; errors are of no interest here.
    void disconnectHttp() {
        if (curl) {
            curl_easy_cleanup(curl);
            curl = nullptr;
        }
        if (headerList) {
            curl_slist_free_all(headerList);
            headerList = nullptr;
        }
    }

private:
    curl_slist* headers() {
        if (!headerList)
            headerList = curl_slist_append(nullptr, "Accept: text/html, */*");
        return headerList;
    }

    static int debugCallback(CURL*, curl_infotype type, char* data, size_t size, void* user) {
        auto* self = static_cast<THttpSession*>(user);
        switch (type) {
        case CURLINFO_TEXT:
            if (size >= 12 && std::memcmp(data, "Connected to", 12) == 0) {
                ++self->openConnections;
                debugLog(QStringLiteral("HTTP Intercept: Connect"));
            }
            break;
        case CURLINFO_HEADER_OUT:
        case CURLINFO_DATA_OUT:
            debugLog(QStringLiteral("HTTP Intercept: Send: ") + sentText(data, size));
            break;
        default:
            break; // received data is not logged
        }
        return 0;
    }

    static int closeSocketCallback(void* user, curl_socket_t socket) {
        auto* self = static_cast<THttpSession*>(user);
        // Sockets that never connected (a refused attempt) close without a Disconnect line.
        if (self->openConnections > 0) {
            --self->openConnections;
            debugLog(QStringLiteral("HTTP Intercept: Disconnect"));
        }
#ifdef Q_OS_WIN
        return closesocket(socket);
#else
        return close(socket);
#endif
    }

    static int progressCallback(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<THttpSession*>(user)->stop.load() ? 1 : 0;
    }

    const TUpdateCheck::TSettings& settings;
    const std::atomic<bool>& stop;
    const std::chrono::steady_clock::time_point started;
    CURL* curl = nullptr;
    curl_slist* headerList = nullptr;
    bool cookiesOn = false;
    int openConnections = 0;
};

// Downloads fileName from the server into the data folder. The bytes go to a temporary file beside
// the target, which replaces the target only when the transfer completed and the file starts with
// "usec", so a cut or refused download never looks like the newest firmware. Returns why it failed;
// empty on success.
// The SHA-256 (lower-case hex) that a SHA256SUMS text gives for fileName; empty when it names none.
QByteArray publishedSum(const QByteArray& sums, const QString& fileName) {
    for (QByteArray line : sums.split('\n')) {
        line = line.trimmed();
        const qsizetype space = line.indexOf(' ');
        if (space != 64)
            continue;
        QByteArray name = line.mid(space).trimmed();
        if (name.startsWith('*')) // binary mode mark
            name.remove(0, 1);
        if (QString::fromUtf8(name) == fileName)
            return line.left(64).toLower();
    }
    return {};
}

QString downloadFirmware(THttpSession& http, const TUpdateCheck::TSettings& settings, const QString& baseUrl,
                      const QString& fileName) {
    const TDataFolder folder = TDataFolder::appData();
    const QString target = folder.filePath(fileName);
    debugLog(QStringLiteral("HTTP downloading to: ") + target);
    TAtomicFile file(folder, fileName);
    if (!file.open()) {
        debugLog(QStringLiteral("Exception during Download: ") + file.errorString());
        return file.errorString();
    }
    QByteArray head;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QString url =
        baseUrl + QLatin1String(getPath) + QString::fromLatin1(QUrl::toPercentEncoding(fileName));
    QString error = http.get(url, settings.overallTimeoutMs, settings.maxDownloadBytes, [&](const char* data, size_t size) {
        if (head.size() < 4)
            head.append(data, static_cast<qsizetype>(std::min<size_t>(size, 4 - static_cast<size_t>(head.size()))));
        hash.addData(QByteArrayView(data, static_cast<qsizetype>(size)));
        return file.device().write(data, static_cast<qint64>(size)) == static_cast<qint64>(size);
    }, true);
    if (error.isEmpty() && head != QByteArrayLiteral("usec"))
        error = QStringLiteral("The downloaded file is not a firmware file");
    QByteArray expected;
    if (error.isEmpty()) {
        // A server without SHA256SUMS (404) is taken at its word, as the service has always been.
        QByteArray sums;
        long status = 0;
        const QString sumsError = http.get(
            baseUrl + QLatin1String(sumsPath), settings.listTimeoutMs, settings.maxSumsBytes,
            [&](const char* data, size_t size) {
                sums.append(data, static_cast<qsizetype>(size));
                return true;
            },
            false, &status);
        if (sumsError.isEmpty()) {
            expected = publishedSum(sums, fileName);
            if (expected.isEmpty())
                error = QStringLiteral("The server's SHA256SUMS does not list ") + fileName;
            else if (expected != hash.result().toHex())
                error = QStringLiteral(
                    "The downloaded file does not match the SHA-256 that the server's SHA256SUMS "
                    "gives for it");
            else
                debugLog(QStringLiteral("HTTP Download matches SHA256SUMS"));
        } else if (status != 404) {
            error = QStringLiteral("The server's SHA256SUMS could not be read: ") + sumsError;
        }
    }
    if (error.isEmpty() && !file.commit())
        error = file.errorString();
    if (!error.isEmpty()) {
        file.cancel();
        debugLog(QStringLiteral("Exception during Download: ") + error);
        return error;
    }
    // The sum it was checked against stays beside it for the update history; an older one goes.
    const QString sumName = fileName + QStringLiteral(".sha256");
    folder.remove(sumName);
    if (!expected.isEmpty()) {
        if (QString sumError;
            !folder.writeFile(sumName, expected + "  " + fileName.toUtf8() + '\n', sumError))
            debugLog(QStringLiteral("Sum not kept beside the download: ") + sumError);
    }
    debugLog(QStringLiteral("HTTP Download complete"));
    return {};
}

// Replaces path by content in one rename unless it holds that already; false with the reason.
bool replaceFile(const QString& path, const QByteArray& content, bool& changed, QString& error) {
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.size() == content.size() && current.readAll() == content)
        return true;
    current.close();
    TAtomicFile file(path);
    // A web server serves the files to everyone.
    if (!file.open() ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                             QFileDevice::ReadOther) ||
        !file.write(content) || !file.commit()) {
        error = file.errorString();
        file.cancel();
        return false;
    }
    changed = true;
    return true;
}

QByteArray sumLine(const QByteArray& sha256Hex, const QString& fileName) {
    return sha256Hex + "  " + fileName.toUtf8() + '\n';
}

} // namespace

TUpdateCheck::TMirrorResult TUpdateCheck::mirrorService(const QString& baseUrl, const QString& folder,
                                                        const TSettings& settings) {
    TMirrorResult result;
    const std::atomic<bool> never{false};
    THttpSession http(settings, never);
    const auto fetch = [&](const QString& url, qint64 maxBytes, QByteArray& body, long* status = nullptr) {
        // A mirror serves what it got to every computer of the school: a cut answer must not pass.
        return http.get(url, settings.listTimeoutMs, maxBytes, [&](const char* data, size_t size) {
            body.append(data, static_cast<qsizetype>(size));
            return true;
        }, true, status);
    };

    QByteArray list;
    if (const QString error = fetch(baseUrl + QLatin1String(listPath), settings.maxListBytes, list); !error.isEmpty()) {
        result.error = QStringLiteral("The list could not be read: ") + error;
        return result;
    }
    const TServerChoice choice = readServerList(list);
    if (choice.fileName.isEmpty()) {
        result.error = QStringLiteral("The service's list names no firmware file");
        return result;
    }
    if (!isPlainFirmwareName(choice.fileName)) {
        result.error = QStringLiteral("Refused file name from the server: ") + choice.fileName;
        return result;
    }
    result.fileName = choice.fileName;
    result.version = choice.version;

    QByteArray image;
    const QString fileUrl = baseUrl + QLatin1String(getPath) +
                            QString::fromLatin1(QUrl::toPercentEncoding(choice.fileName));
    if (const QString error = fetch(fileUrl, settings.maxDownloadBytes, image); !error.isEmpty()) {
        result.error = QStringLiteral("Download of ") + choice.fileName + QStringLiteral(" failed: ") + error;
        return result;
    }
    if (!image.startsWith("usec")) {
        result.error = QStringLiteral("The downloaded file is not a firmware file");
        return result;
    }
    const QByteArray sha = QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex();
    result.sha256 = QString::fromLatin1(sha);
    QByteArray sums;
    long status = 0;
    const QString sumsError = fetch(baseUrl + QLatin1String(sumsPath), settings.maxSumsBytes, sums, &status);
    if (sumsError.isEmpty()) {
        const QByteArray expected = publishedSum(sums, choice.fileName);
        if (expected.isEmpty()) {
            result.error = QStringLiteral("The server's SHA256SUMS does not list ") + choice.fileName;
            return result;
        }
        if (expected != sha) {
            result.error = QStringLiteral(
                "The downloaded file does not match the SHA-256 that the server's SHA256SUMS gives for it");
            return result;
        }
        result.sumChecked = true;
    } else if (status != 404) {
        result.error = QStringLiteral("The server's SHA256SUMS could not be read: ") + sumsError;
        return result;
    }
    http.disconnectHttp();

    const QString base = QDir(folder).absolutePath() + QStringLiteral("/updates/firmware/");
    const QString getFolder = base + QStringLiteral("get/");
    if (!QDir().mkpath(getFolder)) {
        result.error = QStringLiteral("Cannot make the folder ") + getFolder;
        return result;
    }
    // The files served now besides the new one stay listed in SHA256SUMS until the list moves on, so a
    // computer that read the old list still gets a file its sum vouches for.
    QByteArray transition = sumLine(sha, choice.fileName);
    QStringList older;
    for (const QString& name : QDir(getFolder).entryList({firmwareFileMask}, QDir::Files)) {
        if (name == choice.fileName || !isFirmwareFileName(name))
            continue;
        older.append(name);
        transition += sumLine(QCryptographicHash::hash(
                                  [&] {
                                      QFile f(getFolder + name);
                                      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                                  }(),
                                  QCryptographicHash::Sha256)
                                  .toHex(),
                              name);
    }
    QString error;
    bool changed = false;
    const bool written = replaceFile(getFolder + choice.fileName, image, changed, error) &&
                         replaceFile(base + QStringLiteral("SHA256SUMS"), transition, changed, error) &&
                         replaceFile(base + QStringLiteral("lst"), choice.fileName.toUtf8() + '\n', changed, error) &&
                         replaceFile(base + QStringLiteral("SHA256SUMS"), sumLine(sha, choice.fileName), changed, error);
    if (!written) {
        result.error = QStringLiteral("The mirror could not be written: ") + error;
        result.changed = changed;
        return result;
    }
    for (const QString& name : older) {
        if (!QFile::remove(getFolder + name)) {
            result.error = QStringLiteral("The older file could not be removed: ") + getFolder + name;
            break;
        }
        changed = true;
    }
    result.changed = changed;
    return result;
}

bool TUpdateCheck::matchesPublishedSum(const QString& firmwarePath, const QString& sha256Hex) {
    QFile sum(firmwarePath + QStringLiteral(".sha256"));
    if (sha256Hex.isEmpty() || !sum.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = sum.read(4096);
    return publishedSum(line, QFileInfo(firmwarePath).fileName()) == sha256Hex.toLatin1().toLower();
}

TUpdateCheck::TUpdateCheck(QObject* parent) : QObject(parent), programFolder(getExecutableFolder()) {
    const TOptions options;
    settings.allowPlainHttp = options.allowPlainHttp;
    settings.allowRedirectToOtherHost = options.allowRedirectToOtherHost;
}

TUpdateCheck::~TUpdateCheck() {
    stopRequested = true;
    if (worker.joinable())
        worker.join();
}

QString TUpdateCheck::dataFolder() { return getAppDataPath(QStringLiteral("Harlune\\Padmist")); }

bool TUpdateCheck::checkKeySetFile(QString* reason) {
    const TDataFolder folder = TDataFolder::appData();
    bool exists = false;
    QString error;
    if (folder.checkRegular(keySetFileName, exists, error) && exists)
        return true;
    if (!error.isEmpty())
        TLogger::error(QStringLiteral("Keyset file in the data folder not used: ") + error);
    if (copyKeySetFile(folder.path(), reason))
        return true;
    TLogger::error(QStringLiteral("Could not copy keyset file to \"") + folder.path() + QLatin1Char('"'));
    return false;
}

bool TUpdateCheck::copyKeySetFile(const QString& folder, QString* reason) {
    try {
        const QString source = programFolder + keySetFileName;
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly)) {
            TLogger::error(QStringLiteral("Keyset file not found \"") + source +
                           QStringLiteral("\". Error: ") + file.errorString());
            if (reason)
                *reason = QStringLiteral("the key set file %1 is missing beside the program; reinstall it")
                              .arg(keySetFileName);
            return false;
        }
        const QByteArray content = file.readAll();
        // A full disk or a refused folder is not a missing key set: the user must hear the real cause.
        const TDataFolder target(folder);
        QString error;
        if (file.error() != QFileDevice::NoError) {
            error = source + QStringLiteral(": ") + file.errorString();
        } else if (!target.writeFile(keySetFileName, content, error)) {
            TLogger::error(QStringLiteral("Cannot copy keyset file to \"") + target.filePath(keySetFileName) +
                           QStringLiteral("\": ") + error);
        }
        if (error.isEmpty())
            return true;
        if (reason)
            *reason = QStringLiteral("the key set file %1 could not be copied into the data folder %2: %3")
                          .arg(keySetFileName, QDir::toNativeSeparators(target.path()), error);
        return false;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("Exception copyKeySetFile: ") + QString::fromLocal8Bit(e.what()));
        if (reason)
            *reason = QString::fromLocal8Bit(e.what());
        return false;
    }
}

void TUpdateCheck::scanLocalFirmware() {
    try {
        const QString folder = dataFolder();
        const QDir dir(folder);
        const QStringList names = dir.entryList(
            {firmwareFileMask}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDir::Unsorted);
        QStringList valid;
        for (const QString& name : names) {
            if (!isFirmwareFileName(name))
                continue;
            const QString path = folder + name;
            // A broken or foreign file must neither be chosen nor cost the good one its place.
            if (QString reason; !isStoredFirmwareFile(path, reason)) {
                TLogger::info(QStringLiteral("Firmware file skipped (") + reason + QStringLiteral("): ") +
                              path);
                continue;
            }
            valid.append(path);
            THLVersionNumber version;
            versionFromFileName(name, version);
            if (version.higherThan(localFirmwareVersion)) {
                localFirmwareVersion = version;
                localFirmwareFileName = path;
                debugLog(QStringLiteral("Highest local version: ") + name);
            }
        }
        // An earlier scan's choice that is no longer valid keeps nothing, so nothing is deleted for it.
        if (!valid.contains(localFirmwareFileName))
            return;
        for (const QString& path : valid) {
            if (path != localFirmwareFileName) {
                QFile::remove(path);
                QFile::remove(path + QStringLiteral(".sha256"));
            }
        }
    } catch (...) {
        // A failed scan leaves what it found so far.
    }
}

bool TUpdateCheck::startServerCheck(const QString& baseUrl) {
    if (started)
        return false;
    started = true;
    inProgress = true;
    worker = std::thread([this, baseUrl, local = localFirmwareVersion] { checkServerForUpdate(baseUrl, local); });
    return true;
}

void TUpdateCheck::waitForServerCheck() {
    if (worker.joinable())
        worker.join();
}

void TUpdateCheck::setMicrophoneFirmware(std::optional<THLVersionNumber> version) {
    const std::lock_guard guard(micLock);
    micFirmware = version;
}

bool TUpdateCheck::copyToDataFolder(const QString& fileName, QString& outPath, QString& outMessage) {
    outPath = dataFolder() + QFileInfo(fileName).fileName();
    if (!QFileInfo::exists(fileName)) {
        outMessage = QStringLiteral("The update could not be completed because the update file could not be found.  "
                                    "Please contact customer care for assistance.");
        return false;
    }
    // Copying a file onto itself would delete it first; a link at the name is no such case.
    if (!QFileInfo(outPath).isSymLink() &&
        QFileInfo(fileName).canonicalFilePath() == QFileInfo(outPath).canonicalFilePath())
        return true;
    // The copy is written beside the target and takes its name only when complete: a failed copy
    // leaves the earlier file as it was, and a link planted at the name is refused, not written through.
    QFile source(fileName);
    TAtomicFile target(TDataFolder::appData(), QFileInfo(fileName).fileName());
    QString error;
    if (!source.open(QIODevice::ReadOnly)) {
        error = source.errorString();
    } else if (!target.open()) {
        error = target.errorString();
    } else {
        char buffer[64 * 1024];
        for (;;) {
            const qint64 n = source.read(buffer, sizeof buffer);
            if (n < 0) {
                error = source.errorString();
                break;
            }
            if (n == 0)
                break;
            if (target.device().write(buffer, n) != n) {
                error = target.errorString();
                break;
            }
        }
        if (error.isEmpty() && !target.commit())
            error = target.errorString();
    }
    if (error.isEmpty())
        return true;
    target.cancel();
    TLogger::error(QStringLiteral("Could not copy \"") + fileName + QStringLiteral("\" to \"") + outPath +
                   QStringLiteral("\". Error: ") + error);
    outMessage = QStringLiteral(QT_TRANSLATE_NOOP(
        "Messages", "The update could not be completed.  Please contact customer care for assistance."));
    return false;
}

TUpdateCheck::TServerOffer TUpdateCheck::serverOffer() const {
    const std::lock_guard guard(micLock);
    return offer;
}

QString TUpdateCheck::updateLabelText(bool checkInProgress, bool updateAvailable) {
    if (checkInProgress)
        return QStringLiteral(QT_TRANSLATE_NOOP("Messages", "Checking for update..."));
    if (updateAvailable)
        return QStringLiteral(QT_TRANSLATE_NOOP("Messages", "An update for the microphone is available."));
    return QStringLiteral(QT_TRANSLATE_NOOP("Messages", "No update is available."));
}

bool TUpdateCheck::isPlainFirmwareName(const QString& name) {
    if (name.isEmpty() || name.size() > 255 || name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control || c == u'/' || c == u'\\' || c == u':')
            return false;
    }
    return matchesFirmwareFileMask(name) && isFirmwareFileName(name);
}

TUpdateCheck::TServerChoice TUpdateCheck::readServerList(const QByteArray& list,
                                                         const std::atomic<bool>* stop) {
    // One pass, as a list of any length comes from the network. The highest of the plain names wins: a
    // malformed name with a higher version must not hide them. The highest name of all is kept only
    // for the refusal to name it when the list has no plain one. Ties keep the earlier name.
    TServerChoice plain;
    TServerChoice any;
    for (const TFirmwareName& found : firmwareNamesIn(QString::fromLocal8Bit(list))) {
        if (stop && stop->load())
            return {};
        if (found.version.higherThan(any.version))
            any = {found.version, found.name};
        if (found.version.higherThan(plain.version) && isPlainFirmwareName(found.name))
            plain = {found.version, found.name};
    }
    return plain.fileName.isEmpty() ? any : plain;
}

void TUpdateCheck::checkServerForUpdate(QString baseUrl, THLVersionNumber local) {
    inProgress = true;
    {
        THttpSession http(settings, stopRequested);
        try {
            QByteArray list;
            const QString error = http.get(baseUrl + QLatin1String(listPath), settings.listTimeoutMs,
                                           settings.maxListBytes, [&](const char* data, size_t size) {
                                               list.append(data, static_cast<qsizetype>(size));
                                               return true;
                                           });
            if (!error.isEmpty())
                throw std::runtime_error(error.toStdString());

            const auto [found, fileName] = readServerList(list, &stopRequested);
            if (stopRequested)
                throw std::runtime_error("The check was stopped");
            {
                const std::lock_guard guard(micLock);
                offer.reached = true;
                offer.fileName = fileName;
                offer.version = found;
            }
            debugLog(QStringLiteral("Local version: ") + local.toString());
            debugLog(QStringLiteral("Server highest version: ") + found.toString());
            if (found.higherThan(local)) {
                std::optional<THLVersionNumber> mic;
                {
                    const std::lock_guard guard(micLock);
                    mic = micFirmware;
                }
                if (mic && mic->higherThan(found)) {
                    debugLog(QStringLiteral("Installed version higher than version available."));
                } else if (!isPlainFirmwareName(fileName)) {
                    // The name becomes a path in the data folder, so nothing but a plain firmware
                    // file name is taken from the server.
                    throw std::runtime_error("Refused file name from the server: " + fileName.toStdString());
                } else if (const QString failed = downloadFirmware(http, settings, baseUrl, fileName);
                           !failed.isEmpty()) {
                    throw std::runtime_error("Download of " + fileName.toStdString() + " failed: " + failed.toStdString());
                }
            }
        } catch (const std::exception& e) {
            debugLog(QStringLiteral("Exception Software Update: ") + QString::fromLocal8Bit(e.what()));
            const std::lock_guard guard(micLock);
            offer.error = QString::fromLocal8Bit(e.what());
        }
        http.disconnectHttp();
    }
    inProgress = false;
    QMetaObject::invokeMethod(this, &TUpdateCheck::checkDone, Qt::QueuedConnection);
}
