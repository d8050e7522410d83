#pragma once
// The simulator's control channel: a FIFO that takes one command per line, so a shell can steer a
// running simulator with `echo unplug > FIFO`. Each line goes to a handler; its answer goes to the log.

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <functional>
#include <memory>

class ControlChannel : public QObject {
    Q_OBJECT
public:
    explicit ControlChannel(QObject* parent = nullptr);
    ~ControlChannel() override;

    // Creates the FIFO (accessible to the user only) unless a FIFO is already there, and starts
    // reading. Refuses to take over any other kind of file.
    bool open(const QString& path, QString* error = nullptr);
    void close();
    QString path() const { return fifoPath; }

signals:
    void commandReceived(const QString& line);

private:
    void onReadable();

    QString fifoPath;
    bool created = false;
    int readFd = -1;
    int keepOpenFd = -1; // our own writer, so the FIFO never reports end-of-file between writers
    QByteArray buffer;
    std::unique_ptr<QSocketNotifier> notifier;
};
