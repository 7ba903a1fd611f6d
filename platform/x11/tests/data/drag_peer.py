#!/usr/bin/python3
# The other program of the x11 drag-and-drop tests: an undecorated GTK 3 window titled
# "drag peer" at X Y of W x H that takes dropped URI lists and drags its own URIs (one or more)
# out. It reports on stdout, one line each: "ready", "motion <x> <y>" (once it has answered a
# drag's move there), "drop <action> <x> <y> <uri> ...", "leave", "sent", "click <x> <y>".
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

X, Y, W, H = (int(V) for V in sys.argv[1:5])
OWN_URIS = sys.argv[5:]
URI_LIST = [Gtk.TargetEntry.new("text/uri-list", 0, 0)]
ACTIONS = Gdk.DragAction.COPY | Gdk.DragAction.MOVE


def say(*words):
    print(*words, flush=True)


def received(widget, context, x, y, data, info, time):
    origin = widget.get_window().get_origin()
    action = context.get_selected_action().value_nicks[0]
    say("drop", action, origin.x + x, origin.y + y, *data.get_uris())
    try:
        Gtk.drag_finish(context, True, False, time)
        say("finished")
    except Exception as e:
        say("error", e)


def moved(widget, context, x, y, time):
    origin = widget.get_window().get_origin()
    say("motion", origin.x + x, origin.y + y)
    return False


def dropped(widget, context, x, y, time):
    widget.drag_get_data(context, Gdk.Atom.intern("text/uri-list", False), time)
    return True


def give(widget, context, data, info, time):
    data.set_uris(OWN_URIS)
    say("sent")


window = Gtk.Window(type=Gtk.WindowType.TOPLEVEL)
window.set_decorated(False)
window.set_title("drag peer")
window.set_default_size(W, H)
window.move(X, Y)
# The drop is taken by hand: GTK's own would ask a moving source to delete its data.
window.drag_dest_set(Gtk.DestDefaults.MOTION | Gtk.DestDefaults.HIGHLIGHT, URI_LIST, ACTIONS)
window.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, URI_LIST, ACTIONS)
window.connect("drag-data-received", received)
window.connect("drag-data-get", give)
window.connect("drag-motion", moved)
window.connect("drag-drop", dropped)
window.connect("drag-leave", lambda *args: say("leave"))
window.connect("map-event", lambda *args: say("ready"))
window.connect("button-press-event", lambda widget, event: say("click", int(event.x_root), int(event.y_root)))
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
