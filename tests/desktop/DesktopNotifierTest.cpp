// Notifications and the network's cost against a real dbus-daemon with python3-dbusmock's stand-ins for
// the notification service and NetworkManager.
#include "DesktopNotifier.h"
#include "MockBus.h"
#include "NetworkCost.h"
#include "UpdateNotices.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString notifyService = QStringLiteral("org.freedesktop.Notifications");
const QString notifyPath = QStringLiteral("/org/freedesktop/Notifications");

class DesktopNotifierTest : public ::testing::Test {
protected:
    // The notification service with the capabilities given (its template's own when empty).
    void startServer(const QString& capabilities) {
        const QString problem = bus.start();
        if (!problem.isEmpty())
            GTEST_SKIP() << problem.toStdString();
        // The template takes its parameters as a JSON object with the capabilities in one string,
        // separated by spaces: body actions becomes {"capabilities": "body actions"}.
        const QString parameters = capabilities.isEmpty()
                                       ? QString()
                                       : QStringLiteral("{\"capabilities\": \"%1\"}").arg(capabilities);
        const QString failed =
            bus.startTemplate(QStringLiteral("notification_daemon"), notifyService, parameters);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        notifier = std::make_unique<TDesktopNotifier>(bus.connection());
    }

    // The arguments of the server's Notify calls.
    std::vector<QVariantList> notifyCalls() {
        std::vector<QVariantList> out;
        for (const auto& call : bus.calls(notifyService, notifyPath))
            if (call.method == QLatin1String("Notify"))
                out.push_back(call.args);
        return out;
    }

    void emitSignal(const QString& name, const QString& signature, const QVariantList& args) {
        // The signal's arguments travel as one list, wrapped in a single variant, and the
        // signature gives their D-Bus types: us is an unsigned number and a string, uu two
        // unsigned numbers.
        const QDBusMessage reply = bus.mockCall(notifyService, notifyPath, QStringLiteral("EmitSignal"),
                                                {QString(), name, signature, QVariant::fromValue(args)});
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }

    static QVariantMap hintsOf(const QVariant& value) {
        // A map nested in another argument can arrive still marshalled, as a QDBusArgument, and
        // has to be cast out; toMap() serves where it is a map already.
        if (value.canConvert<QDBusArgument>())
            return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
        return value.toMap();
    }

    // Declared before the notifier and so destroyed after it: the notifier does not outlive the
    // bus whose connection it was given.
    TMockBus bus;
    std::unique_ptr<TDesktopNotifier> notifier;
};

// The server sees who sends (name, icon, desktop entry), the notice, its buttons and hints, and a name
// that would be markup comes through as text.
TEST_F(DesktopNotifierTest, UpdateAvailableReachesTheServerWithTheProgramsIdentityAndItsButton) {
    startServer(QStringLiteral("body body-markup actions"));
    ASSERT_TRUE(notifier->canShowActions());
    const uint id = notifier->notify(
        UpdateNotices::updateAvailable(QStringLiteral("Room <7> & B"), QStringLiteral("1.0.0"),
                                       QStringLiteral("1.2.0"), notifier->canShowActions()));
    ASSERT_NE(id, 0u) << notifier->lastError().toStdString();
    const auto calls = notifyCalls();
    ASSERT_EQ(calls.size(), 1u);
    const QVariantList& args = calls.front();
    // Notify's eight arguments in order: program name, id to replace, icon, summary, body,
    // actions, hints and timeout. An id of 0 replaces nothing, and a timeout of -1 leaves the
    // duration to the server.
    ASSERT_EQ(args.size(), 8);
    EXPECT_EQ(args.at(0).toString(), QStringLiteral("Harlune Microphone Configuration"));
    EXPECT_EQ(args.at(1).toUInt(), 0u);
    EXPECT_EQ(args.at(2).toString(), QStringLiteral("padmist"));
    // The summary is plain text even for a server with body-markup, so the name stays unescaped
    // here, unlike in the body below.
    EXPECT_EQ(args.at(3).toString(), QStringLiteral("A firmware update is available for Room <7> & B"));
    EXPECT_EQ(args.at(4).toString(),
              QStringLiteral("Version 1.2.0 is ready to install; the microphone has 1.0.0."));
    // A flat list of pairs, key then label. The key default stands for a click on the notice
    // itself, update-now for the button.
    EXPECT_EQ(args.at(5).toStringList(),
              (QStringList{QStringLiteral("default"), QStringLiteral("Update Now"),
                           QStringLiteral("update-now"), QStringLiteral("Update Now")}));
    const QVariantMap hints = hintsOf(args.at(6));
    EXPECT_EQ(hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("com.harlune.padmist"));
    EXPECT_EQ(hints.value(QStringLiteral("category")).toString(), QStringLiteral("device"));
    // The type is checked on its own because toUInt() would accept an urgency of another integer
    // type, while the protocol asks for a byte.
    EXPECT_EQ(hints.value(QStringLiteral("urgency")).metaType().id(), QMetaType::UChar);
    EXPECT_EQ(hints.value(QStringLiteral("urgency")).toUInt(), 1u);
    EXPECT_EQ(args.at(7).toInt(), -1);

    // A name with markup characters in the body, which this server reads as markup.
    notifier->notify(UpdateNotices::updateFinished(QStringLiteral("Room <7> & B")));
    ASSERT_EQ(notifyCalls().size(), 2u);
    // Each special character is escaped exactly once; replacing & after < would have given
    // &amp;lt;7.
    EXPECT_EQ(notifyCalls().back().at(4).toString(),
              QStringLiteral("The firmware of Room &lt;7&gt; &amp; B was updated."));
}

