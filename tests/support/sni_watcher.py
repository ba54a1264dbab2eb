#!/usr/bin/python3
"""A StatusNotifierWatcher for tests, and a client that acts as the panel.

Serve the watcher in the background (it owns org.kde.StatusNotifierWatcher on
the session bus, records the items that register, drops those whose bus name
goes away, and says a host is present):

    sni_watcher.py serve [--ready-file FILE] [--refuse]

FILE is written once the name is owned. With --refuse every registration is
answered with an error (a watcher that will not show the item). The watcher runs
until SIGTERM or SIGINT.

Act on the registered item (the first one, or --item ADDRESS), waiting up to
--timeout seconds (default 30) for one to register; results are JSON on stdout:

    sni_watcher.py wait-item          address of the item: "<bus name><object path>"
    sni_watcher.py items              every registered address
    sni_watcher.py properties         the item's properties; IconPixmap as a list of
                                      {"width", "height", "length", "first_pixel": [a, r, g, b]}
    sni_watcher.py layout             the dbusmenu entries under the root, in order:
                                      {"id", "type", "label", "enabled", "visible",
                                       "toggle-type", "shortcut", "children"}, dbusmenu's
                                      defaults filled in
    sni_watcher.py click LABEL        sends the "clicked" event to the entry with that label
    sni_watcher.py activate [X Y]     calls Activate (a left click)
    sni_watcher.py secondary-activate [X Y]
    sni_watcher.py context-menu [X Y]

Other Python tests may import this file and use the same functions with a
Gio.DBusConnection: registered_items, wait_item, item_properties, menu_layout,
click, call_item, and Watcher to serve in-process.
"""

import argparse
import json
import os
import signal
import sys
import time

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

