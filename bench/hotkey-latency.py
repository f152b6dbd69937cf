#!/usr/bin/env python3
"""How fast Shift+F10 brings the real program's window forward, measured from outside.

Starts build/Pelomira on a display of its own (Xvfb with openbox) over the
largest layout: 254 pages of 100 items, a quarter folders, a quarter text
documents whose default application has a themed icon, a quarter desktop
entries with themed icons, and a quarter items with a 32 x 32 PNG of their
own. Then, in each of three cases, it presses Shift+F10 through XTEST and
times, from the press, until the X server says the window is forward:

  minimised   the window was iconified: until it is mapped again, is
              _NET_ACTIVE_WINDOW and is the top of _NET_CLIENT_LIST_STACKING
  behind      another window covers it and has the focus: until it is
              active and on top
  active      the window is already active and on top, the keyboard in its
              icons: until the icons' context menu, which the key opens
              there, is mapped

Everything is heard as X events on a connection of this program's own, so
that the measuring takes no processor from the program, and the press is
made on that same connection, so that no process start lies between the
clock and the key. Prints the median, the least and the most of the
presses of each case, and the time until the program's activation request
in the first two.

  bench/hotkey-latency.py [--presses N] [--program build/Pelomira] [--pages P] [--items I]

Needs Xvfb, openbox, xdotool and the X libraries libX11 and libXtst (of
xvfb and xdotool's dependencies). Pin it away from busy cores, for example
taskset -c 8-14 bench/hotkey-latency.py.
"""

import argparse
import ctypes
import ctypes.util
import os
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib

from xdisplay import Display

# X protocol numbers.
UNMAP_NOTIFY, MAP_NOTIFY = 18, 19
PROPERTY_NOTIFY, CLIENT_MESSAGE = 28, 33
STRUCTURE_NOTIFY_MASK = 1 << 17
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
SUBSTRUCTURE_REDIRECT_MASK = 1 << 20
PROPERTY_CHANGE_MASK = 1 << 22
XK_SHIFT_L = 0xFFE1
XK_ESCAPE = 0xFF1B
XK_F10 = 0xFFC7