// A server that draws no buttons gets none, and the notice says where to go instead; one that reads no
// markup gets the text as it is.
TEST_F(DesktopNotifierTest, ServerWithoutActionsOrMarkupGetsPlainTextAndNoButtons) {
    startServer(QStringLiteral("body"));
    // With false passed on, the notice drops its buttons and its text gains the last sentence,
    // which tells the user where to update.
    EXPECT_FALSE(notifier->canShowActions());
    ASSERT_NE(
        notifier->notify(UpdateNotices::updateAvailable(QStringLiteral("A&B"), QStringLiteral("1.0.0"),
                                                        QStringLiteral("1.2.0"), notifier->canShowActions())),
        0u);
    const auto calls = notifyCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls.front().at(5).toStringList().isEmpty());
    EXPECT_EQ(
        calls.front().at(4).toString(),
        QStringLiteral("Version 1.2.0 is ready to install; the microphone has 1.0.0. Open Harlune Microphone "
                       "Configuration to update it."));
}

// The server's answers reach the sender for its own notices only; an activation token sent before the
// action goes with it.
TEST_F(DesktopNotifierTest, ActionsAndClosingOfOwnNoticesAreReported) {
    startServer(QStringLiteral("body actions"));
    QSignalSpy actions(notifier.get(), &TDesktopNotifier::actionInvoked);
    QSignalSpy closed(notifier.get(), &TDesktopNotifier::closed);
    const uint id = notifier->notify(UpdateNotices::updateAvailable(
        QStringLiteral("Room 7"), QStringLiteral("1.0.0"), QStringLiteral("1.2.0"), true));
    ASSERT_NE(id, 0u);
    // An id that is not ours, sent first: the bus keeps the order of one sender's signals, so by
    // the time the notifier's own action arrives, a wrong report of this one would already be in
    // the spy.
    emitSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"),
               {id + 100, QStringLiteral("update-now")});
    // The token comes as a signal of its own, so the notifier has to keep it for this id until the
    // action arrives, and then hands it over as the third argument.
    emitSignal(QStringLiteral("ActivationToken"), QStringLiteral("us"), {id, QStringLiteral("token-42")});
    emitSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"), {id, QStringLiteral("update-now")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return actions.size() >= 1; }, 10000));
    QTest::qWait(50); // a second, wrong report would have come with the first
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions.at(0).at(0).toUInt(), id);
    EXPECT_EQ(actions.at(0).at(1).toString(), QStringLiteral("update-now"));
    EXPECT_EQ(actions.at(0).at(2).toString(), QStringLiteral("token-42"));

    notifier->close(id); // the stand-in's CloseNotification reports it closed, as expired (reason 1)
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.size() >= 1; }, 10000));
    EXPECT_EQ(closed.at(0).at(0).toUInt(), id);
    EXPECT_EQ(closed.at(0).at(1).toUInt(), 1u);
    // Closing ends the notifier's interest in the id, so this second signal for the same id, with
    // another reason, must not be reported.
    emitSignal(QStringLiteral("NotificationClosed"), QStringLiteral("uu"), {id, 2u});
    QTest::qWait(50);
    EXPECT_EQ(closed.size(), 1) << "a notice closed once is not ours any more";
}

