#pragma once
// Notifications on the desktop through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus). The server shows them; its answers (an action
// chosen, the notification closed) come back as signals of the bus, which this object filters for the
// notifications it sent. A desktop without the service simply gets none: sending fails, is logged once,
// and nothing else changes.

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class TDesktopNotifier : public QObject {
    Q_OBJECT
public:
    static const QString service;
    static const QString path;
    static const QString interface;
    // Who sends: the program's name as the desktop shows it, its icon, and its desktop entry (the file
    // name without ".desktop"), by which the desktop groups notifications and applies the user's
    // settings for the program.
    static const QString appName;
    static const QString appIcon;
    static const QString desktopEntry;

    struct TNotice {
        QString summary;
        QString body; // plain text; escaped here for a server that reads markup
        // The freedesktop category, e.g. "device" or "transfer.complete".
        QString category;
        // Identifier and label of each button; the server draws none when it cannot show actions.
        QVector<QPair<QString, QString>> actions;
        quint8 urgency = 1; // 0 low, 1 normal, 2 critical
        int expireMs = -1;  // the server's default
    };

    struct TSettings {
        int callTimeoutMs = 3000; // a server that does not answer within this is taken as absent
    };
    TSettings settings;

    // On the session bus, connected when the first notice goes out (a window start does not wait for it).
    explicit TDesktopNotifier(QObject* parent = nullptr);
    TDesktopNotifier(const QDBusConnection& bus, QObject* parent = nullptr);
    ~TDesktopNotifier() override;

    // The server's capabilities ("actions", "body-markup", ...); asked once, empty without a server.
    QStringList capabilities();
    bool canShowActions() { return capabilities().contains(QStringLiteral("actions")); }

    // Shows the notice; replaces the one with that id when not 0. The server's id, or 0 when it could
    // not be shown (lastError says why).
    uint notify(const TNotice& notice, uint replaces = 0);
    // Takes a notice of ours off the screen; the server then reports it closed.
    void close(uint id);
    QString lastError() const { return error; }

    // Markup-reading servers take &, < and > as markup.
    static QString escapedBody(const QString& text);

signals:
    // The user chose an action of one of our notices. The token, when the server gave one, lets the
    // window that is brought up take the focus (XDG activation).
    void actionInvoked(uint id, const QString& action, const QString& activationToken);
    // One of ours was closed: reason 1 expired, 2 dismissed, 3 closed by a call, 4 other.
    void closed(uint id, uint reason);

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onClosed(uint id, uint reason);
    void onActivationToken(uint id, const QString& token);

private:
    QDBusConnection& connection();

    std::optional<QDBusConnection> bus;
    bool subscribed = false;
    bool capabilitiesAsked = false;
    QStringList serverCapabilities;
    QString error;
    bool errorLogged = false;
    QHash<uint, bool> sent; // our notices still open
    QHash<uint, QString> tokens;
};