def write(path, data):
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def png(seed):
    """A 32 x 32 RGBA PNG, different for every seed."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    rows = b"".join(
        b"\0" + bytes(v for x in range(32) for v in ((seed * 7 + x) & 0xFF, (seed >> 3) & 0xFF, (y * 8) & 0xFF, 255))
        for y in range(32))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 32, 32, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


THEMED = ("accessories-calculator-symbolic", "accessories-text-editor-symbolic", "help-browser-symbolic",
          "preferences-desktop-display-symbolic", "preferences-color-symbolic", "goa-panel-symbolic")


def make_world(work):
    """The XDG folders of a desktop of its own: a text editor that opens
    text/plain, and desktop entries to register as items."""
    world = {name: os.path.join(work, name) for name in ("home", "config", "data", "cache")}
    for folder in world.values():
        os.makedirs(folder)
    apps = os.path.join(world["data"], "applications")
    os.makedirs(apps)
    write(os.path.join(apps, "pelomira-bench-editor.desktop"),
          "[Desktop Entry]\nType=Application\nName=Editor\nExec=/bin/true %f\n"
          "Icon=accessories-text-editor-symbolic\nMimeType=text/plain;\n")
    write(os.path.join(world["config"], "mimeapps.list"),
          "[Default Applications]\ntext/plain=pelomira-bench-editor.desktop\n")
    return dict(HOME=world["home"], XDG_CONFIG_HOME=world["config"], XDG_DATA_HOME=world["data"],
                XDG_CACHE_HOME=world["cache"])


def make_largest(folder, files, pages, items):
    """Pages of items in the mix of a real user's: folders, documents,
    desktop entries and pictures of their own, each kind a quarter."""
    for kind in ("folders", "documents", "entries", "pictures"):
        os.makedirs(os.path.join(files, kind))
    for t, name in enumerate(THEMED):
        write(os.path.join(files, "entries", f"{t}.desktop"),
              f"[Desktop Entry]\nType=Application\nName=App {t}\nExec=/bin/true\nIcon={name}\n")
    columns = 8
    names = ""
    for n in range(pages):
        records = []
        for k in range(items):
            kind = k % 4
            if kind == 0:
                path = os.path.join(files, "folders", f"{n}-{k}")
                os.mkdir(path)
                icon_path = "0"
            elif kind == 1:
                path = os.path.join(files, "documents", f"{n}-{k}.txt")
                write(path, f"メモ {n} {k}\n")
                icon_path = path
            elif kind == 2:
                path = os.path.join(files, "entries", f"{(n * items + k) % len(THEMED)}.desktop")
                icon_path = path
            else:
                path = os.path.join(files, "pictures", f"{n}-{k}.png")
                write(path, png(n * items + k))
                icon_path = path
            records.append(f"アイテム{k}\r\n{path}\r\n{icon_path}\r\n{k % columns * 75}\r\n{k // columns * 75}\r\n"
                           f"{k}\r\n\r\n")
        write(os.path.join(folder, f"F_Page{n}.inf"), "".join(records))
        names += f"ページ{n}\r\n"
    write(os.path.join(folder, "F_Page.inf"), "0\r\n0\r\n0\r\n614\r\n351\r\n" + names + "//HIDE PAGES//\r\n")
    write(os.path.join(folder, "F_State.inf"), "上側\r\n0\r\nフリー\r\n\r\nMethod1\r\n")


class X:
    """One connection to the display through libX11 and libXtst: events as
    they arrive, the few properties asked for, XTEST keys and a window of
    its own to cover the program with."""

    def __init__(self, display):
        x = self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        vp, ul, c_int = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int
        for name, res, args in (
                ("XOpenDisplay", vp, [ctypes.c_char_p]), ("XDefaultRootWindow", ul, [vp]),
                ("XSelectInput", c_int, [vp, ul, ctypes.c_long]), ("XSync", c_int, [vp, c_int]),
                ("XFlush", c_int, [vp]), ("XConnectionNumber", c_int, [vp]), ("XPending", c_int, [vp]),
                ("XNextEvent", c_int, [vp, vp]), ("XCloseDisplay", c_int, [vp]),
                ("XInternAtom", ul, [vp, ctypes.c_char_p, c_int]), ("XKeysymToKeycode", ctypes.c_ubyte, [vp, ul]),
                ("XGetWindowProperty", c_int, [vp, ul, ul, ctypes.c_long, ctypes.c_long, c_int, ul,
                                               ctypes.POINTER(ul), ctypes.POINTER(c_int), ctypes.POINTER(ul),
                                               ctypes.POINTER(ul), ctypes.POINTER(vp)]),
                ("XFree", c_int, [vp]), ("XSendEvent", c_int, [vp, ul, c_int, ctypes.c_long, vp]),
                ("XCreateSimpleWindow", ul, [vp, ul, c_int, c_int, ctypes.c_uint, ctypes.c_uint, ctypes.c_uint,
                                             ul, ul]),
                ("XMapWindow", c_int, [vp, ul]), ("XStoreName", c_int, [vp, ul, ctypes.c_char_p])):
            getattr(x, name).restype = res
            getattr(x, name).argtypes = args
        self.xtst.XTestFakeKeyEvent.argtypes = [vp, ctypes.c_uint, c_int, ul]
        self.dpy = x.XOpenDisplay(display.encode())
        if not self.dpy:
            sys.exit(f"cannot open display {display}")
        self.root = x.XDefaultRootWindow(self.dpy)
        self.atoms = {n: x.XInternAtom(self.dpy, n.encode(), 0) for n in (
            "_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST_STACKING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
            "WM_CHANGE_STATE", "_NET_SUPPORTING_WM_CHECK")}
        # Structure notify on the root hears the activation requests that
        # clients send there, substructure notify the maps of its children,
        # the program's popup menu among them.
        x.XSelectInput(self.dpy, self.root, PROPERTY_CHANGE_MASK | STRUCTURE_NOTIFY_MASK | SUBSTRUCTURE_NOTIFY_MASK)
        x.XSync(self.dpy, 0)
        self.fd = x.XConnectionNumber(self.dpy)
        self.event = (ctypes.c_long * 24)()

    def watch(self, window):
        self.x.XSelectInput(self.dpy, window, STRUCTURE_NOTIFY_MASK | PROPERTY_CHANGE_MASK)
        self.x.XSync(self.dpy, 0)

    def property(self, window, name):
        """The 32-bit values of a property as a list."""
        kind, fmt, n, after, data = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong(), \
            ctypes.c_void_p()
        if self.x.XGetWindowProperty(self.dpy, window, self.atoms[name], 0, 4096, 0, 0, ctypes.byref(kind),
                                     ctypes.byref(fmt), ctypes.byref(n), ctypes.byref(after),
                                     ctypes.byref(data)) != 0 or not data.value:
            return []
        values = list((ctypes.c_ulong * n.value).from_address(data.value)) if fmt.value == 32 else []
        self.x.XFree(data)
        return values

    def events(self, timeout):
        """Yields (time, type, window, atom or message type, first datum) as
        events arrive, until the timeout."""
        end = time.perf_counter() + timeout
        e = self.event
        while True:
            while self.x.XPending(self.dpy):
                self.x.XNextEvent(self.dpy, e)
                yield time.perf_counter(), e[0] & 0xFFFFFFFF, e[4] & 0xFFFFFFFF, e[5], e[7]
            left = end - time.perf_counter()
            if left <= 0:
                return
            select.select([self.fd], [], [], left)

    def drain(self):
        for _ in self.events(0):
            pass

    def press(self, keysym):
        key = self.x.XKeysymToKeycode(self.dpy, keysym)
        self.xtst.XTestFakeKeyEvent(self.dpy, key, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.dpy, key, 0, 0)
        self.x.XFlush(self.dpy)

    def press_shift_f10(self):
        """Shift+F10 through XTEST, pressed and released; the time just before
        the press leaves for the server."""
        shift = self.x.XKeysymToKeycode(self.dpy, XK_SHIFT_L)
        f10 = self.x.XKeysymToKeycode(self.dpy, XK_F10)
        self.xtst.XTestFakeKeyEvent(self.dpy, shift, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.dpy, f10, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.dpy, f10, 0, 0)
        self.xtst.XTestFakeKeyEvent(self.dpy, shift, 0, 0)
        began = time.perf_counter()
        self.x.XFlush(self.dpy)
        return began

    def client_message(self, window, kind, *data):
        event = (ctypes.c_long * 24)()
        event[0] = CLIENT_MESSAGE
        event[4] = window
        event[5] = self.atoms[kind]
        ctypes.c_int.from_address(ctypes.addressof(event) + 48).value = 32
        for i, value in enumerate(data):
            event[7 + i] = value
        self.x.XSendEvent(self.dpy, self.root, 0, SUBSTRUCTURE_REDIRECT_MASK | SUBSTRUCTURE_NOTIFY_MASK, event)
        self.x.XFlush(self.dpy)

    def cover(self):
        """A window of its own over the whole screen."""
        window = self.x.XCreateSimpleWindow(self.dpy, self.root, 0, 0, 1280, 800, 0, 0, 0x808080)
        self.x.XStoreName(self.dpy, window, b"cover")
        self.watch(window)
        self.x.XMapWindow(self.dpy, window)
        self.x.XFlush(self.dpy)
        return window

    def close(self):
        self.x.XCloseDisplay(self.dpy)


class Forward:
    """What the server has said of the program's window since the press."""

    def __init__(self, x, window, mapped):
        self.x, self.window, self.mapped = x, window, mapped
        self.active = x.property(x.root, "_NET_ACTIVE_WINDOW")[:1] == [window]
        self.top = x.property(x.root, "_NET_CLIENT_LIST_STACKING")[-1:] == [window]
        self.requested = None
        self.menu = None

    def hear(self, at, kind, window, atom, datum):
        if kind == MAP_NOTIFY and window == self.window:
            self.mapped = True
        elif kind == MAP_NOTIFY and window == self.x.root and atom != self.window:
            # A window of the root's own mapped: in the active case, the
            # popup menu (the only window that appears there).
            if self.menu is None:
                self.menu = at
        elif kind == UNMAP_NOTIFY and window == self.window:
            self.mapped = False
        elif kind == PROPERTY_NOTIFY and window == self.x.root and atom == self.x.atoms["_NET_ACTIVE_WINDOW"]:
            self.active = self.x.property(self.x.root, "_NET_ACTIVE_WINDOW")[:1] == [self.window]
        elif kind == PROPERTY_NOTIFY and window == self.x.root and atom == self.x.atoms["_NET_CLIENT_LIST_STACKING"]:
            self.top = self.x.property(self.x.root, "_NET_CLIENT_LIST_STACKING")[-1:] == [self.window]
        elif kind == CLIENT_MESSAGE and window == self.window and atom == self.x.atoms["_NET_ACTIVE_WINDOW"]:
            if self.requested is None:
                self.requested = at

    def there(self):
        return self.mapped and self.active and self.top


