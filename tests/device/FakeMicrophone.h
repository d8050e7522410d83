#pragma once
// A minimal stand-in for the microphone on the master side of a pseudo-terminal, driven by the Qt event
// loop of the thread that owns it: answers "summary\r" and can flood the line with noise from a thread
// of its own. Tests that need the full protocol use the simulator; this one keeps benchmarks and
// fault tests free of any behaviour but the one they measure.

#include "DeviceTestSupport.h"

#include <QSocketNotifier>

#include <atomic>
#include <random>
#include <thread>

class FakeMicrophone {
public:
    explicit FakeMicrophone(QByteArray summaryLine = "summary=Bench,HM1,1.2.3.4,1,2,3,90\r\n")
        : reply(std::move(summaryLine)), notifier(pty.masterFd, QSocketNotifier::Read) {
        QObject::connect(&notifier, &QSocketNotifier::activated, [this] { onReadable(); });
    }
    ~FakeMicrophone() { stopFlood(); }
    FakeMicrophone(const FakeMicrophone&) = delete;
    FakeMicrophone& operator=(const FakeMicrophone&) = delete;

    QString devicePath() const { return pty.slavePath; }
    int summariesAnswered() const { return answered; }

    // Random bytes at full speed until stopFlood; the writes block while the line is full.
    void startFlood() {
        flooding = true;
        floodThread = std::thread([this] {
            std::mt19937 rng(12345);
            char buf[4096];
            while (flooding.load()) {
                for (char& c : buf)
                    c = static_cast<char>(rng() & 0xFF);
                const ssize_t n = ::write(pty.masterFd, buf, sizeof buf);
                if (n <= 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                else
                    floodBytes += n;
            }
        });
    }
    void stopFlood() {
        flooding = false;
        if (floodThread.joinable())
            floodThread.join();
    }
    long long floodedBytes() const { return floodBytes.load(); }

private:
    void onReadable() {
        char buf[512];
        const ssize_t n = ::read(pty.masterFd, buf, sizeof buf);
        if (n <= 0)
            return;
        input.append(buf, n);
        qsizetype at;
        while ((at = input.indexOf('\r')) >= 0) {
            const QByteArray line = input.left(at);
            input.remove(0, at + 1);
            if (line == "summary" && !flooding.load()) {
                pty.write(reply);
                ++answered;
            }
        }
    }

    PtyPair pty;
    QByteArray reply;
    QByteArray input;
    QSocketNotifier notifier;
    int answered = 0;
    std::atomic<bool> flooding{false};
    std::atomic<long long> floodBytes{0};
    std::thread floodThread;
};
