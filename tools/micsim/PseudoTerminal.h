#pragma once
// The device side of a serial port: the master end of a pseudo-terminal whose slave end a program
// opens as its serial port. It tells when a program has the slave open (the "peer"), because a USB
// device's data only flows while the host has its port open.
// It can also serve an existing tty, such as a USB gadget's /dev/ttyGSn, whose other end is a real
// port on the USB host. Such a tty cannot tell whether the host has its port open: the peer counts as
// present from the open on, until the tty is hung up (the gadget was unplugged).

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <memory>

class PseudoTerminal : public QObject {
    Q_OBJECT
public:
    explicit PseudoTerminal(QObject* parent = nullptr);
    ~PseudoTerminal() override;

    bool open(QString* error = nullptr);
    // Opens `ttyPath` (raw, 9600 8N1 as the pseudo-terminal) instead of creating a pseudo-terminal.
    bool openExisting(const QString& ttyPath, QString* error = nullptr);
    // Closes the master: a program holding the slave sees the port vanish (hang-up).
    void close();
    bool isOpen() const { return fd >= 0; }
    QString slavePath() const { return path; }
    bool peerPresent() const { return peer; }
    // The program has closed the slave (reading notices it and reports peerDisconnected).
    bool hungUp() const;

    // Non-blocking: the number of bytes taken (0 when the line is full), -1 on error. Call it only
    // while a peer is present; readyWrite follows once a full line has room again.
    qsizetype write(const char* data, qsizetype size);
    // Stops or restarts reading, for pacing the incoming side.
    void setReadingEnabled(bool enabled);
    void requestWriteNotification();

    // How often the master is checked for a program opening the slave, in milliseconds.
    void setPeerPollInterval(int ms) { peerPoll.setInterval(ms); }

signals:
    void peerConnected();
    void peerDisconnected();
    void dataReceived(const QByteArray& data);
    void readyWrite();

private:
    void onReadable();
    void pollPeer();
    void setPeer(bool present);
    void flushSlaveInput();
    // Reads at most `max` bytes (all available when max < 0) and hands them out.
    void readAvailable(qsizetype max);
    bool setUp(QString* error);
    bool fail(const char* step, QString* error);

    int fd = -1;
    QString path;
    bool peer = false;
    bool existing = false; // serving a tty that was there before us, not a pseudo-terminal
    bool readingEnabled = true;
    std::unique_ptr<QSocketNotifier> readNotifier;
    std::unique_ptr<QSocketNotifier> writeNotifier;
    QTimer peerPoll;
    QTimer staleFlush;
};