def wait_until(x, condition, what, timeout=10):
    for event in x.events(timeout):
        condition.hear(*event)
        if condition.there():
            return
    if not condition.there():
        sys.exit(f"timed out waiting for {what}")


def set_up(x, case, window, cover):
    """Brings the program's window into the case's state and waits until the
    server says it is so; then lets everything settle."""
    if case == "minimised":
        x.client_message(window, "WM_CHANGE_STATE", 3)
        for _ in x.events(10):
            hidden = x.atoms["_NET_WM_STATE_HIDDEN"] in x.property(window, "_NET_WM_STATE")
            active = x.property(x.root, "_NET_ACTIVE_WINDOW")[:1] == [window]
            if hidden and not active:
                break
        else:
            sys.exit("the window did not minimise")
    elif case == "behind":
        # The pager's kind of request (source 2): the window manager obeys
        # it at once.
        x.client_message(cover, "_NET_ACTIVE_WINDOW", 2, 0, 0)
        wait_until(x, Forward(x, cover, True), "the cover to come forward")
    else:
        x.client_message(window, "_NET_ACTIVE_WINDOW", 2, 0, 0)
        wait_until(x, Forward(x, window, True), "the window to come forward")
    time.sleep(0.4)
    x.drain()


def press_once(x, case, window):
    """Returns (seconds to forward, seconds to the activation request)."""
    mapped = case != "minimised"
    state = Forward(x, window, mapped)
    began = x.press_shift_f10()
    for at, *rest in x.events(5):
        state.hear(at, *rest)
        if case == "active" and state.menu is not None:
            x.press(XK_ESCAPE)
            return state.menu - began, None
        if case != "active" and state.there():
            # The request may come after the window is already forward
            # (the window manager raises a mapped window of itself).
            for more in x.events(0.2):
                state.hear(*more)
                if state.requested is not None:
                    break
            requested = state.requested - began if state.requested is not None else None
            return at - began, requested
    sys.exit(f"no answer to Shift+F10 in case {case}")


