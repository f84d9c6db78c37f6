#!/usr/bin/env python3
"""A newer portal frontend's GlobalShortcuts, for tests.

Stands in for xdg-desktop-portal 1.20, which Debian 12 does not ship: it
owns org.freedesktop.portal.Desktop on a private session bus, offers
org.freedesktop.host.portal.Registry, and refuses GlobalShortcuts to a
connection that did not register an application id first. Bound shortcuts
are all accepted as preferred. Tests read the calls in order through
com.talvinko.test.FakeRegistry.Calls on /org/freedesktop/portal/desktop.
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PATH = "/org/freedesktop/portal/desktop"
REGISTRY = "org.freedesktop.host.portal.Registry"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"
REQUEST = "org.freedesktop.portal.Request"
CONTROL = "com.talvinko.test.FakeRegistry"


class Request(dbus.service.Object):
    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass


class Session(dbus.service.Object):
    @dbus.service.method("org.freedesktop.portal.Session", in_signature="", out_signature="")
    def Close(self):
        self.remove_from_connection()


class Portal(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.bus = bus
        self.calls = []
        self.registered = {}  # sender -> app id

    def _answer(self, sender, token, results):
        """The request object for the caller's token, answered once the
        caller has the reply to its call."""
        path = "%s/request/%s/%s" % (PATH, sender[1:].replace(".", "_"), token)
        request = Request(self.bus, path)

        def respond():
            request.Response(dbus.UInt32(0), results)
            request.remove_from_connection()
            return False

        GLib.idle_add(respond)
        return dbus.ObjectPath(path)

    def _check(self, sender, method):
        self.calls.append(method)
        if sender not in self.registered:
            raise dbus.exceptions.DBusException(
                "A program outside a sandbox must register first",
                name="org.freedesktop.portal.Error.NotAllowed")

    @dbus.service.method(REGISTRY, in_signature="sa{sv}", out_signature="", sender_keyword="sender")
    def Register(self, app_id, options, sender=None):
        self.calls.append("Register " + str(app_id))
        if sender in self.registered:
            raise dbus.exceptions.DBusException("Already registered",
                                                name="org.freedesktop.portal.Error.Failed")
        self.registered[sender] = str(app_id)

    @dbus.service.method(SHORTCUTS, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        self._check(sender, "CreateSession")
        session = "%s/session/%s/%s" % (PATH, sender[1:].replace(".", "_"), options["session_handle_token"])
        Session(self.bus, session)
        return self._answer(sender, options["handle_token"], {"session_handle": dbus.String(session)})

    @dbus.service.method(SHORTCUTS, in_signature="oa(sa{sv})sa{sv}", out_signature="o", sender_keyword="sender")
    def BindShortcuts(self, session, shortcuts, parent_window, options, sender=None):
        self._check(sender, "BindShortcuts")
        bound = [dbus.Struct((ident, {"trigger_description": props.get("preferred_trigger", "")}),
                             signature="sa{sv}") for ident, props in shortcuts]
        return self._answer(sender, options["handle_token"],
                            {"shortcuts": dbus.Array(bound, signature="(sa{sv})")})

    @dbus.service.method(CONTROL, in_signature="", out_signature="as")
    def Calls(self):
        return dbus.Array(self.calls, signature="s")


if __name__ == "__main__":
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    portal = Portal(bus)
    name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
    print("ready", flush=True)
    GLib.MainLoop().run()
    sys.exit(0)
