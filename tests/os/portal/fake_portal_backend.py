#!/usr/bin/env python3
"""A desktop's side of the GlobalShortcuts and RemoteDesktop portals, for tests.

Runs behind the real xdg-desktop-portal on a private session bus. It stands in
for the desktop: it answers the consent dialog as the test says, assigns
shortcut triggers, sends Activated/Deactivated when the test presses a bound
shortcut, and records every key the application sends. Tests drive it through
com.talvinko.test.FakePortal on /com/talvinko/test/FakePortal.
"""
import sys
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

BUS_NAME = "org.freedesktop.impl.portal.desktop.talvinkotest"
OBJECT_PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS = "org.freedesktop.impl.portal.GlobalShortcuts"
REMOTE = "org.freedesktop.impl.portal.RemoteDesktop"
SESSION = "org.freedesktop.impl.portal.Session"
CONTROL = "com.talvinko.test.FakePortal"
PROPERTIES = "org.freedesktop.DBus.Properties"

KEYBOARD = 1


class Session(dbus.service.Object):
    def __init__(self, backend, path):
        super().__init__(backend.bus, path)
        self.backend = backend
        self.path = path

    @dbus.service.method(SESSION, in_signature="", out_signature="")
    def Close(self):
        self.backend.sessions.pop(self.path, None)
        self.remove_from_connection()

    @dbus.service.signal(SESSION, signature="")
    def Closed(self):
        pass


class RemoteDesktopSessions(dbus.service.Object):
    """RemoteDesktop's CreateSession. dbus-python keeps one method of a name
    per class, and GlobalShortcuts has a CreateSession too: the subclass
    holds that one."""

    @dbus.service.method(REMOTE, in_signature="oosa{sv}", out_signature="ua{sv}")
    def CreateSession(self, handle, session_handle, app_id, options):
        self._session(str(session_handle))
        self.remote_session = session_handle
        return dbus.UInt32(0), {"session_id": dbus.String(str(session_handle))}