WATCHER_NAME = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM_INTERFACE = "org.kde.StatusNotifierItem"
DEFAULT_ITEM_PATH = "/StatusNotifierItem"
MENU_INTERFACE = "com.canonical.dbusmenu"

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
</node>
"""


def session_bus():
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def _bus_call(bus, name, path, interface, method, args, reply_type=None, timeout_ms=10000):
    return bus.call_sync(name, path, interface, method, args,
                         GLib.VariantType.new(reply_type) if reply_type else None,
                         Gio.DBusCallFlags.NONE, timeout_ms, None)


def name_has_owner(bus, name):
    reply = _bus_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                      "NameHasOwner", GLib.Variant("(s)", (name,)), "(b)")
    return reply.unpack()[0]


class Watcher:
    """org.kde.StatusNotifierWatcher on a bus connection; call start(), then run a GLib loop."""

    def __init__(self, bus, refuse=False, on_ready=None):
        self.bus = bus
        self.refuse = refuse
        self.on_ready = on_ready
        self.items = []  # addresses "<bus name><object path>", in registration order
        self._item_watches = {}
        self._info = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]

    def start(self):
        self.bus.register_object(WATCHER_PATH, self._info, self._on_method, self._on_property, None)
        Gio.bus_own_name_on_connection(self.bus, WATCHER_NAME, Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
                                       self._on_name_acquired, self._on_name_lost)

    def _on_name_acquired(self, _bus, _name):
        if self.on_ready:
            self.on_ready()

    def _on_name_lost(self, _bus, _name):
        print("sni_watcher: could not own " + WATCHER_NAME, file=sys.stderr)
        os._exit(1)

    def _emit(self, signal_name, args):
        self.bus.emit_signal(None, WATCHER_PATH, WATCHER_NAME, signal_name, args)

    def _on_method(self, _bus, sender, _path, _interface, method, parameters, invocation):
        if method == "RegisterStatusNotifierHost":
            invocation.return_value(None)
            self._emit("StatusNotifierHostRegistered", None)
            return
        service = parameters.unpack()[0]
        if self.refuse:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.AccessDenied", "refused by the test watcher")
            return
        name, path = (sender, service) if service.startswith("/") else (service, DEFAULT_ITEM_PATH)
        if not name_has_owner(self.bus, name):
            invocation.return_dbus_error("org.freedesktop.DBus.Error.ServiceUnknown", name + " has no owner")
            return
        address = name + path
        invocation.return_value(None)
        if address in self.items:
            return
        self.items.append(address)
        self._item_watches[address] = Gio.bus_watch_name_on_connection(
            self.bus, name, Gio.BusNameWatcherFlags.NONE, None,
            lambda _bus, _name, address=address: self._forget(address))
        self._emit("StatusNotifierItemRegistered", GLib.Variant("(s)", (address,)))

    def _forget(self, address):
        if address in self.items:
            self.items.remove(address)
            Gio.bus_unwatch_name(self._item_watches.pop(address))
            self._emit("StatusNotifierItemUnregistered", GLib.Variant("(s)", (address,)))

    def _on_property(self, _bus, _sender, _path, _interface, prop):
        if prop == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", self.items)
        if prop == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        return GLib.Variant("i", 0)


# ------------------------------------------------------------------ client side

def registered_items(bus):
    """The addresses the running watcher holds; [] when there is no watcher."""
    if not name_has_owner(bus, WATCHER_NAME):
        return []
    reply = _bus_call(bus, WATCHER_NAME, WATCHER_PATH, "org.freedesktop.DBus.Properties", "Get",
                      GLib.Variant("(ss)", (WATCHER_NAME, "RegisteredStatusNotifierItems")), "(v)")
    return list(reply.unpack()[0])


def wait_item(bus, timeout=30.0):
    """The first registered address, waiting for one; raises TimeoutError."""
    deadline = time.monotonic() + timeout
    while True:
        items = registered_items(bus)
        if items:
            return items[0]
        if time.monotonic() > deadline:
            raise TimeoutError("no StatusNotifierItem registered within %.0f s" % timeout)
        time.sleep(0.05)


def split_address(address):
    slash = address.find("/")
    return (address, DEFAULT_ITEM_PATH) if slash < 0 else (address[:slash], address[slash:])


def _pixmaps(value):
    return [{"width": w, "height": h, "length": len(data), "first_pixel": list(data[:4])}
            for (w, h, data) in value]


def item_properties(bus, address):
    name, path = split_address(address)
    reply = _bus_call(bus, name, path, "org.freedesktop.DBus.Properties", "GetAll",
                      GLib.Variant("(s)", (ITEM_INTERFACE,)), "(a{sv})")
    props = reply.unpack()[0]
    for key in ("IconPixmap", "OverlayIconPixmap", "AttentionIconPixmap"):
        if key in props:
            props[key] = _pixmaps(props[key])
    if "ToolTip" in props:
        icon_name, pixmaps, title, body = props["ToolTip"]
        props["ToolTip"] = [icon_name, _pixmaps(pixmaps), title, body]
    return props


def _menu_path(bus, address):
    name, _ = split_address(address)
    return name, item_properties(bus, address)["Menu"]


def _entry(node):
    item_id, props, children = node
    return {
        "id": item_id,
        "type": props.get("type", "standard"),
        "label": props.get("label", ""),
        "enabled": props.get("enabled", True),
        "visible": props.get("visible", True),
        "toggle-type": props.get("toggle-type", ""),
        "shortcut": props.get("shortcut", []),
        "children": [_entry(child) for child in children],
    }


def menu_layout(bus, address):
    """The entries under the menu's root, in order, with dbusmenu's defaults filled in."""
    name, menu_path = _menu_path(bus, address)
    reply = _bus_call(bus, name, menu_path, MENU_INTERFACE, "GetLayout",
                      GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
    _revision, root = reply.unpack()
    return _entry(root)["children"]


def click(bus, address, label):
    """Sends "clicked" to the menu entry with that label; raises LookupError when there is none."""
    name, menu_path = _menu_path(bus, address)
    matches = [entry for entry in menu_layout(bus, address) if entry["label"] == label]
    if not matches:
        raise LookupError("no menu entry labelled %r" % label)
    _bus_call(bus, name, menu_path, MENU_INTERFACE, "Event",
              GLib.Variant("(isvu)", (matches[0]["id"], "clicked", GLib.Variant("i", 0), int(time.time()))))


def call_item(bus, address, method, x=0, y=0):
    """Calls Activate, SecondaryActivate or ContextMenu on the item."""
    name, path = split_address(address)
    _bus_call(bus, name, path, ITEM_INTERFACE, method, GLib.Variant("(ii)", (x, y)))


# ------------------------------------------------------------------ command line

def _serve(args):
    loop = GLib.MainLoop()

    def ready():
        if args.ready_file:
            with open(args.ready_file, "w") as f:
                f.write("ready\n")

    Watcher(session_bus(), refuse=args.refuse, on_ready=ready).start()
    for signum in (signal.SIGTERM, signal.SIGINT):
        GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signum, lambda: loop.quit() or GLib.SOURCE_REMOVE)
    loop.run()
    return 0


def main(argv):
    parser = argparse.ArgumentParser(description="StatusNotifierWatcher and panel stand-in for tests")
    parser.add_argument("--timeout", type=float, default=30.0, help="seconds to wait for an item")
    parser.add_argument("--item", help="item address (default: the first registered)")
    commands = parser.add_subparsers(dest="command", required=True)
    serve = commands.add_parser("serve")
    serve.add_argument("--ready-file")
    serve.add_argument("--refuse", action="store_true")
    commands.add_parser("wait-item")
    commands.add_parser("items")
    commands.add_parser("properties")
    commands.add_parser("layout")
    clicker = commands.add_parser("click")
    clicker.add_argument("label")
    methods = {"activate": "Activate", "secondary-activate": "SecondaryActivate", "context-menu": "ContextMenu"}
    for command in methods:
        sub = commands.add_parser(command)
        sub.add_argument("x", type=int, nargs="?", default=0)
        sub.add_argument("y", type=int, nargs="?", default=0)
    args = parser.parse_args(argv)

    if args.command == "serve":
        return _serve(args)
    bus = session_bus()
    if args.command == "items":
        print(json.dumps(registered_items(bus)))
        return 0
    try:
        address = args.item or wait_item(bus, args.timeout)
        if args.command == "wait-item":
            print(json.dumps(address))
        elif args.command == "properties":
            print(json.dumps(item_properties(bus, address), ensure_ascii=False))
        elif args.command == "layout":
            print(json.dumps(menu_layout(bus, address), ensure_ascii=False))
        elif args.command == "click":
            click(bus, address, args.label)
        else:
            call_item(bus, address, methods[args.command], args.x, args.y)
    except (TimeoutError, LookupError, GLib.Error) as error:
        print("sni_watcher: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
