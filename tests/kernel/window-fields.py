#!/usr/bin/python3
"""What the program's window shows, read the way a screen reader reads it (AT-SPI on the session bus).

Usage: window-fields.py SECONDS CAPTION=EXPECTED...

Finds the window's labels named by CAPTION ("Name:", "Serial Number:"), follows each one's label-for
relation to the field it captions, and reads that field's accessible name, which is the text it shows.
Prints the fields whenever they change; exits 0 once every field shows its EXPECTED text, 1 at the
deadline (with the window's labels as last seen), 2 when no accessible application appears at all.
The program must run with its accessibility bridge on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, as when a
screen reader is running).
"""

import sys
import time

import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"
PROPERTIES = "org.freedesktop.DBus.Properties"
LABEL_FOR = 1  # AtspiRelationType: this label captions the targets


def main():
    deadline = time.monotonic() + float(sys.argv[1])
    wanted = dict(arg.split("=", 1) for arg in sys.argv[2:])
    session = dbus.SessionBus()
    address = session.get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")
    bus = dbus.bus.BusConnection(address)

    def node(ref):
        return bus.get_object(ref[0], ref[1], introspect=False)

    def name(ref):
        return str(node(ref).Get(ACCESSIBLE, "Name", dbus_interface=PROPERTIES))

    def children(ref):
        return [(str(n), str(p)) for n, p in node(ref).GetChildren(dbus_interface=ACCESSIBLE)]

    def labels(ref, found, depth=0):
        """(caption, field) pairs under ref, and every label's name into found['labels']."""
        if depth > 30:
            return
        role = str(node(ref).GetRoleName(dbus_interface=ACCESSIBLE))
        if role == "label":
            text = name(ref)
            found["labels"].append(text)
            if text in wanted:
                for kind, targets in node(ref).GetRelationSet(dbus_interface=ACCESSIBLE):
                    if int(kind) == LABEL_FOR and targets:
                        found["fields"][text] = (str(targets[0][0]), str(targets[0][1]))
        for child in children(ref):
            labels(child, found, depth + 1)

    registry = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
    fields = {}
    seen_app = False
    last = None
    last_labels = []
    while time.monotonic() < deadline:
        try:
            if len(fields) < len(wanted):
                for app in children(registry):
                    seen_app = True
                    found = {"labels": [], "fields": {}}
                    labels(app, found)
                    last_labels = found["labels"]
                    fields.update(found["fields"])
            shown = {caption: name(ref) for caption, ref in fields.items()}
        except dbus.DBusException as error:
            # A window built or rebuilt while we walk it: its objects come and go; look again.
            print("walk:", error.get_dbus_name(), flush=True)
            fields = {}
            time.sleep(0.5)
            continue
        if shown != last:
            print("shown:", " | ".join(f"{c} {v!r}" for c, v in sorted(shown.items())) or "(no fields yet)",
                  flush=True)
            last = shown
        if all(shown.get(caption) == text for caption, text in wanted.items()):
            return 0
        time.sleep(0.5)
    if not seen_app:
        print("no accessible application appeared on the accessibility bus", flush=True)
        return 2
    print("the window's labels as last seen:", last_labels, flush=True)
    return 1


if __name__ == "__main__":
    sys.exit(main())
