"""Activates a running GTK program's window actions over its session bus.

A Gtk::Application exports the actions of each of its application windows
through the org.gtk.Actions interface, at "<application path>/window/<id>".
The program is NON_UNIQUE, so it owns no bus name of the application id (only
one made from its program folder): its connection is the one whose process
id is the program's. This is how a test
chooses a menu-bar entry where it has no pointer to open the menu: the
menu-bar titles offer no accessible action, but every entry names a window
action ("win.select-profile"), and activating the action is what the entry
does.
"""

from gi.repository import Gio, GLib

from atspi_driver import StepFailed, wait_until

_BUS = "org.freedesktop.DBus"
_BUS_PATH = "/org/freedesktop/DBus"


def _call(bus, name, path, interface, method, parameters=None, reply="()"):
    return bus.call_sync(name, path, interface, method, parameters,
                         GLib.VariantType.new(reply), Gio.DBusCallFlags.NONE, 5000, None).unpack()


class WindowActions:
    """The exported actions of the one application window of process `pid`,
    whose application object lives at `application_path`."""

    def __init__(self, pid, application_path, timeout=20.0):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.pid = pid
        self.name, self.path = wait_until(
            f"process {pid} to export a window's actions on the session bus",
            lambda: self._find(application_path), timeout)

    def _connection_of_process(self):
        for name in _call(self.bus, _BUS, _BUS_PATH, _BUS, "ListNames", reply="(as)")[0]:
            if not name.startswith(":"):
                continue
            try:
                pid = _call(self.bus, _BUS, _BUS_PATH, _BUS, "GetConnectionUnixProcessID",
                            GLib.Variant("(s)", (name,)), "(u)")[0]
            except GLib.Error:  # gone since the listing
                continue
            if pid == self.pid:
                return name
        return None

    def _find(self, application_path):
        name = self._connection_of_process()
        if name is None:
            return None
        windows = f"{application_path}/window"
        xml = _call(self.bus, name, windows, "org.freedesktop.DBus.Introspectable", "Introspect",
                    reply="(s)")[0]
        ids = [node.path for node in Gio.DBusNodeInfo.new_for_xml(xml).nodes]
        if len(ids) != 1:
            return None
        return name, f"{windows}/{ids[0]}"

    def names(self):
        return sorted(_call(self.bus, self.name, self.path, "org.gtk.Actions", "List",
                            reply="(as)")[0])

    def activate(self, action):
        """Activates the window action `action` (without its "win." prefix)."""
        try:
            offered = self.names()
            if action not in offered:
                raise StepFailed(f'the main window offers no action "{action}": {offered}')
            _call(self.bus, self.name, self.path, "org.gtk.Actions", "Activate",
                  GLib.Variant("(sava{sv})", (action, [], {})))
        except GLib.Error as error:
            raise StepFailed(f'activating the window action "{action}" failed: {error.message}')