// A desktop without the service: nothing shown, and why. A notification server installed on the
// machine (here one that leaves a mark when started) is not what the test's bus starts.
TEST(DesktopNotifierNoServer, NotifyFailsWithTheReason) {
    QTemporaryDir home;
    // dbus-1/services under XDG_DATA_HOME is where a session bus looks for programs that it may
    // start on demand for a name.
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("dbus-1/services"))));
    const QString mark = home.filePath(QStringLiteral("started"));
    {
        // Starting this service would create the mark file, which makes an unwanted start visible.
        // The inner block closes the file, so its contents are written out before the bus starts.
        QFile service(home.filePath(QStringLiteral("dbus-1/services/org.freedesktop.Notifications.service")));
        ASSERT_TRUE(service.open(QIODevice::WriteOnly));
        service.write("[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=/usr/bin/touch " +
                      QFile::encodeName(mark) + "\n");
    }
    // The variable is changed only around bus.start(), so that a daemon started there inherits it,
    // and is put back before the test can end in a skip. Unset and empty both read as empty here
    // and end up unset.
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    TMockBus bus;
    const QString problem = bus.start();
    if (previous.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", previous);
    if (!problem.isEmpty())
        GTEST_SKIP() << problem.toStdString();
    TDesktopNotifier notifier(bus.connection());
    notifier.settings.callTimeoutMs = 2000;
    EXPECT_EQ(notifier.notify(UpdateNotices::updateFinished(QStringLiteral("Room 7"))), 0u);
    // The D-Bus error for a name that nobody owns and that cannot be started.
    EXPECT_TRUE(notifier.lastError().contains(QStringLiteral("ServiceUnknown")))
        << notifier.lastError().toStdString();
    EXPECT_FALSE(QFile::exists(mark)) << "the machine's notification server was started";
}

// NetworkManager's Metered values: yes and guess-yes count as metered, the others not; without
// NetworkManager nothing is known.
TEST(NetworkCostTest, MeteredValuesOfNetworkManager) {
    TMockBus bus;
    const QString problem = bus.start();
    if (!problem.isEmpty())
        GTEST_SKIP() << problem.toStdString();
    const NetworkCost::TAnswer none = NetworkCost::ask(bus.connection());
    EXPECT_FALSE(none.isMetered());
    EXPECT_EQ(none.metered, NetworkCost::TMetered::Unknown);
    EXPECT_FALSE(none.problem.isEmpty());

    const QString service = QStringLiteral("org.freedesktop.NetworkManager");
    const QString path = QStringLiteral("/org/freedesktop/NetworkManager");
    const QString failed = bus.startTemplate(QStringLiteral("networkmanager"), service);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    const QDBusMessage added =
        bus.mockCall(service, path, QStringLiteral("AddProperty"),
                     {service, QStringLiteral("Metered"), QVariant::fromValue(QDBusVariant(0u))});
    ASSERT_EQ(added.type(), QDBusMessage::ReplyMessage) << added.errorMessage().toStdString();
    const struct {
        uint value;
        NetworkCost::TMetered metered;
        bool isMetered;
    } cases[] = {
        {0, NetworkCost::TMetered::Unknown, false}, {1, NetworkCost::TMetered::Yes, true},
        {2, NetworkCost::TMetered::No, false},      {3, NetworkCost::TMetered::GuessYes, true},
        {4, NetworkCost::TMetered::GuessNo, false},
    };
    for (const auto& c : cases) {
        QDBusMessage set = QDBusMessage::createMethodCall(
            service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
        set << service << QStringLiteral("Metered") << QVariant::fromValue(QDBusVariant(c.value));
        const QDBusMessage reply = bus.connection().call(set);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        // A new question after each write: neighbouring cases differ in both fields, so an answer
        // kept from the case before would fail.
        const NetworkCost::TAnswer answer = NetworkCost::ask(bus.connection());
        EXPECT_TRUE(answer.problem.isEmpty()) << c.value << ": " << answer.problem.toStdString();
        EXPECT_EQ(answer.metered, c.metered) << c.value;
        EXPECT_EQ(answer.isMetered(), c.isMetered) << c.value;
    }
}

} // namespace
