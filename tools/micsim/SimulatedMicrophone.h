#pragma once
// A simulated microphone on the virtual USB bus. It owns the master end of a pseudo-terminal, publishes
// the slave end on the bus while it is "plugged in", answers the command protocol byte for byte, keeps
// its values in a state file, and runs its loader (TFTP over SLIP) after "uload <file>\r". Faults
// (silence, slow or split replies, noise, a flood, pacing, a microphone that needs an update) can be
// switched at start and at run time through execute(), the control channel's language.
//
// Everything runs on the thread that owns the object, driven by its event loop.

#include "GadgetPort.h"
#include "MicState.h"
#include "PseudoTerminal.h"
#include "ReplayScript.h"
#include "Slip.h"
#include "TftpReadClient.h"
#include "VirtualBus.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>

class SimulatedMicrophone : public QObject {
    Q_OBJECT
public:
    // When the microphone comes back after "uload": after loaderDelayMs, never by itself (a later
    // plug brings back a microphone that needs an update), or only when plugged by hand.
    enum class LoaderReturn { AfterDelay, Never, Manual };
    // What a whole, good image does: the new firmware runs, the old one starts again (the image did not
    // take), or the microphone restarts still needing an update.
    enum class FlashResult { Takes, KeepsOldFirmware, StillNeedsUpdate };
    enum class Mode { Normal, NeedsUpdate, Loader };

    struct Faults {
        bool silent = false;        // reads and ignores every command
        int delayMs = 0;            // every reply goes out this much later
        QList<int> chunkSizes;      // replies split into chunks of these sizes; the last size repeats
        int chunkGapMs = 0;         // pause between chunks
        bool noise = false;         // replies replaced by random bytes of the same length
        bool flood = false;         // random bytes sent at full speed while a program has the port open
        int paceBytesPerSecond = 0; // line rate in both directions; 0 = unlimited
    };

    struct Config {
        QString busFolder;
        // Set: serve this existing tty (a USB gadget's /dev/ttyGSn) instead of a pseudo-terminal on the
        // bus; plugging binds the configfs gadget in gadgetFolder to the controller udcName (empty: the
        // first one), unplugging unbinds it. The host's kernel gives the port its number then.
        QString ttyPath;
        QString gadgetFolder;
        QString udcName;
        QString stateFile;              // empty: "<bus>/.micsim-<serial>.state"
        int port = 0;                   // wanted COM number; 0 = the lowest free one
        bool strictPort = false;        // fail instead of taking another number
        QString interfaceSuffix;        // e.g. "MI_00": published as a composite device's interface
        QString displayName = QStringLiteral("Harlune Microphone ({port})");
        MicFactoryDefaults defaults;    // a new microphone's values, and what SetDefaults restores
        MicValues initial;              // serial, firmware, battery, identity of a new microphone
        // Values given explicitly; they replace what the state file holds.
        std::optional<QString> name, serialNumber, firmwareVersion, vendorId, productId;
        std::optional<int> channel1, channel2, talkRange, battery;
        std::optional<bool> needsUpdate;
        QByteArray lineEnd = QByteArrayLiteral("\r\n");
        int loaderDelayMs = 2000;
        LoaderReturn loaderReturn = LoaderReturn::AfterDelay;
        int flashDelayMs = 200;         // after the last block, before the reboot's unplug
        int rebootDelayMs = 1000;       // unplugged time of the reboot into normal mode
        bool resetOnFlash = false;      // a new firmware starts with the factory settings
        FlashResult flashResult = FlashResult::Takes;
        // Set: it starts as its loader, asking for this file, as one left by an update that was
        // interrupted before the transfer began (it was told that file last).
        QString startInLoaderFor;
        TftpReadClient::Settings tftp;  // time-out, retries, blksize, windowsize of the loader
        QString baseFirmwareVersion = QStringLiteral("1.0"); // for images whose name carries none
        int callForHelpRepeatMs = 1000; // a microphone that needs an update repeats its request ...
        int callForHelpRepeats = 5;     // ... this often after each command, as a TFTP client retries
        int peerPollMs = 10;
        bool startPlugged = true;
        Faults faults;
        // Set: the microphone of a recorded log answers instead of the simulated one (ReplayScript.h),
        // its delays divided by replaySpeed.
        std::shared_ptr<ReplayScript> replay;
        double replaySpeed = 1.0;
    };

