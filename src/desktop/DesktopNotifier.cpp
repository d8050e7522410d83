/*
 * Sends notices by blocking D-Bus calls and sorts the signals that come back. notify() opens the
 * bus if need be, subscribes, asks for the capabilities and shapes the notice to them; the id in
 * the reply goes into sent. close() and the signal handlers check that table, so ids of other
 * programs have no effect here. An entry leaves it when the server reports the notice closed, and
 * its activation token goes with it.
 */
#include "DesktopNotifier.h"

#include "Logger.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

const QString TDesktopNotifier::service = QStringLiteral("org.freedesktop.Notifications");
const QString TDesktopNotifier::path = QStringLiteral("/org/freedesktop/Notifications");
const QString TDesktopNotifier::interface = QStringLiteral("org.freedesktop.Notifications");
const QString TDesktopNotifier::appName = QStringLiteral("Harlune Microphone Configuration");
const QString TDesktopNotifier::appIcon = QStringLiteral("padmist");
const QString TDesktopNotifier::desktopEntry = QStringLiteral("com.harlune.padmist");

TDesktopNotifier::TDesktopNotifier(QObject* parent) : QObject(parent) {}

TDesktopNotifier::TDesktopNotifier(const QDBusConnection& connection, QObject* parent)
    : QObject(parent), bus(connection) {}

QDBusConnection& TDesktopNotifier::connection() {
    // A connection given to the constructor is used as it is; otherwise the session bus is opened
    // at first use. Go through here and not straight to bus, which may still be empty.
    if (!bus)
        bus = QDBusConnection::sessionBus();
    return *bus;
}

TDesktopNotifier::~TDesktopNotifier() = default;

QStringList TDesktopNotifier::capabilities() {
    if (capabilitiesAsked)
        return serverCapabilities;
    // Set before the call, so a server that fails to answer costs one time-out here, not one per
    // notice. The list then stays empty, and notices go out without buttons and with their body
    // unescaped.
    capabilitiesAsked = true;
    const QDBusMessage reply = connection().call(
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetCapabilities")),
        QDBus::Block, settings.callTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        serverCapabilities = reply.arguments().constFirst().toStringList();
    return serverCapabilities;
}

QString TDesktopNotifier::escapedBody(const QString& text) {
    QString out;
    out.reserve(text.size());
    // One pass over the input, so the & of an inserted entity is not escaped again: "a & b"
    // becomes "a &amp; b" and stays so.
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

uint TDesktopNotifier::notify(const TNotice& notice, uint replaces) {
    if (!connection().isConnected()) {
        error = QStringLiteral("no session bus");
    } else {
        if (!subscribed) {
            // Before the first notice, so that no answer to it can come before we listen.
            subscribed = true;
            connection().connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                                 SLOT(onActionInvoked(uint, QString)));
            connection().connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                                 SLOT(onClosed(uint, uint)));
            connection().connect(service, path, interface, QStringLiteral("ActivationToken"), this,
                                 SLOT(onActivationToken(uint, QString)));
        }
        const QStringList caps = capabilities();
        QStringList actions;
        if (caps.contains(QStringLiteral("actions"))) {
            // The list is flat, identifier then label, so two buttons make four strings; the
            // server pairs them by position.
            for (const auto& [key, label] : notice.actions)
                actions << key << label;
        }
        QVariantMap hints;
        hints.insert(QStringLiteral("desktop-entry"), desktopEntry);
        // The specification wants a byte here; a plain int would travel as another D-Bus type.
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(notice.urgency)));
        if (!notice.category.isEmpty())
            hints.insert(QStringLiteral("category"), notice.category);
        QDBusMessage call =
            QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
        // The service reads these by position and D-Bus type: replaces has to stay unsigned and
        // expireMs signed.
        call << appName << replaces << appIcon << notice.summary
             << (caps.contains(QStringLiteral("body-markup")) ? escapedBody(notice.body) : notice.body)
             << actions << hints << notice.expireMs;
        const QDBusMessage reply = connection().call(call, QDBus::Block, settings.callTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            const uint id = reply.arguments().constFirst().toUInt();
            // 0 is this method's own sign of failure, so it cannot pass as an id.
            if (id != 0) {
                error.clear();
                sent.insert(id, true);
                return id;
            }
            error = QStringLiteral("the notification service gave no id");
        } else {
            error = reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
        }
    }
    // Once: a desktop without the service would otherwise fill the log.
    if (!errorLogged) {
        errorLogged = true;
        TLogger::info(QStringLiteral("Desktop notification not shown: ") + error);
    }
    return 0;
}

void TDesktopNotifier::close(uint id) {
    if (!sent.contains(id))
        return;
    // The id stays in sent until the server's signal reaches onClosed(), so closed() is emitted
    // for this way of closing too.
    connection().call(
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("CloseNotification")) << id,
        QDBus::Block, settings.callTimeoutMs);
}

void TDesktopNotifier::onActivationToken(uint id, const QString& token) {
    if (sent.contains(id))
        tokens.insert(id, token);
}

void TDesktopNotifier::onActionInvoked(uint id, const QString& action) {
    // The signal goes to every client of the bus on some servers: other programs' ids are not ours.
    if (!sent.contains(id))
        return;
    // The token is empty unless onActivationToken() stored one before this signal came.
    emit actionInvoked(id, action, tokens.value(id));
}

void TDesktopNotifier::onClosed(uint id, uint reason) {
    // The removal is also the test: an unknown id, or a second report of the same one, ends here.
    if (!sent.remove(id))
        return;
    tokens.remove(id);
    emit closed(id, reason);
}
