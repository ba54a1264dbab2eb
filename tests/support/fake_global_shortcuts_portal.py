#!/usr/bin/python3
"""A desktop portal offering only global shortcuts, for tests on a bus of their
own (no back end in the test sessions offers them). It owns
org.freedesktop.portal.Desktop, answers CreateSession and BindShortcuts through
Request objects as the real portal does, and records what it was asked.

    fake_global_shortcuts_portal.py [--refuse-bind]

It prints "ready" once it owns the portal's name. With --refuse-bind every BindShortcuts is answered as cancelled by the user.
The test drives it through org.quorvelle.test.FakeGlobalShortcuts on
/org/quorvelle/test:
    Calls() -> as            what was asked, in order ("CreateSession",
                             "BindShortcuts <session> <id> <preferred trigger>",
                             "Close <session>")
    Trigger(o session, s id, b pressed)
                             emits Activated (pressed) or Deactivated
Runs until SIGTERM."""
import signal
import sys

from gi.repository import Gio, GLib

PORTAL_PATH = "/org/freedesktop/portal/desktop"
INTERFACES = Gio.DBusNodeInfo.new_for_xml("""
<node>
  <interface name="org.freedesktop.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a(sa{sv})" name="shortcuts" direction="in"/>
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <signal name="Activated">
      <arg type="o" name="session_handle"/><arg type="s" name="shortcut_id"/>
      <arg type="t" name="timestamp"/><arg type="a{sv}" name="options"/>
    </signal>
    <signal name="Deactivated">
      <arg type="o" name="session_handle"/><arg type="s" name="shortcut_id"/>
      <arg type="t" name="timestamp"/><arg type="a{sv}" name="options"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.Session">
    <method name="Close"/>
  </interface>
  <interface name="org.quorvelle.test.FakeGlobalShortcuts">
    <method name="Calls"><arg type="as" name="calls" direction="out"/></method>
    <method name="Trigger">
      <arg type="o" name="session" direction="in"/><arg type="s" name="id" direction="in"/>
      <arg type="b" name="pressed" direction="in"/>
    </method>
  </interface>
</node>""")


class Portal:
    def __init__(self, bus, refuse_bind):
        self.bus = bus
        self.refuse_bind = refuse_bind
        self.calls = []
        self.sessions = {}  # path -> registration id
        bus.register_object(PORTAL_PATH, INTERFACES.lookup_interface("org.freedesktop.portal.GlobalShortcuts"),
                            self.on_portal_call, self.on_get_property, None)
        bus.register_object("/org/quorvelle/test",
                            INTERFACES.lookup_interface("org.quorvelle.test.FakeGlobalShortcuts"),
                            self.on_test_call, None, None)

    @staticmethod
    def on_get_property(_bus, _sender, _path, _interface, name):
        return GLib.Variant("u", 1) if name == "version" else None

    def answer_later(self, sender, token, response, results):
        """Returns the Request handle; its Response follows once the reply is out."""
        path = f"{PORTAL_PATH}/request/{sender[1:].replace('.', '_')}/{token}"

        def respond():
            self.bus.emit_signal(sender, path, "org.freedesktop.portal.Request", "Response",
                                 GLib.Variant("(ua{sv})", (response, results)))
            return GLib.SOURCE_REMOVE
        GLib.idle_add(respond)
        return path

    def on_portal_call(self, _bus, sender, _path, _interface, method, params, invocation):
        if method == "CreateSession":
            options = params.unpack()[0]
            self.calls.append("CreateSession")
            session = f"{PORTAL_PATH}/session/{sender[1:].replace('.', '_')}/{options['session_handle_token']}"
            self.sessions[session] = self.bus.register_object(
                session, INTERFACES.lookup_interface("org.freedesktop.portal.Session"), self.on_session_call,
                None, None)
            request = self.answer_later(sender, options["handle_token"], 0,
                                        {"session_handle": GLib.Variant("s", session)})
        else:  # BindShortcuts
            session, shortcuts, _parent, options = params.unpack()
            for shortcut_id, details in shortcuts:
                self.calls.append(f"BindShortcuts {session} {shortcut_id} {details.get('preferred_trigger', '-')}")
            request = self.answer_later(sender, options["handle_token"], 1 if self.refuse_bind else 0, {})
        invocation.return_value(GLib.Variant("(o)", (request,)))

    def on_session_call(self, _bus, _sender, path, _interface, _method, _params, invocation):
        self.calls.append(f"Close {path}")
        self.bus.unregister_object(self.sessions.pop(path))
        invocation.return_value(None)

    def on_test_call(self, _bus, _sender, _path, _interface, method, params, invocation):
        if method == "Calls":
            invocation.return_value(GLib.Variant("(as)", (self.calls,)))
            return
        session, shortcut_id, pressed = params.unpack()
        self.bus.emit_signal(None, PORTAL_PATH, "org.freedesktop.portal.GlobalShortcuts",
                             "Activated" if pressed else "Deactivated",
                             GLib.Variant("(osta{sv})", (session, shortcut_id, 0, {})))
        invocation.return_value(None)


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    portal = Portal(bus, "--refuse-bind" in sys.argv[1:])  # noqa: F841 (kept alive by the loop)
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE,
                                   lambda *_: print("ready", flush=True), lambda *_: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
