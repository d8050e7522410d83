#pragma once
// Helpers of the simulator's tests: a temporary bus, event-pumping waits, and a serial client that
// opens the simulator's pseudo-terminal the way the program does (QSerialPort, 9600 8N1, DTR raised).

#include "CommsMod.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>

#include <functional>

// Runs the event loop until pred() holds or timeoutMs pass; returns pred().
inline bool waitFor(const std::function<bool()>& pred, int timeoutMs = 5000) {
    if (pred())
        return true;
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (pred() || t.elapsed() > timeoutMs)
            loop.quit();
    });
    tick.start(2);
    loop.exec();
    return pred();
}

// Runs the event loop for ms milliseconds (only to show that something does NOT happen).
inline void pumpFor(int ms) {
    waitFor([] { return false; }, ms);
}

class SerialClient {
public:
    bool open(const QString& path) {
        port.setBaudRate(QSerialPort::Baud9600);
        port.setDataBits(QSerialPort::Data8);
        port.setParity(QSerialPort::NoParity);
        port.setStopBits(QSerialPort::OneStop);
        port.setFlowControl(QSerialPort::NoFlowControl);
        if (!openSerialPort(port, path, QIODevice::ReadWrite))
            return false;
        // A pseudo-terminal has no modem lines and refuses DTR; the port stays usable.
        if (!port.setDataTerminalReady(true))
            port.clearError();
        return true;
    }
    void close() { port.close(); }
    bool send(const QByteArray& bytes) {
        if (port.write(bytes) != bytes.size())
            return false;
        return waitFor([&] { return port.bytesToWrite() == 0; }, 2000);
    }
    // Collects received bytes until pred(received) holds or the time runs out; returns them all.
    QByteArray readUntil(const std::function<bool(const QByteArray&)>& pred, int timeoutMs = 3000) {
        waitFor(
            [&] {
                received += port.readAll();
                return pred(received);
            },
            timeoutMs);
        received += port.readAll();
        QByteArray out = received;
        received.clear();
        return out;
    }
    QByteArray readBytes(qsizetype n, int timeoutMs = 3000) {
        return readUntil([n](const QByteArray& b) { return b.size() >= n; }, timeoutMs);
    }
    QByteArray readFor(int ms) {
        return readUntil([](const QByteArray&) { return false; }, ms);
    }
    // Sends a command and returns the reply up to and including `lines` line ends.
    QByteArray ask(const QByteArray& command, int lines = 1, const QByteArray& lineEnd = "\r\n") {
        if (!send(command))
            return {};
        return readUntil([&](const QByteArray& b) { return b.count(lineEnd) >= lines; });
    }
    QSerialPort port;
    QByteArray received;
};
