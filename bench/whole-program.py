#!/usr/bin/env python3
"""Start and close of the real program, measured from outside.

Runs build/Pelomira on a virtual display of its own (Xvfb, with openbox when
it is installed) over two layouts, the largest one (253 visible and 255
hidden pages of 40 items, icons from 100 bitmaps) and an empty one (one page
without items), and prints the medians and their ratios:

  start   exec to the main window mapped
  close   SIGTERM to the end of the process, every data file unchanged
  rewrite the same close when every one of the 509 data files changed,
          against the floor of the same atomic rewrite done here (write the
          temporaries, one syncfs, rename each, flush the folder)
  memory  peak resident size, largest / empty

The map is heard as an X event, not polled for, so that the measuring takes
no processor from the program; the two layouts take turns run by run.
Absolute times wander on a shared machine; the ratios are what to compare.

With --desktop it times instead the desktop icon page: a home and a desktop
folder of its own (named in user-dirs.dirs) of 0, 1,000, 10,000 and 20,000
files and folders, each with the F_DTI.inf its previous run wrote, one row in
ten there given a picture file of its own choosing, and prints the start and
the close (which writes F_DTI.inf and puts every desktop icon's standard
image back) for each, with the time per file.

With --mix it times the start, the peak memory and the close (files
unchanged) over a realistic mix of items at 0 (one empty page), 5,000 (50
pages of 100), 25,400 (254 of 100) and 127,000 icons (254 of 500): a quarter
folders, a quarter documents whose default application has a themed icon, a
quarter desktop entries registered as items (themed icons) and a quarter
items with a 32 x 32 PNG of their own. Each layout runs in a world of its own
(home, XDG folders, the cache) after a previous run wrote its files, and the
table gives each figure with its ratio to the empty start.

With --against OTHER, the mix is timed for both builds in turns, each in
worlds of its own, and a table is printed for each: before and after a
change, measured in one run on one machine.

  bench/whole-program.py [--runs N] [--program build/Pelomira] [--desktop | --mix [--against OTHER]]
"""

import argparse
import ctypes
import ctypes.util
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import struct
import tempfile
import time
import zlib

from xdisplay import Display

LIBC = ctypes.CDLL(None, use_errno=True)


def bitmap(seed):
    def u16(v):
        return bytes([v & 0xFF, (v >> 8) & 0xFF])

    def u32(v):
        return u16(v & 0xFFFF) + u16(v >> 16)

    size = 32 * 32 * 3
    head = b"BM" + u32(54 + size) + u32(0) + u32(54) + u32(40) + u32(32) + u32(32) + u16(1) + u16(24)
    head += u32(0) + u32(size) + u32(2835) + u32(2835) + u32(0) + u32(0)
    return head + bytes((seed * 37 + i) & 0xFF for i in range(size))


def write(path, text):
    with open(path, "wb") as f:
        f.write(text if isinstance(text, bytes) else text.encode("utf-8"))


def make_largest(folder):
    icons = os.path.join(folder, "icons")
    os.mkdir(icons)
    for i in range(100):
        write(os.path.join(icons, f"{i}.bmp"), bitmap(i))
    page = "".join(
        f"アイテム{k}\r\n/home/user/文書/{k}.txt\r\n{icons}/{k * 7 % 100}.bmp\r\n{k % 8 * 75}\r\n{k // 8 * 75}\r\n{k}\r\n\r\n"
        for k in range(40))
    names = "".join(f"ページ{n}\r\n" for n in range(253))
    hidden = "".join(f"隠し{h}\r\n" for h in range(255))
    for n in range(253):
        write(os.path.join(folder, f"F_Page{n}.inf"), page)
    for h in range(255):
        write(os.path.join(folder, f"H_Page{h}.inf"), page)
    write(os.path.join(folder, "F_Page.inf"), "0\r\n0\r\n0\r\n614\r\n351\r\n" + names + "//HIDE PAGES//\r\n" + hidden)
    write(os.path.join(folder, "F_State.inf"), "上側\r\n0\r\nフリー\r\n\r\nMethod1\r\n")


def make_empty(folder):
    write(os.path.join(folder, "F_Page.inf"), "0\r\n0\r\n0\r\n614\r\n351\r\nよく使うフォルダ\r\n//HIDE PAGES//\r\n")
    write(os.path.join(folder, "F_Page0.inf"), "")
    write(os.path.join(folder, "F_State.inf"), "上側\r\n0\r\nフリー\r\n\r\nMethod1\r\n")


