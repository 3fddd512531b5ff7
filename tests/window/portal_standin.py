#!/usr/bin/env python3
"""Stands in for the desktop's file chooser portal on a session bus: every OpenFile is answered
at once with the file given, as a player choosing it would, and written to the log.

usage: portal_standin.py FILE LOG   (on the bus named by $DBUS_SESSION_BUS_ADDRESS)
"""
import sys
import dbus
import dbus.lowlevel
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

chosen, log = sys.argv[1], sys.argv[2]
DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()


def respond(path, destination):
    # Sent to the caller alone, as the real portal does: libportal adds no match rule for it.
    message = dbus.lowlevel.SignalMessage(path, "org.freedesktop.portal.Request", "Response")
    message.set_destination(destination)
    message.append(dbus.UInt32(0), {"uris": dbus.Array(["file://" + chosen], signature="s")},
                   signature="ua{sv}")
    bus.send_message(message)
    return False


class FileChooser(dbus.service.Object):
    @dbus.service.method("org.freedesktop.portal.FileChooser", in_signature="ssa{sv}",
                         out_signature="o", sender_keyword="sender")
    def OpenFile(self, parent, title, options, sender=None):
        token = str(options.get("handle_token", "t"))
        path = ("/org/freedesktop/portal/desktop/request/" +
                sender[1:].replace(".", "_") + "/" + token)
        with open(log, "a") as f:
            print("OpenFile", title, file=f)
        GLib.idle_add(respond, path, sender)
        return dbus.ObjectPath(path)


name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
FileChooser(bus, "/org/freedesktop/portal/desktop")
with open(log, "a") as f:
    print("ready", file=f)
GLib.MainLoop().run()
