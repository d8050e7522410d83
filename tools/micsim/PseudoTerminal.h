#pragma once
// The device side of a serial port: the master end of a pseudo-terminal whose slave end a program
// opens as its serial port. It tells when a program has the slave open (the "peer"), because a USB
// device's data only flows while the host has its port open.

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

    int fd = -1;
    QString path;
    bool peer = false;
    bool readingEnabled = true;
    std::unique_ptr<QSocketNotifier> readNotifier;
    std::unique_ptr<QSocketNotifier> writeNotifier;
    QTimer peerPoll;
    QTimer staleFlush;
};