def data_files(folder):
    return sorted(n for n in os.listdir(folder) if n.endswith(".inf"))


def mapped_window(display, pid):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "Pelomira"],
                         env=dict(os.environ, DISPLAY=display), capture_output=True, text=True)
    return out.stdout.strip()


class MapWatch:
    """Hears every top-level window mapped on the display, as it happens.

    Asking over and over whether the window is there yet would take the CPU
    from the program being timed (the machine may have only two cores) and
    would see the map only at the next question; this waits on the X
    connection instead and takes the time when the server's event arrives."""

    MAP_NOTIFY = 19
    SUBSTRUCTURE_NOTIFY_MASK = 1 << 19

    def __init__(self, display):
        x11 = self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x11.XPending.argtypes = [ctypes.c_void_p]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = x11.XOpenDisplay(display.encode())
        if not self.dpy:
            sys.exit(f"cannot open display {display}")
        x11.XSelectInput(self.dpy, x11.XDefaultRootWindow(self.dpy), self.SUBSTRUCTURE_NOTIFY_MASK)
        x11.XSync(self.dpy, 1)
        self.fd = x11.XConnectionNumber(self.dpy)
        self.event = (ctypes.c_long * 24)()

    def next_map(self, timeout):
        """The time a top-level window was next mapped, or None at the timeout."""
        end = time.perf_counter() + timeout
        while True:
            while self.x11.XPending(self.dpy):
                self.x11.XNextEvent(self.dpy, self.event)
                if self.event[0] & 0xFFFFFFFF == self.MAP_NOTIFY:
                    return time.perf_counter()
            left = end - time.perf_counter()
            if left <= 0:
                return None
            select.select([self.fd], [], [], left)

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


def run_once(program, display, runtime, world=None):
    """Start, wait for the window, let it settle, close. Returns (start s, close s, peak KiB)."""
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime, **(world or {}))
    env.pop("WAYLAND_DISPLAY", None)
    watch = MapWatch(display)
    began = time.perf_counter()
    app = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while True:
        mapped = watch.next_map(0.5)
        if app.poll() is not None:
            sys.exit(f"the program ended at start with {app.returncode}")
        # Whatever window was mapped, the time counts once the program's
        # main window is seen mapped.
        if mapped is not None and mapped_window(display, app.pid):
            break
    watch.close()
    started = mapped - began
    time.sleep(1.0)
    began = time.perf_counter()
    os.kill(app.pid, signal.SIGTERM)
    _, status, usage = os.wait4(app.pid, 0)
    closed = time.perf_counter() - began
    app.returncode = os.waitstatus_to_exitcode(status)
    if app.returncode != 0:
        sys.exit(f"the program ended with {app.returncode}")
    return started, closed, usage.ru_maxrss


def touch_all(folder):
    """Makes every data file differ from what the close writes, with the same
    lines: its first line ends with a lone LF."""
    for name in data_files(folder):
        path = os.path.join(folder, name)
        with open(path, "rb") as f:
            data = f.read()
        write(path, data.replace(b"\r\n", b"\n", 1) if b"\r\n" in data else data + b"\n")


