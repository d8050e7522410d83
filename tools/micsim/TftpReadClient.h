#pragma once
// The reading side of TFTP (RFC 1350) with option negotiation (RFC 2347), tsize (RFC 2349), blksize
// (RFC 2348) and windowsize (RFC 7440). Transport-free: it hands out packets to send and takes the
// packets received; the microphone's loader carries them over SLIP.

#include "TftpPackets.h"

#include <QObject>
#include <QTimer>

class TftpReadClient : public QObject {
    Q_OBJECT
public:
    struct Settings {
        int timeoutMs = 1000;          // retransmission time-out
        int retries = 5;               // retransmissions before giving up
        int blockSize = 0;             // blksize to ask for; 0 asks for none (512-byte blocks)
        int windowSize = 0;            // windowsize to ask for; 0 asks for none (one block per ack)
        qint64 maxSize = 16 << 20;     // refuse larger files, in bytes
        bool askTransferSize = true;   // send "tsize" "0"
    };

    explicit TftpReadClient(QObject* parent = nullptr);

    void setSettings(const Settings& s) { settings = s; }
    const Settings& currentSettings() const { return settings; }

    // Starts reading a file: sends the request built from the settings, or `request` as it stands when
    // given (the key set request must go out byte for byte as the call for help).
    void start(const QByteArray& fileName, const QByteArray& request = {});
    // Feeds one received packet (already unframed).
    void packetReceived(const QByteArray& packet);
    // Stops without a result and without sending anything.
    void abort();
    // Holds retransmissions while the line has no peer; resume() resends the last packet at once.
    void pause();
    void resume();

    bool isRunning() const { return state != State::Idle; }
    QByteArray currentFileName() const { return fileName; }
    qint64 announcedSize() const { return transferSize; }
    qint64 receivedSize() const { return received.size(); }
    // The bytes received so far in the running transfer.
    const QByteArray& receivedData() const { return received; }
    int negotiatedBlockSize() const { return blockSize; }
    int negotiatedWindowSize() const { return windowSize; }

signals:
    void sendPacket(const QByteArray& packet);
    // The file arrived whole (ok) or the transfer failed; `error` says why.
    void finished(bool ok, const QByteArray& data, const QString& error);
    // A block has arrived; a receiver may refuse the file from here by calling fail(). total is -1
    // when the server did not announce the size.
    void progress(qint64 received, qint64 total);

public slots:
    // Ends the transfer with an error packet to the peer and a failed result.
    void fail(quint16 code, const QString& text);

private:
    enum class State { Idle, Requesting, Receiving };

    void transmit(const QByteArray& packet);
    void onTimeout();
    bool acceptOptions(const Tftp::Options& options, QString& error);
    void handleData(const Tftp::Packet& p);
    void complete();
    void finish(bool ok, const QString& error);

    Settings settings;
    State state = State::Idle;
    QTimer timer;
    QByteArray fileName;
    QByteArray lastSent;
    QByteArray received;
    int retriesLeft = 0;
    int blockSize = 512;
    int windowSize = 1;
    qint64 transferSize = -1;
    quint16 expectedBlock = 1;
    int blocksInWindow = 0;
    bool paused = false;
};
