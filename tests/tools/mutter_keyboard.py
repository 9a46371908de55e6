#!/usr/bin/python3
"""Gives a headless mutter's seat a keyboard: mutter adds a virtual keyboard to its seat only
once some input arrives, and without one no client ever gets keyboard focus (so no client can
set the clipboard). This opens a remote desktop session on the session bus, starts it and sends
one key press and release (Shift, which types nothing).

  mutter_keyboard.py [TIMEOUT]

Prints "ready" once the key went through, then keeps the session (and with it the keyboard)
open until the process is ended. Waits up to TIMEOUT seconds (10) for mutter to offer its
remote desktop interface; exits 1 with a message when it does not."""
import signal
import sys
import time

import dbus

BUS_NAME = "org.gnome.Mutter.RemoteDesktop"
PATH = "/org/gnome/Mutter/RemoteDesktop"
SESSION = "org.gnome.Mutter.RemoteDesktop.Session"
SHIFT_L = 0xFFE1


def remote_desktop(bus, timeout):
    """The remote desktop object, once mutter owns its name on the bus."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            if bus.name_has_owner(BUS_NAME):
                return bus.get_object(BUS_NAME, PATH)
        except dbus.exceptions.DBusException:
            pass
        if time.monotonic() > deadline:
            raise TimeoutError("mutter offers no %s on the session bus" % BUS_NAME)
        time.sleep(0.05)


def main():
    timeout = float(sys.argv[1]) if len(sys.argv) > 1 else 10.0
    bus = dbus.SessionBus()
    try:
        manager = dbus.Interface(remote_desktop(bus, timeout), BUS_NAME)
        path = manager.CreateSession(timeout=timeout)
        session = dbus.Interface(bus.get_object(BUS_NAME, path), SESSION)
        session.Start(timeout=timeout)
        session.NotifyKeyboardKeysym(dbus.UInt32(SHIFT_L), True, timeout=timeout)
        session.NotifyKeyboardKeysym(dbus.UInt32(SHIFT_L), False, timeout=timeout)
    except (dbus.exceptions.DBusException, TimeoutError) as e:
        print("cannot give mutter a keyboard: %s" % e, file=sys.stderr)
        return 1
    print("ready", flush=True)
    # The session, and the keyboard with it, lasts as long as this connection.
    while True:
        signal.pause()


if __name__ == "__main__":
    sys.exit(main())