def atomic_rewrite_floor(folder, contents):
    fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    began = time.perf_counter()
    for name, data in contents.items():
        t = os.open(os.path.join(folder, name + ".tmp"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        os.write(t, data)
        os.close(t)
    LIBC.syncfs(fd)
    for name in contents:
        os.rename(os.path.join(folder, name + ".tmp"), os.path.join(folder, name))
    os.fsync(fd)
    took = time.perf_counter() - began
    os.close(fd)
    return took


def icon(seed):
    """A .ico file of one 32 x 32 picture of 32 bits, different for every seed."""
    def u16(v):
        return bytes([v & 0xFF, (v >> 8) & 0xFF])

    def u32(v):
        return u16(v & 0xFFFF) + u16(v >> 16)

    pixels = bytes((seed * 53 + i) & 0xFF if i % 4 != 3 else 0xFF for i in range(32 * 32 * 4))
    mask = bytes(32 * 4)
    info = u32(40) + u32(32) + u32(64) + u16(1) + u16(32) + u32(0) + u32(len(pixels) + len(mask)) + u32(0) * 4
    data = info + pixels + mask
    return u16(0) + u16(1) + u16(1) + bytes([32, 32, 0, 0]) + u16(1) + u16(32) + u32(len(data)) + u32(22) + data


DESKTOP_SIZES = (0, 1000, 10000, 20000)


def make_desktop(world, count):
    """A home of its own whose desktop folder holds count entries: folders,
    pictures, documents and notes in the proportions of a cluttered desktop.
    Gives the environment that makes the program see it."""
    home = os.path.join(world, "home")
    config = os.path.join(world, "config")
    desktop = os.path.join(home, "デスクトップ")
    for folder in (home, config, desktop, os.path.join(world, "data"), os.path.join(world, "cache")):
        os.makedirs(folder, exist_ok=True)
    write(os.path.join(config, "user-dirs.dirs"), 'XDG_DESKTOP_DIR="$HOME/デスクトップ"\n')
    for n in range(count):
        kind = n % 10
        if kind == 0:
            os.mkdir(os.path.join(desktop, f"フォルダ{n:05}"))
        elif kind == 1:
            write(os.path.join(desktop, f"写真{n:05}.png"), b"")
        elif kind == 2:
            write(os.path.join(desktop, f"資料{n:05}.pdf"), b"%PDF-1.4\n")
        else:
            write(os.path.join(desktop, f"メモ{n:05}.txt"), f"メモ {n}\n")
    return dict(HOME=home, XDG_CONFIG_HOME=config, XDG_DATA_HOME=os.path.join(world, "data"),
                XDG_CACHE_HOME=os.path.join(world, "cache"))


def choose_pictures(folder, icons):
    """Gives one row in ten of the stored desktop icon file a picture file,
    as a user who changed them in an earlier run has."""
    path = os.path.join(folder, "F_DTI.inf")
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    for r in range(0, len(lines) - 6, 70):
        lines[r + 2] = os.path.join(icons, f"{r // 70 % 10}.ico").encode()
    write(path, b"\r\n".join(lines))


def desktop_main(args, work, runtime, display):
    icons = os.path.join(work, "icons")
    os.mkdir(icons)
    for i in range(10):
        write(os.path.join(icons, f"{i}.ico"), icon(i))
    layouts = {}
    for count in DESKTOP_SIZES:
        world = os.path.join(work, f"desktop-{count}")
        folder = os.path.join(world, "program")
        os.makedirs(folder)
        shutil.copy2(args.program, os.path.join(folder, "Pelomira"))
        make_empty(folder)
        env = make_desktop(world, count)
        # The previous run, which wrote the desktop icon file.
        run_once(os.path.join(folder, "Pelomira"), display.name, runtime, env)
        choose_pictures(folder, icons)
        layouts[count] = (folder, env)
    time.sleep(3)

    samples = {count: {"start": [], "close": []} for count in layouts}
    for _ in range(args.runs):
        for count, (folder, env) in layouts.items():
            s, c, _ = run_once(os.path.join(folder, "Pelomira"), display.name, runtime, env)
            samples[count]["start"].append(s)
            samples[count]["close"].append(c)
            time.sleep(2.5)
    base = {k: statistics.median(samples[0][k]) for k in ("start", "close")}
    print(f"{'files':>7} {'start':>9} {'close':>9} {'start/file':>11} {'close/file':>11}")
    for count, values in samples.items():
        s, c = statistics.median(values["start"]), statistics.median(values["close"])
        per = lambda t, b: f"{(t - b) / count * 1e6:.0f} µs" if count else "-"
        print(f"{count:>7} {s * 1000:>6.0f} ms {c * 1000:>6.0f} ms {per(s, base['start']):>11} "
              f"{per(c, base['close']):>11}")
    print(f"(medians of {args.runs}; per file: above the empty desktop)")

MIX_SIZES = ((0, 1, 0), (5000, 50, 100), (25400, 254, 100), (127000, 254, 500))
THEMED = ("text-x-generic", "image-x-generic", "audio-x-generic", "video-x-generic", "application-x-executable",
          "computer", "printer", "drive-harddisk", "input-gaming", "package-x-generic", "font-x-generic",
          "text-html", "x-office-address-book", "media-optical", "audio-headphones", "drive-removable-media")


def png(seed):
    """A 32 x 32 RGB PNG, different for every seed."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    colour = bytes([seed & 0xFF, (seed >> 8) & 0xFF, (seed >> 16) & 0xFF])
    rows = b"".join(b"\0" + colour * 16 + bytes([(seed * 7 + y) & 0xFF, y * 8, 255 - y * 8]) * 16 for y in range(32))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 32, 32, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b""))


def make_mix_world(world, pages, per_page):
    """The folders of one user with pages x per_page items of the mix; returns the environment."""
    home, data, config = (os.path.join(world, n) for n in ("home", "data", "config"))
    apps = os.path.join(data, "applications")
    for folder in (home, apps, config, os.path.join(world, "cache"), os.path.join(home, "docs"),
                   os.path.join(home, "folders"), os.path.join(world, "pictures")):
        os.makedirs(folder, exist_ok=True)
    viewer = os.path.join(apps, "mix-viewer.desktop")
    write(viewer, "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %f\nIcon=accessories-text-editor\n"
                  "MimeType=text/plain;\n")
    write(os.path.join(config, "mimeapps.list"), "[Default Applications]\ntext/plain=mix-viewer.desktop\n")
    entries = []
    for i, name in enumerate(THEMED):
        entries.append(os.path.join(apps, f"mix-app{i}.desktop"))
        write(entries[-1], f"[Desktop Entry]\nType=Application\nName=App {i}\nExec=true\nIcon={name}\n")
    for i in range(100):
        write(os.path.join(home, "docs", f"{i}.txt"), f"document {i}\n")
        os.makedirs(os.path.join(home, "folders", str(i)), exist_ok=True)
    folder = os.path.join(world, "program")
    os.makedirs(folder)
    serial = 0
    for n in range(pages):
        records = []
        for k in range(per_page):
            kind, at = k % 4, f"{k % 10 * 75}\r\n{k // 10 * 75}\r\n{k}\r\n\r\n"
            if kind == 0:
                records.append(f"フォルダ{k}\r\n{home}/folders/{k % 100}\r\n0\r\n" + at)
            elif kind == 1:
                records.append(f"文書{k}.txt\r\n{home}/docs/{k % 100}.txt\r\n{viewer}\r\n" + at)
            elif kind == 2:
                entry = entries[k % len(entries)]
                records.append(f"アプリ{k}\r\n{entry}\r\n{entry}\r\n" + at)
            else:
                picture = os.path.join(world, "pictures", f"{serial}.png")
                write(picture, png(serial))
                serial += 1
                records.append(f"絵{k}\r\n{picture}\r\n{picture}\r\n" + at)
        write(os.path.join(folder, f"F_Page{n}.inf"), "".join(records))
    names = "".join(f"ページ{n}\r\n" for n in range(pages))
    write(os.path.join(folder, "F_Page.inf"), "0\r\n0\r\n0\r\n614\r\n351\r\n" + names + "//HIDE PAGES//\r\n")
    write(os.path.join(folder, "F_State.inf"), "上側\r\n0\r\nフリー\r\n\r\nMethod1\r\n")
    return folder, {"HOME": home, "XDG_DATA_HOME": data, "XDG_CONFIG_HOME": config,
                    "XDG_CACHE_HOME": os.path.join(world, "cache"), "XDG_DATA_DIRS": "/usr/share"}


def mix_main(args, work, runtime, display):
    programs = [("this build", args.program)] + ([("against", args.against)] if args.against else [])
    layouts = {}
    for label, program in programs:
        for icons, pages, per_page in MIX_SIZES:
            folder, env = make_mix_world(os.path.join(work, f"mix-{len(layouts)}"), pages, per_page)
            shutil.copy2(program, os.path.join(folder, "Pelomira"))
            layouts[label, icons] = (folder, env)
    # The pictures settle (a file changed in the last two seconds may change
    # again unseen, so its picture is not kept), then the previous run
    # writes the files as the program keeps them, the cache of pictures
    # included: the runs timed are those of a user who started before.
    time.sleep(3)
    for folder, env in layouts.values():
        run_once(os.path.join(folder, "Pelomira"), display.name, runtime, env)
    time.sleep(3)
    samples = {key: {"start": [], "close": [], "peak": []} for key in layouts}
    for _ in range(args.runs):
        for key, (folder, env) in layouts.items():
            s, c, m = run_once(os.path.join(folder, "Pelomira"), display.name, runtime, env)
            for name, value in (("start", s), ("close", c), ("peak", m)):
                samples[key][name].append(value)
            time.sleep(2.5)
    figures = {key: {k: statistics.median(v) for k, v in values.items()} for key, values in samples.items()}
    ratio = lambda v, b: f"({v / b:.1f}x)"
    for label, program in programs:
        base = figures[label, 0]
        if len(programs) > 1:
            print(f"{label}: {program}")
        print(f"| {'Icons':<26} | {'Start to window':>17} | {'Peak memory':>19} | {'Close, files unchanged':>22} |")
        print(f"|{'-' * 28}|{'-' * 19}|{'-' * 21}|{'-' * 24}|")
        for icons, pages, per_page in MIX_SIZES:
            f = figures[label, icons]
            name = "0 (one empty page)" if not icons else f"{icons:,} ({pages} pages x {per_page})"
            print(f"| {name:<26} | {f['start'] * 1000:>5.0f} ms {ratio(f['start'], base['start']):>8} | "
                  f"{f['peak'] / 1024:>6.1f} MiB {ratio(f['peak'], base['peak']):>8} | "
                  f"{f['close'] * 1000:>5.0f} ms {ratio(f['close'], base['close']):>13} |")
    print(f"(medians of {args.runs}; each ratio is to the empty start's figure of the same build;"
          f" the builds take turns run by run)")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--program", default=os.path.join(os.path.dirname(__file__), "..", "build", "Pelomira"))
    parser.add_argument("--desktop", action="store_true", help="time the desktop icon page over large desktop folders")
    parser.add_argument("--mix", action="store_true", help="time start, memory and close over the mix of items")
    parser.add_argument("--against", help="with --mix: another build of the program, timed in turns with this one")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is needed")

    work = tempfile.mkdtemp(prefix="pelomira-whole-")
    runtime = os.path.join(work, "runtime")
    os.mkdir(runtime, 0o700)
    display = Display()
    try:
        if args.desktop:
            desktop_main(args, work, runtime, display)
            return
        if args.mix:
            mix_main(args, work, runtime, display)
            return
        folders = {}
        for layout, make in (("largest", make_largest), ("empty", make_empty)):
            folder = os.path.join(work, layout)
            os.mkdir(folder)
            shutil.copy2(args.program, os.path.join(folder, "Pelomira"))
            make(folder)
            folders[layout] = folder
            # The files as the program writes them, then left alone for a
            # while, as a user's data files are.
            run_once(os.path.join(folder, "Pelomira"), display.name, runtime)
        time.sleep(3)

        # The layouts take turns, so that a machine that gets busier or
        # quieter during the measurement moves both columns alike.
        samples = {layout: {"start": [], "close": [], "peak": []} for layout in folders}
        for _ in range(args.runs):
            for layout, folder in folders.items():
                s, c, m = run_once(os.path.join(folder, "Pelomira"), display.name, runtime)
                for key, value in (("start", s), ("close", c), ("peak", m)):
                    samples[layout][key].append(value)
                time.sleep(2.5)
        folder = folders["largest"]
        samples["largest"].update(rewrite=[], floor=[])
        for _ in range(args.runs):
            contents = {n: open(os.path.join(folder, n), "rb").read() for n in data_files(folder)}
            samples["largest"]["floor"].append(atomic_rewrite_floor(folder, contents))
            touch_all(folder)
            time.sleep(2.5)
            _, c, _ = run_once(os.path.join(folder, "Pelomira"), display.name, runtime)
            samples["largest"]["rewrite"].append(c)
        figures = {layout: {k: statistics.median(v) for k, v in values.items()} for layout, values in samples.items()}

        big, small = figures["largest"], figures["empty"]
        ms = lambda s: f"{s * 1000:.0f} ms"
        print(f"{'figure':<40} {'largest':>10} {'empty':>10} {'ratio':>7}")
        print(f"{'start (exec to window mapped)':<40} {ms(big['start']):>10} {ms(small['start']):>10} "
              f"{big['start'] / small['start']:>6.2f}x")
        print(f"{'close, files unchanged':<40} {ms(big['close']):>10} {ms(small['close']):>10} "
              f"{big['close'] / small['close']:>6.2f}x")
        print(f"{'close rewriting every file / floor':<40} {ms(big['rewrite']):>10} {ms(big['floor']):>10} "
              f"{big['rewrite'] / big['floor']:>6.2f}x")
        print(f"{'peak memory':<40} {big['peak'] / 1024:>7.0f} MiB {small['peak'] / 1024:>6.0f} MiB "
              f"{big['peak'] / small['peak']:>6.2f}x")
        print(f"(medians of {args.runs}; the rewrite's second column is the floor of the same atomic rewrite)")
    finally:
        display.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
