#pragma once
// The start-up firmware check: the key set file in the data folder, the newest firmware file on disk,
// and the update web service asked on a worker thread for a newer one, which is downloaded. The main
// window owns one TUpdateCheck and shows what it finds; nothing here touches a widget.
//
// The web service has two GET paths under the base address: "updates/firmware/lst" (text naming the
// available files) and "updates/firmware/get/<file>" (the file's bytes).

#include "HL.Types.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

namespace LogTypes {
// Debug lines of the update check; registered by the main window, off by default.
inline const QString LogTypeHTTPSessions = QStringLiteral("LogTypeHTTPSessions");
} // namespace LogTypes

class TUpdateCheck : public QObject {
    Q_OBJECT

public:
    // Time limits of the server check, so that it ends within a minute whatever the server does.
    struct TSettings {
        int connectTimeoutMs = 10000; // per connection attempt
        int listTimeoutMs = 20000;    // whole list request
        int overallTimeoutMs = 55000; // list request and download together
        qint64 maxListBytes = 1 << 20;
        qint64 maxDownloadBytes = qint64(32) << 20;
        qint64 maxSumsBytes = 1 << 20;
        // From options.ini when the check is made. Plain HTTP to this computer itself is always allowed:
        // nothing on the network can read or change it.
        bool allowPlainHttp = false;
        bool allowRedirectToOtherHost = false;
    };

    explicit TUpdateCheck(QObject* parent = nullptr);
    // Aborts a running check and waits for its thread, which ends within about a second.
    ~TUpdateCheck() override;
    TUpdateCheck(const TUpdateCheck&) = delete;
    TUpdateCheck& operator=(const TUpdateCheck&) = delete;

    TSettings settings;
    // Folder of the shipped key set file; the executable's folder unless a test says otherwise.
    QString programFolder;

    // The data folder (per-user, "Harlune\Padmist"), ending in a path delimiter.
    static QString dataFolder();

    // True when the data folder holds "keyset1.txt" (a regular file of ours, not a link) or it could be
    // copied there. On failure the error line is written and reason, when given, says why in a sentence
    // for the user: missing beside the program, or not copied (a full disk, a refused folder); the caller
    // tells the user and ends the program.
    bool checkKeySetFile(QString* reason = nullptr);
    // Copies programFolder's "keyset1.txt" into folder (which ends in a delimiter), replacing a copy
    // that is there. Failures are logged and given in reason as checkKeySetFile does.
    bool copyKeySetFile(const QString& folder, QString* reason = nullptr);

    // Finds the highest valid firmware file of the data folder (isStoredFirmwareFile), raising
    // localFirmwareVersion and localFirmwareFileName, then deletes every other valid firmware file
    // there, but only while the chosen one is among them. Invalid files and files whose names match the
    // mask but are no firmware names are left alone. Errors end the scan silently.
    void scanLocalFirmware();

    // Starts the server check on a worker thread, once: false when one has run or runs. The end is
    // reported by checkDone on the thread that owns this object.
    bool startServerCheck(const QString& baseUrl);
    // Set from the start of the check until just before checkDone is emitted; any thread may read it.
    bool firmwareCheckInProgress() const { return inProgress.load(); }
    // Blocks until a started check's thread has ended (tests and benchmarks).
    void waitForServerCheck();

    // The connected microphone's firmware version, or nothing when none is connected. The main window
    // keeps this current; the worker compares the server's version with it before downloading.
    void setMicrophoneFirmware(std::optional<THLVersionNumber> version);

    // What the last server check found: the list's highest firmware name and version, or why the
    // service could not be asked. Read it once checkDone has been emitted.
    struct TServerOffer {
        bool reached = false;
        QString fileName;
        THLVersionNumber version;
        QString error;
    };
    TServerOffer serverOffer() const;

    // Scans only raise these; read them on the owning thread, never while the check runs.
    THLVersionNumber localFirmwareVersion;
    QString localFirmwareFileName;

    // A downloaded firmware file that matched the server's SHA256SUMS has the sum beside it, in
    // "<file>.sha256". True when that sum is the given SHA-256 (hex) of the file's content now.
    static bool matchesPublishedSum(const QString& firmwarePath, const QString& sha256Hex);

    // Copies fileName into the data folder under its own name, replacing a file there. outPath is the
    // copy's path; on failure outMessage is the user's message and the error line is written.
    static bool copyToDataFolder(const QString& fileName, QString& outPath, QString& outMessage);

    // "Checking for update...", "An update for the microphone is available." or
    // "No update is available.".
    static QString updateLabelText(bool checkInProgress, bool updateAvailable);

    // A name from the server's list is used only when it is one plain file name: no folder part, no
    // control characters, not starting with a dot, matching the data folder's mask "5081_*.bin.uld"
    // as a whole, and a firmware name.
    static bool isPlainFirmwareName(const QString& name);

    // The newest firmware named in the server's list: its version and its name as listed; 0.0.0.0 and
    // an empty name when the list names none. The name is for downloading only if isPlainFirmwareName.
    // When stop is given and becomes true, reading ends with an empty choice.
    struct TServerChoice {
        THLVersionNumber version;
        QString fileName;
    };
    static TServerChoice readServerList(const QByteArray& list, const std::atomic<bool>* stop = nullptr);

    // A copy of the service for a school's own web server: the newest plain firmware file of the list
    // is fetched with the check's rules (addresses, redirects, proven end, "usec", the server's
    // SHA256SUMS when it has one) and folder gets the service's layout: updates/firmware/lst naming
    // that file alone, updates/firmware/get/<file> and updates/firmware/SHA256SUMS. Every file takes
    // its name by a rename, in an order that keeps what is served consistent at every moment (the
    // older files stay listed in SHA256SUMS until the list no longer names them); running it again
    // without a newer file changes nothing.
    struct TMirrorResult {
        QString error; // empty on success
        QString fileName;
        THLVersionNumber version;
        QString sha256; // lower-case hex
        bool sumChecked = false; // the service's SHA256SUMS vouched for the file
        bool changed = false;    // a file of the mirror was written or removed
    };
    static TMirrorResult mirrorService(const QString& baseUrl, const QString& folder, const TSettings& settings);

signals:
    // The check has ended, whatever its outcome (the design's WM_UPDATE_CHECK_DONE).
    void checkDone();

private:
    void checkServerForUpdate(QString baseUrl, THLVersionNumber local);

    std::thread worker;
    std::atomic<bool> inProgress{false};
    std::atomic<bool> stopRequested{false};
    bool started = false;
    mutable std::mutex micLock;
    std::optional<THLVersionNumber> micFirmware;
    TServerOffer offer; // under micLock
};
