#pragma once
// The microphone's side of a firmware update, for tests of the update job and the update dialog: a
// pseudo-terminal published on the virtual bus as a COM port (the flashing library finds its device
// there, as the program does) and, once "uload" has been sent, a loader on the other end: gone from
// USB, back after a moment, then fetching by TFTP over SLIP what the test's behaviour asks for.

#include "SlipTftpClient.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace testing_support {

// A firmware image of that size: the "usec" mark, then bytes that differ from block to block.
inline QByteArray testImage(int size) {
    QByteArray data("usec");
    for (int i = 4; i < size; ++i)
        data.append(static_cast<char>((i * 7 + i / 511) & 0xFF));
    return data;
}

class LoaderOnPty {
public:
    // Publishes the pseudo-terminal as COM<port> in the test program's bus folder (PADMIST_VIRTUAL_BUS).
    // One folder for the whole program: the program's port source is made once, from the first folder
    // named, so a folder per test would leave every later test with the first one's, gone by then.
    explicit LoaderOnPty(int port = 7) {
        static QTemporaryDir bus;
        if (pty.slaveName.empty() || !bus.isValid())
            return;
        // Only the library keeps the microphone's end open, so the loader can tell when it is there.
        ::close(pty.slave);
        pty.slave = -1;
        qputenv("PADMIST_VIRTUAL_BUS", bus.path().toUtf8());
        devicePath = bus.path() + QStringLiteral("/COM%1.dev").arg(port);
        QFile dev(devicePath);
        if (!dev.open(QIODevice::WriteOnly))
            return;
        const QByteArray com = "COM" + QByteArray::number(port);
        published = dev.write("PNPDeviceID=USB\\VID_23DC&PID_5081\\HM1\nName=Microphone (" + com +
                              ")\nDeviceID=" + com +
                              "\nDevicePath=" + QByteArray::fromStdString(pty.slaveName) + "\n") > 0;
    }
    ~LoaderOnPty() {
        join();
        if (!devicePath.isEmpty())
            QFile::remove(devicePath);
        qunsetenv("PADMIST_VIRTUAL_BUS");
    }
    LoaderOnPty(const LoaderOnPty&) = delete;
    LoaderOnPty& operator=(const LoaderOnPty&) = delete;

    bool ready() const { return published; }

    // The load command has gone out: the microphone leaves USB, comes back after backAfter (unless it
    // never reappears), and runs the behaviour once the flashing session holds the port.
    void start() {
        join();
        mics = 0;
        thread = std::thread([this] {
            std::this_thread::sleep_for(backAfter);
            if (!reappears)
                return;
            mics = 1;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            for (;;) {
                pollfd p{pty.master, POLLIN, 0};
                poll(&p, 1, 10);
                if (!(p.revents & POLLHUP))
                    break;
                if (std::chrono::steady_clock::now() > deadline)
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            SlipTftpClient client(pty.master);
            if (behaviour)
                behaviour(client);
        });
    }
    // The library reports success on the last acknowledgement, which the loader may not have returned
    // from yet: what it received is read only after this.
    void join() {
        if (thread.joinable())
            thread.join();
    }

    std::atomic<int> mics{1}; // microphones on USB as the update sees them
    std::atomic<bool> reappears{true};
    std::chrono::milliseconds backAfter{200};
    std::function<void(SlipTftpClient&)> behaviour;

private:
    PtyPair pty;
    QString devicePath;
    std::thread thread;
    bool published = false;
};

} // namespace testing_support
