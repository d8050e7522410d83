/*
 * Brings a window to the front with the activation data of the start that asked for it. activate()
 * restores and raises the window, then goes by the platform: on Wayland the token is put into the
 * environment for the toolkit, on X11 the requests are sent to the X server directly, stamped with
 * the time from the startup id. Where the X11 way is not built in or cannot be used, the toolkit's
 * own activateWindow() does the work.
 */
#include "WindowActivation.h"

#include <QGuiApplication>
#include <QWidget>

#if defined(PADMIST_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#endif

namespace WindowActivation {

// The last "_TIME" counts, as the text before it may contain the same letters. The rest must be a
// number as a whole: "app_TIME4711" gives 4711, "app_TIME47x" gives 0.
unsigned long startupIdTime(const QString& startupId) {
    const qsizetype at = startupId.lastIndexOf(QStringLiteral("_TIME"));
    if (at < 0)
        return 0;
    bool ok = false;
    const unsigned long time = startupId.mid(at + 5).toULong(&ok);
    return ok ? time : 0;
}

#if defined(PADMIST_HAVE_XCB)
namespace {

// Waits for the server's answer, creating the atom if it does not exist yet. The reply belongs to
// the caller and is freed here; without one the result is XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

// Startup notification: the launch the id stands for has ended (its launcher stops showing it as busy).
void sendStartupRemove(xcb_connection_t* connection, xcb_window_t root, const QString& startupId) {
    QByteArray value = startupId.toUtf8();
    // Backslashes go first; otherwise those added before the quotes would be doubled too.
    value.replace('\\', "\\\\").replace('"', "\\\"");
    const QByteArray message = "remove: ID=\"" + value + '"';
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 8;
    event.window = root;
    event.type = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
    const qsizetype length = message.size() + 1; // the terminating NUL byte belongs to the message
    // A client message carries 20 bytes, so 45 bytes go out as 20, 20 and 5. The first piece has
    // the BEGIN type, the later ones the other.
    for (qsizetype sent = 0; sent < length; sent += 20) {
        if (sent > 0)
            event.type = more;
        // Clears the bytes of the piece before, so that a short last piece is padded with zeros.
        std::memset(event.data.data8, 0, sizeof event.data.data8);
        std::memcpy(event.data.data8, message.constData() + sent,
                    size_t(std::min<qsizetype>(20, length - sent)));
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
}

// Asks the window manager to activate the window as of the launcher's time stamp.
bool activateOnX11(QWidget* window, const QString& startupId) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const unsigned long time = startupIdTime(startupId);
    // False makes activate() fall back on the toolkit.
    if (!x11 || !x11->connection() || time == 0)
        return false;
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return false;
    const auto windowId = static_cast<xcb_window_t>(window->winId());
    // X11 time stamps are 32 bits wide, while unsigned long may be wider.
    const auto timestamp = static_cast<uint32_t>(time);
    // The user time of the window is what focus-stealing prevention compares with.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, windowId, atom(connection, "_NET_WM_USER_TIME"),
                        XCB_ATOM_CARDINAL, 32, 1, &timestamp);
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = windowId;
    event.type = atom(connection, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 1; // from an application
    event.data.data32[1] = timestamp;
    event.data.data32[2] = XCB_WINDOW_NONE;
    // Sent to the root window with these masks, the event reaches the window manager.
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    sendStartupRemove(connection, screen->root, startupId);
    // xcb buffers requests; the flush sends them now.
    xcb_flush(connection);
    // True means the requests were sent, not that the window manager granted them.
    return true;
}

} // namespace
#endif

// The window must not be null. It is restored first, because raising alone does not bring back a
// minimised window.
void activate(QWidget* window, const TOneInstance::TActivation& activation) {
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    const QString platform = QGuiApplication::platformName();
    if (platform == QStringLiteral("wayland") && !activation.xdgActivationToken.isEmpty()) {
        // The toolkit's Wayland activation takes the token from the environment and consumes it.
        qputenv("XDG_ACTIVATION_TOKEN", activation.xdgActivationToken.toUtf8());
    }
#if defined(PADMIST_HAVE_XCB)
    if (platform == QStringLiteral("xcb") && activateOnX11(window, activation.startupId))
        return;
#endif
    window->activateWindow();
}

} // namespace WindowActivation