class Backend(RemoteDesktopSessions):
    def __init__(self, bus):
        super().__init__(bus, OBJECT_PATH)
        self.bus = bus
        self.sessions = {}
        self.shortcut_session = None
        self.remote_session = None
        self.bound = []  # (id, preferred trigger)
        self.created_with = []  # ids CreateSession's options named
        # How the desktop binds: "standard" honours BindShortcuts; "kde527"
        # (Plasma 5.27) takes the shortcuts only from CreateSession and
        # answers BindShortcuts with an empty list; "ignoring" binds nothing.
        self.behaviour = "standard"
        self.assigned = {}  # id -> trigger the "user" chose instead
        self.consent = True
        self.dialogs = 0
        self.keys = []  # (kind, code, state): kind 0 keysym, 1 keycode
        self.remote_started = False
        self.last_key_time = 0.0

    # --- the portal backend ---------------------------------------------------
    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        if interface == REMOTE:
            return {"AvailableDeviceTypes": dbus.UInt32(KEYBOARD), "version": dbus.UInt32(1)}
        if interface == SHORTCUTS:
            return {"version": dbus.UInt32(1)}
        return {}

    def _session(self, path):
        self.sessions[path] = Session(self, path)

    @staticmethod
    def _pairs(shortcuts):
        return [(str(ident), str(props.get("preferred_trigger", ""))) for ident, props in shortcuts]

    @dbus.service.method(SHORTCUTS, in_signature="oosa{sv}", out_signature="ua{sv}")
    def CreateSession(self, handle, session_handle, app_id, options):
        self._session(str(session_handle))
        self.shortcut_session = session_handle
        given = self._pairs(options.get("shortcuts", []))
        self.created_with = [ident for ident, _ in given]
        self.bound = given if self.behaviour == "kde527" else []
        return dbus.UInt32(0), {"session_id": dbus.String(str(session_handle))}

    def _shortcut_list(self):
        result = []
        for ident, preferred in self.bound:
            trigger = self.assigned.get(ident, preferred)
            result.append(dbus.Struct((ident, {"description": dbus.String(ident),
                                               "trigger_description": dbus.String(trigger)}),
                                      signature="sa{sv}"))
        return dbus.Array(result, signature="(sa{sv})")

    @dbus.service.method(SHORTCUTS, in_signature="ooa(sa{sv})sa{sv}", out_signature="ua{sv}")
    def BindShortcuts(self, handle, session_handle, shortcuts, parent_window, options):
        if self.behaviour != "standard":
            return dbus.UInt32(0), {"shortcuts": dbus.Array([], signature="(sa{sv})")}
        self.bound = self._pairs(shortcuts)
        return dbus.UInt32(0), {"shortcuts": self._shortcut_list()}

    @dbus.service.method(SHORTCUTS, in_signature="oo", out_signature="ua{sv}")
    def ListShortcuts(self, handle, session_handle):
        return dbus.UInt32(0), {"shortcuts": self._shortcut_list()}

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Activated(self, session_handle, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Deactivated(self, session_handle, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(SHORTCUTS, signature="oa(sa{sv})")
    def ShortcutsChanged(self, session_handle, shortcuts):
        pass

    @dbus.service.method(REMOTE, in_signature="oosa{sv}", out_signature="ua{sv}")
    def SelectDevices(self, handle, session_handle, app_id, options):
        return dbus.UInt32(0), {}

    @dbus.service.method(REMOTE, in_signature="oossa{sv}", out_signature="ua{sv}")
    def Start(self, handle, session_handle, app_id, parent_window, options):
        self.dialogs += 1
        if not self.consent:
            return dbus.UInt32(1), {}
        self.remote_started = True
        return dbus.UInt32(0), {"devices": dbus.UInt32(KEYBOARD)}

    @dbus.service.method(REMOTE, in_signature="oa{sv}iu", out_signature="")
    def NotifyKeyboardKeysym(self, session_handle, options, keysym, state):
        self.keys.append((0, int(keysym), int(state)))
        self.last_key_time = time.monotonic()

    @dbus.service.method(REMOTE, in_signature="oa{sv}iu", out_signature="")
    def NotifyKeyboardKeycode(self, session_handle, options, keycode, state):
        self.keys.append((1, int(keycode), int(state)))
        self.last_key_time = time.monotonic()

    # --- the test's controls --------------------------------------------------
    @dbus.service.method(CONTROL, in_signature="b", out_signature="")
    def SetConsent(self, granted):
        self.consent = bool(granted)

    @dbus.service.method(CONTROL, in_signature="ss", out_signature="")
    def AssignTrigger(self, ident, trigger):
        """The user picks another trigger in the desktop's dialog."""
        self.assigned[str(ident)] = str(trigger)
        if self.shortcut_session:
            self.ShortcutsChanged(self.shortcut_session, self._shortcut_list())

    @dbus.service.method(CONTROL, in_signature="s", out_signature="")
    def SetBehaviour(self, behaviour):
        self.behaviour = str(behaviour)

    @dbus.service.method(CONTROL, in_signature="", out_signature="as")
    def CreatedWith(self):
        return dbus.Array(self.created_with, signature="s")

    def _is_bound(self, ident):
        return any(bound == ident for bound, _ in self.bound)

    @dbus.service.method(CONTROL, in_signature="s", out_signature="")
    def Press(self, ident):
        """The user presses a shortcut's trigger: only a bound one fires."""
        if self._is_bound(ident):
            self.Activated(self.shortcut_session, ident, dbus.UInt64(0), {})

    @dbus.service.method(CONTROL, in_signature="s", out_signature="")
    def Release(self, ident):
        if self._is_bound(ident):
            self.Deactivated(self.shortcut_session, ident, dbus.UInt64(0), {})

    @dbus.service.method(CONTROL, in_signature="", out_signature="a(ss)")
    def Bound(self):
        return dbus.Array([dbus.Struct(b, signature="ss") for b in self.bound], signature="(ss)")

    @dbus.service.method(CONTROL, in_signature="", out_signature="a(iiu)")
    def Keys(self):
        return dbus.Array([dbus.Struct(k, signature="iiu") for k in self.keys], signature="(iiu)")

    @dbus.service.method(CONTROL, in_signature="", out_signature="d")
    def LastKeyTime(self):
        """CLOCK_MONOTONIC seconds of the last key received."""
        return self.last_key_time

    @dbus.service.method(CONTROL, in_signature="", out_signature="u")
    def Dialogs(self):
        return dbus.UInt32(self.dialogs)

    @dbus.service.method(CONTROL, in_signature="", out_signature="b")
    def ShortcutSessionOpen(self):
        return self.shortcut_session is not None

    @dbus.service.method(CONTROL, in_signature="", out_signature="")
    def Quit(self):
        GLib.idle_add(loop.quit)


if __name__ == "__main__":
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    backend = Backend(bus)
    name = dbus.service.BusName(BUS_NAME, bus)
    loop = GLib.MainLoop()
    print("ready", flush=True)
    loop.run()
    sys.exit(0)
