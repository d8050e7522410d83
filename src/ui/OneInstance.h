#pragma once
// One running program per user and graphical session. The first process listens on a local socket whose
// name comes from the executable's file name, the user and the session; a later start connects, hands
// over its parameters and ends. Only the same user can reach the socket (LocalChannel).

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace LocalChannel {
class TServer;
}

class TOneInstance : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxParams = 10;
    static constexpr int MaxParamLength = 300;
    enum class TResult {
        First,     // this process owns the name and listens
        HandedOver // another instance took the parameters: this process should end now
    };

    explicit TOneInstance(QObject* parent = nullptr);
    ~TOneInstance() override;

    // Longest single wait for the first instance, in milliseconds.
    int waitTimeout() const { return waitMs; }
    void setWaitTimeout(int milliseconds) { waitMs = milliseconds; }

    // The socket name (a full path when the user's runtime folder is known).
    static QString serverName();
    // At most MaxParams parameters, each cut to MaxParamLength characters.
    static QStringList limitParams(const QStringList& params);

    // Hands params to a running instance, or becomes the first one. Blocks at most a few waits.
    TResult claim(const QStringList& params);
    bool isListening() const;

signals:
    // A later start handed over its parameters (already limited).
    void instanceStarted(const QStringList& params);

private:
    void onMessage(const QByteArray& message);

    std::unique_ptr<LocalChannel::TServer> server;
    int waitMs = 10000;
};
