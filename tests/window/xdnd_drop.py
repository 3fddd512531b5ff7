#!/usr/bin/env python3
"""Drops a file onto a window as a file manager does, by the XDND protocol: enter, position,
drop, then the file's URI handed over through the XdndSelection, until the window says it has
finished.

usage: xdnd_drop.py WINDOW_ID PATH   (on the display named by $DISPLAY)
"""
import sys
import time
import urllib.parse

from Xlib import X, Xatom, display
from Xlib.protocol import event

d = display.Display()
root = d.screen().root
target = d.create_resource_object("window", int(sys.argv[1], 0))
uri = ("file://" + urllib.parse.quote(sys.argv[2]) + "\r\n").encode()
atom = {name: d.intern_atom(name) for name in (
    "XdndEnter", "XdndPosition", "XdndStatus", "XdndDrop", "XdndFinished", "XdndSelection",
    "XdndActionCopy", "text/uri-list")}
source = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
source.set_selection_owner(atom["XdndSelection"], X.CurrentTime)


def send(kind, data):
    target.send_event(event.ClientMessage(window=target, client_type=atom[kind], data=(32, data)))
    d.flush()


def wait_for(kind, seconds=10):
    """Serves the selection while it waits for the client message `kind`."""
    end = time.time() + seconds
    while time.time() < end:
        while d.pending_events():
            e = d.next_event()
            if e.type == X.SelectionRequest:
                e.requestor.change_property(e.property, e.target, 8, uri)
                e.requestor.send_event(event.SelectionNotify(
                    time=e.time, requestor=e.requestor, selection=e.selection, target=e.target,
                    property=e.property))
                d.flush()
            elif e.type == X.ClientMessage and e.client_type == atom[kind]:
                return True
        time.sleep(0.02)
    return False


origin = target.translate_coords(root, 0, 0)
x, y = -origin.x + 100, -origin.y + 100
send("XdndEnter", [source.id, 5 << 24, atom["text/uri-list"], 0, 0])
send("XdndPosition", [source.id, 0, (x << 16) | y, X.CurrentTime, atom["XdndActionCopy"]])
if not wait_for("XdndStatus"):
    sys.exit("xdnd_drop: no XdndStatus from the window")
send("XdndDrop", [source.id, 0, X.CurrentTime, 0, 0])
if not wait_for("XdndFinished"):
    sys.exit("xdnd_drop: the window did not finish the drop")
