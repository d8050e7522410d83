#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 (a free port chosen by the system) for the update check's
// tests and benchmarks. Each path has a canned reply that can also misbehave: cut the body short,
// never answer, or wait until the test opens the gate. One connection at a time, closed after each reply.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class TestHttpServer {
public:
    struct Reply {
        Reply() = default;
        Reply(int status, QByteArray body, QByteArray extraHeaders = {}, qsizetype cutAfter = -1,
              bool neverAnswer = false, bool waitForGate = false, bool noLength = false)
            : status(status), body(std::move(body)), extraHeaders(std::move(extraHeaders)), cutAfter(cutAfter),
              neverAnswer(neverAnswer), waitForGate(waitForGate), noLength(noLength) {}
        int status = 200;
        QByteArray body;
        QByteArray extraHeaders;   // whole lines, each ending in "\r\n"
        qsizetype cutAfter = -1;   // send only this many body bytes, then close (Content-Length stays)
        bool neverAnswer = false;  // read the request, then hold the connection silently
        bool waitForGate = false;  // answer only once openGate() was called
        bool noLength = false;     // no Content-Length: the body ends when the connection closes
    };

    TestHttpServer() {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener, 8);
        socklen_t len = sizeof addr;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        thread = std::thread([this] { run(); });
    }
    ~TestHttpServer() {
        stopping = true;
        if (thread.joinable())
            thread.join();
        ::close(listener);
    }
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    void set(const std::string& path, Reply reply) {
        const std::lock_guard guard(lock);
        replies[path] = std::move(reply);
    }
    void openGate() { gateOpen = true; }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port); }
    // Request lines and headers received so far, one entry per request.
    QStringList requests() const {
        const std::lock_guard guard(lock);
        return received;
    }
    int requestCount(const QString& pathPart) const {
        int n = 0;
        for (const QString& r : requests())
            n += r.section(QLatin1Char('\n'), 0, 0).contains(pathPart) ? 1 : 0;
        return n;
    }

private:
    // Waits for fd to become readable while the server is not stopping.
    bool waitReadable(int fd) {
        while (!stopping) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0)
                return true;
        }
        return false;
    }

    void run() {
        while (waitReadable(listener)) {
            const int fd = ::accept(listener, nullptr, nullptr);
            if (fd < 0)
                continue;
            serve(fd);
            ::close(fd);
        }
    }

    void serve(int fd) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            if (!waitReadable(fd))
                return;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return;
            request.append(buffer, static_cast<size_t>(n));
        }
        const std::string path = request.substr(request.find(' ') + 1,
                                                request.find(' ', request.find(' ') + 1) - request.find(' ') - 1);
        Reply reply;
        bool known = false;
        {
            const std::lock_guard guard(lock);
            received.append(QString::fromLatin1(request.c_str()));
            if (const auto it = replies.find(path); it != replies.end()) {
                reply = it->second;
                known = true;
            }
        }
        if (!known)
            reply.status = 404;
        while (reply.waitForGate && !gateOpen && !stopping)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (reply.neverAnswer) {
            while (!stopping) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 20) > 0 && ::read(fd, buffer, sizeof buffer) <= 0)
                    return; // the client gave up
            }
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n" +
                         (reply.noLength ? QByteArray() : "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n") +
                         "Connection: close\r\n" + reply.extraHeaders + "\r\n";
        out += reply.cutAfter >= 0 ? reply.body.left(reply.cutAfter) : reply.body;
        qsizetype sent = 0;
        while (sent < out.size()) {
            const ssize_t n = ::send(fd, out.constData() + sent, static_cast<size_t>(out.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += n;
        }
    }

    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<bool> gateOpen{false};
    mutable std::mutex lock;
    std::map<std::string, Reply> replies;
    QStringList received;
    std::thread thread;
};
