#pragma once
// One running program per user and graphical session. The first process holds a lock file and listens on
// a local socket, both named from the executable's file name, the user and the session; a later start
// connects, hands over its parameters and its activation token, and ends. Only the same user can reach
// the socket (LocalChannel).

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class TInstanceLock;
namespace LocalChannel {
class TServer;
}

class TOneInstance : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxParams = 10;
    static constexpr int MaxParamLength = 300;
    // What lets the first instance bring its window to the front on behalf of a later start: the
    // launcher's tokens of that start, empty when it had none.
    struct TActivation {
        QString xdgActivationToken; // XDG_ACTIVATION_TOKEN (Wayland)
        QString startupId;          // DESKTOP_STARTUP_ID (X11)
        // This process's own, from its environment.
        static TActivation fromEnvironment();
    };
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
    // The lock file the first instance holds for as long as it runs (Unix); empty where there is none.
    static QString lockFileName();
    // At most MaxParams parameters, each cut to MaxParamLength characters.
    static QStringList limitParams(const QStringList& params);

    // Hands params and activation to a running instance, or becomes the first one. Blocks at most a few
    // waits. Of several starts at the same moment exactly one becomes the first.
    TResult claim(const QStringList& params, const TActivation& activation = TActivation::fromEnvironment());
    bool isListening() const;

signals:
    // A later start handed over its parameters (already limited) and its activation tokens.
    void instanceStarted(const QStringList& params, const TOneInstance::TActivation& activation);

private:
    void onMessage(const QByteArray& message);

    TResult listenOrHandOver(const QString& name, const QByteArray& message);

    std::unique_ptr<TInstanceLock> lock;
    std::unique_ptr<LocalChannel::TServer> server;
    int waitMs = 10000;
};
