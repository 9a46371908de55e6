"""Watches an X display for a window taking a title, as it happens: every window's property
changes are selected (new windows as they are created), so the moment a title is set is read
from the event stream instead of polled with one xdotool process per look (which takes
several milliseconds each on a busy machine and blurs the times measured). libX11 by ctypes.
"""
import ctypes
import ctypes.util
import select
import time

_x = ctypes.CDLL(ctypes.util.find_library("X11"))

_CREATE_NOTIFY = 16
_PROPERTY_NOTIFY = 28
_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
_PROPERTY_CHANGE_MASK = 1 << 22


class _AnyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong)]


class _CreateEvent(ctypes.Structure):
    _fields_ = _AnyEvent._fields_ + [("window_created", ctypes.c_ulong)]


class _PropertyEvent(ctypes.Structure):
    _fields_ = _AnyEvent._fields_ + [("atom", ctypes.c_ulong)]


class _Event(ctypes.Union):
    _fields_ = [("any", _AnyEvent), ("create", _CreateEvent), ("property", _PropertyEvent),
                ("pad", ctypes.c_long * 24)]


_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_ignore_errors = _ERROR_HANDLER(lambda display, error: 0)  # windows that went meanwhile

_x.XOpenDisplay.restype = ctypes.c_void_p
_x.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x.XDefaultRootWindow.restype = ctypes.c_ulong
_x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
_x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                          ctypes.POINTER(ctypes.c_ulong),
                          ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                          ctypes.POINTER(ctypes.c_uint)]
_x.XFree.argtypes = [ctypes.c_void_p]
_x.XInternAtom.restype = ctypes.c_ulong
_x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x.XPending.argtypes = [ctypes.c_void_p]
_x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_Event)]
_x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
_x.XConnectionNumber.argtypes = [ctypes.c_void_p]
_x.XFlush.argtypes = [ctypes.c_void_p]
_x.XSetErrorHandler(_ignore_errors)


class TitleWatch:
    """The windows of the display named `display` (":1"), watched for the title `title`."""

    def __init__(self, display, title):
        self.display = _x.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError("cannot open display " + display)
        self.title = title.encode()
        self.name_atom = _x.XInternAtom(self.display, b"WM_NAME", 0)
        self.fd = _x.XConnectionNumber(self.display)
        self._watch_tree(_x.XDefaultRootWindow(self.display))
        _x.XFlush(self.display)

    def _watch(self, window):
        _x.XSelectInput(self.display, window, _SUBSTRUCTURE_NOTIFY_MASK | _PROPERTY_CHANGE_MASK)

    def _watch_tree(self, window):
        self._watch(window)
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if _x.XQueryTree(self.display, window, ctypes.byref(root), ctypes.byref(parent),
                         ctypes.byref(children), ctypes.byref(count)):
            kids = [children[i] for i in range(count.value)]
            if children:
                _x.XFree(children)
            for kid in kids:
                self._watch_tree(kid)

    def _titled(self, window):
        name = ctypes.c_char_p()
        if not _x.XFetchName(self.display, window, ctypes.byref(name)) or not name.value:
            return False
        found = name.value == self.title
        _x.XFree(name)
        return found

    def wait(self, timeout=20.0, shown=True):
        """Waits until a window takes the title (shown) or one drops it (not shown); returns
        time.perf_counter() as the event was read."""
        deadline = time.perf_counter() + timeout
        event = _Event()
        while True:
            while _x.XPending(self.display):
                _x.XNextEvent(self.display, ctypes.byref(event))
                if event.any.type == _CREATE_NOTIFY:
                    self._watch(event.create.window_created)
                    _x.XFlush(self.display)
                elif event.any.type == _PROPERTY_NOTIFY and event.property.atom == self.name_atom:
                    if self._titled(event.any.window) == shown:
                        return time.perf_counter()
            left = deadline - time.perf_counter()
            if left <= 0:
                raise RuntimeError("no window took the title " + self.title.decode())
            select.select([self.fd], [], [], left)