def program_window(display, pid):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "Pelomira"],
                         env=dict(os.environ, DISPLAY=display), capture_output=True, text=True)
    found = out.stdout.split()
    return int(found[0]) if found else None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--presses", type=int, default=9)
    parser.add_argument("--pages", type=int, default=254)
    parser.add_argument("--items", type=int, default=100)
    parser.add_argument("--program", default=os.path.join(os.path.dirname(__file__), "..", "build", "Pelomira"))
    args = parser.parse_args()
    for tool in ("Xvfb", "openbox", "xdotool"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is needed")

    work = tempfile.mkdtemp(prefix="pelomira-hotkey-")
    display = None
    app = None
    try:
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        folder = os.path.join(work, "program")
        os.mkdir(folder)
        shutil.copy2(args.program, os.path.join(folder, "Pelomira"))
        world = make_world(work)
        make_largest(folder, os.path.join(work, "files"), args.pages, args.items)
        display = Display(need_window_manager=True)
        env = dict(os.environ, DISPLAY=display.name, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime, **world)
        for name in ("WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"):
            env.pop(name, None)
        x = X(display.name)
        # openbox is up once it names its check window on the root.
        for _ in range(100):
            if x.property(x.root, "_NET_SUPPORTING_WM_CHECK"):
                break
            time.sleep(0.1)
        else:
            sys.exit("openbox did not start")
        app = subprocess.Popen([os.path.join(folder, "Pelomira")], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        window = None
        for _ in range(200):
            for _ in x.events(0.1):
                pass
            if app.poll() is not None:
                sys.exit(f"the program ended at start with {app.returncode}")
            window = program_window(display.name, app.pid)
            if window:
                break
        if not window:
            sys.exit("the program's window did not appear")
        x.watch(window)
        cover = x.cover()
        # Let the start's work end and the quiet moment's save pass.
        time.sleep(4)
        x.drain()

        cases = ("minimised", "behind", "active")
        samples = {case: [] for case in cases}
        requests = {case: [] for case in cases}
        # The cases take turns, so that a machine that gets busier or quieter
        # moves them alike.
        for _ in range(args.presses):
            for case in cases:
                set_up(x, case, window, cover)
                forward, requested = press_once(x, case, window)
                samples[case].append(forward)
                if requested is not None:
                    requests[case].append(requested)
                if app.poll() is not None:
                    sys.exit(f"the program ended with {app.returncode}")
        ms = lambda s: f"{s * 1000:.1f} ms"
        print(f"largest layout: {args.pages} pages x {args.items} items, {args.presses} presses per case")
        print(f"{'case':<11} {'median':>9} {'least':>9} {'most':>9} {'request':>9}")
        for case in cases:
            v = samples[case]
            r = ms(statistics.median(requests[case])) if requests[case] else "-"
            print(f"{case:<11} {ms(statistics.median(v)):>9} {ms(min(v)):>9} {ms(max(v)):>9} {r:>9}")
        print("(from the XTEST press to the window mapped, active and on top; 'active': to the icons' "
              "context menu mapped; 'request': median to the program's activation request)")
        x.close()
    finally:
        if app and app.poll() is None:
            app.terminate()
            app.wait()
        if display:
            display.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