    explicit SimulatedMicrophone(Config config, QObject* parent = nullptr);
    ~SimulatedMicrophone() override;

    // Loads the state (creating it when new), applies the explicit values and plugs in unless told not.
    bool start(QString* error = nullptr);

    bool plug(QString* error = nullptr);
    bool servesTty() const { return !config.ttyPath.isEmpty(); }
    void unplug();
    void replugAfter(int ms);

    // Runs one control command (see controlHelp()); false with a message when it is not understood.
    bool execute(const QString& command, QString* error = nullptr);
    static QString controlHelp();

    void setFaults(const Faults& f);
    const Faults& faults() const { return config.faults; }
    void setBattery(int percent);
    void setNeedsUpdate(bool needsUpdate);
    void setLoaderReturn(LoaderReturn how, int delayMs);

    const MicValues& values() const { return state; }
    Mode mode() const { return currentMode; }
    bool isPlugged() const { return pty.isOpen(); }
    bool peerPresent() const { return pty.peerPresent(); }
    int portNumber() const { return bus.portNumber(); }
    QString devicePath() const { return pty.slavePath(); }
    QString busFilePath() const { return bus.deviceFilePath(); }
    QString stateFilePath() const { return statePath; }
    const Config& configuration() const { return config; }

    // The version a firmware image's file name carries ("5081_T_AB_1_23.bin.uld" gives "1.23").
    static std::optional<QString> versionFromFileName(const QString& fileName);
    // The summary reply's value: the seven fields, text fields quoted when the reader needs it.
    static QString summaryFields(const MicValues& v);

signals:
    void plugged(int portNumber, const QString& devicePath);
    void unplugged();
    void commandReceived(const QByteArray& line);
    // Every byte as it arrives from the program, before any command is made of it.
    void bytesReceived(const QByteArray& bytes);
    void loaderStarted(const QString& fileName);
    void loaderFinished(bool ok, const QString& detail);
    void valuesChanged();
    void quitRequested();
    // A line for the simulator's own log.
    void message(const QString& text);

private:
    struct Segment {
        QByteArray data;
        qint64 notBeforeNs = 0; // monotonic time before which nothing of it goes out
        int gapMs = -1;         // >= 0: the segment waits this long after the previous one went out
    };

    void onData(const QByteArray& bytes);
    bool plugGadget(QString* error);
    void processInput(const QByteArray& bytes);
    void handleLine(const QByteArray& line);
    void handleCommand(const QByteArray& line);
    void replayCommand(const QByteArray& line);
    void reply(const QByteArray& text);
    void queueOutput(const QByteArray& bytes, bool applyFaults);
    void pump();
    void drainInbox();
    void onPeerConnected();
    void onPeerDisconnected();
    void saveState();
    void sendCallForHelp();
    void startLoader(const QString& fileName);
    void plugLoader();
    void onTftpPacket(const QByteArray& packet);
    void onTftpFinished(bool ok, const QByteArray& data, const QString& error);
    void onTftpProgress(qint64 received, qint64 total);
    void loaderFailed(const QString& why);
    void log(const QString& text) { emit message(text); }
    qint64 nowNs() const { return clock.nsecsElapsed(); }

    Config config;
    MicValues state;
    QString statePath;
    Mode currentMode = Mode::Normal;
    PseudoTerminal pty;
    VirtualBusPort bus;
    GadgetPort gadget;
    int lastPort = 0;
    bool started = false;

    QByteArray lineBuffer;
    QByteArray inbox;                 // received, not yet processed (pacing)
    std::deque<Segment> outbox;
    QElapsedTimer clock;
    double outClockNs = 0;            // pacing: when the next outgoing byte may leave
    double inClockNs = 0;
    QTimer pumpTimer;
    QTimer inboxTimer;
    QTimer replugTimer;
    QTimer callForHelpTimer;
    int callForHelpLeft = 0;
    bool writeBlocked = false;

    // Loader
    enum class LoaderPhase { None, KeySet, Image };
    LoaderPhase loaderPhase = LoaderPhase::None;
    QString loaderFile;
    bool loaderPendingManualPlug = false;
    bool imageChecked = false;
    Slip::Decoder slip;
    TftpReadClient tftp;
};
