"""GLIMWEFT side by side with peer savers, measured in the same run on the
same servers: nine of xscreensaver's 2D hacks on Xvfb (a 640 x 480 window,
and full screen at 1920 x 1080 and 3840 x 2160 under openbox, so that full
screen is a real full-screen window), GLIMWEFT's window and its hack mode
(-root, as xscreensaver runs it) on the same servers, and cmatrix in tmux
(80 x 25 and 200 x 60). Each program runs alone on its server; the figure is
the processor of the program plus that of the X server or the tmux server
(the scheduler's count, read through each process's CPU-time clock) over a
fixed wall time. Then the latencies (Alt-T to the full picture, a key to
the desktop back over a sweep of phases of the frame, read from the X
server's own pixels; launch to the first picture in a window and full
screen, as an ordinary user and as root; the usage text "/?"), the
libraries a start loads, the resident memory full screen and where it
goes, and the waiting menus.

Every figure is printed with its target; a figure that misses it is marked
MISSED and counted (Report.missed). Used by bench/run; a part whose tools
are missing prints why and is left out. Every server it starts is stopped
with SIGTERM and its socket and lock files are removed."""
import collections
import ctypes
import ctypes.util
import os
import shutil
import signal
import statistics
import subprocess
import tempfile
import time

HACKS = "/usr/libexec/xscreensaver"
# Debian's xscreensaver-data (deco) and xscreensaver-data-extra (the rest).
PEERS_2D = ["qix", "deco", "squiral", "boxfit", "substrate", "attraction", "greynetic", "munch",
            "halftone"]
# Blew Pie, Tree, Symmetry, Paint Splatter, Rain on the Window, Roving Boxes.
COMPARED = [1, 6, 11, 13, 10, 18]
# The terminal has only the text screen: of those, the text patterns.
COMPARED_TEXT = [1, 6]
SCREENS = [("640 x 480 (1x)", 640, 480, False),
           ("1920 x 1080", 1920, 1080, True),
           ("3840 x 2160", 3840, 2160, True)]
TERMINALS = [(80, 25), (200, 60)]
# Symmetry keeps one random grid for up to a minute, and what it costs
# follows the grid (4 to 400 squares a step): one start's seconds are one
# grid's figure. It is the mean of several starts, each with its own grid:
# one start's figure ranges over more than twice another's, so ten.
STARTS = {11: 10}
DESKTOP = 0x123456  # the root window's colour, which no picture starts with
CLK_TCK = os.sysconf("SC_CLK_TCK")
POLL_S = 0.0005  # between two reads of the screen's pixels
# The libraries that only the hosts with a display need.
DESKTOP_LIBRARIES = ("libSDL", "libX", "libxcb", "ncurses", "libtinfo", "libsystemd", "libdbus",
                     "libwayland", "libpulse", "libasound")

# The targets (benchmarks, not timed tests).
TARGET_WINDOW_RATIO = 1.0      # GLIMWEFT / median peer, and its costliest pattern too
TARGET_HACK_VS_WINDOW = 1.10   # hack mode / the window, same patterns and size
TARGET_TERMINAL_RATIO = 1.0    # / cmatrix
TARGET_POP_UP_MS = 60          # Alt-T to the full picture, 1920 x 1080
TARGET_KEY_MS = 5              # a key to the desktop back, every phase, 1920 x 1080
TARGET_LAUNCH_VS_QIX = 2.0     # launch to the first picture / qix's
TARGET_USAGE_VS_QIX = 1.0      # "/?" / qix -help
TARGET_MEMORY_VS_PEERS = 2.0   # resident full screen / the peers' median
TARGET_MENU_PERCENT = 0.2      # a menu waiting for a key, % of one core


_LIBC = ctypes.CDLL(None, use_errno=True)
_LIBC.clock_getcpuclockid.argtypes = [ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
_LIBC.clock_getcpuclockid.restype = ctypes.c_int


def cpu_seconds(pid):
    """Processor time of the process so far, its ended threads included: the
    scheduler's nanosecond count, read through the process's CPU-time clock
    (clock_getcpuclockid). /proc/PID/stat counts clock ticks, a hundredth of
    a second, which over eight seconds is an eighth of a per cent: as much
    as the gap between two savers; it is read where the clock cannot be.
    Summing /proc/PID/task/*/schedstat instead would lose the time of a
    thread that ends between two readings. OSError once the process is
    gone (reaped)."""
    clock = ctypes.c_int()
    if _LIBC.clock_getcpuclockid(pid, ctypes.byref(clock)) == 0:
        try:
            return time.clock_gettime(clock.value)
        except OSError:
            pass  # ended meanwhile: /proc says so below
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLK_TCK  # utime, stime


def percent_of(pids, seconds, warm_up=1.0):
    """Per cent of one core that the processes use together over the
    seconds; None where one of them ended on the way."""
    time.sleep(warm_up)
    try:
        before = sum(cpu_seconds(p) for p in pids)
        start = time.monotonic()
        time.sleep(seconds)
        wall = time.monotonic() - start
        return 100 * (sum(cpu_seconds(p) for p in pids) - before) / wall
    except OSError:
        return None


def wakes_of(pid):
    """The times the process went to sleep so far (voluntary context
    switches, every thread)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def stop(proc, sig=signal.SIGKILL):
    if proc.poll() is None:
        proc.send_signal(sig)
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def start_xvfb(width, height):
    """(process, display) of an Xvfb of that size on a display number it
    picks itself (-displayfd), so that it never meets another server's; it
    keeps its state between clients (-noreset)."""
    read, write = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24",
         "-nolisten", "tcp", "-noreset"], pass_fds=(write,), stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        return proc, ":" + f.readline().strip()


def stop_xvfb(proc, display):
    """Ends the server as a server is asked to (SIGTERM: it removes its own
    socket and lock), and removes what a server killed on the way left."""
    stop(proc, signal.SIGTERM)
    number = display.lstrip(":").split(".")[0]
    for leftover in (f"/tmp/.X11-unix/X{number}", f"/tmp/.X{number}-lock"):
        try:
            os.unlink(leftover)
        except FileNotFoundError:
            pass


class XServer:
    """Xvfb at a size, with openbox when asked and the root in DESKTOP."""

    def __init__(self, width, height, window_manager):
        self.xvfb, self.display = start_xvfb(width, height)
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.wm = None
        if window_manager:
            self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1)
        self.paint_desktop()
        self.width, self.height = width, height

    def paint_desktop(self):
        subprocess.run(["xsetroot", "-solid", f"#{DESKTOP:06x}"], env=self.env, check=False)

    def close(self):
        if self.wm:
            stop(self.wm, signal.SIGTERM)
        stop_xvfb(self.xvfb, self.display)


class Pixels:
    """Reads single pixels of the root window and sends keys, through Xlib
    and XTest (ctypes, so that the bench needs no headers)."""

    def __init__(self, display):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.dpy = self.x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise OSError(f"cannot open display {display}")
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.root = self.x.XDefaultRootWindow(self.dpy)
        self.x.XGetImage.restype = ctypes.c_void_p
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XGetSubImage.restype = ctypes.c_void_p
        self.x.XGetSubImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                        ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                        ctypes.c_ulong, ctypes.c_int, ctypes.c_void_p,
                                        ctypes.c_int, ctypes.c_int]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.image = self.x.XGetImage(self.dpy, self.root, 0, 0, 1, 1, ~0 & 0xFFFFFFFF, 2)
        # XImage starts: int width, height, xoffset, format; char *data.
        self.data = ctypes.cast(self.image + 16, ctypes.POINTER(ctypes.c_void_p))

    def pixel(self, px, py):
        self.x.XGetSubImage(self.dpy, self.root, px, py, 1, 1, 0xFFFFFFFF, 2, self.image, 0, 0)
        return ctypes.cast(self.data[0], ctypes.POINTER(ctypes.c_uint32))[0] & 0xFFFFFF

    def key(self, *names):
        codes = [self.x.XKeysymToKeycode(self.dpy, self.x.XStringToKeysym(n.encode()))
                 for n in names]
        for c in codes:
            self.xtst.XTestFakeKeyEvent(self.dpy, c, 1, 0)
        for c in reversed(codes):
            self.xtst.XTestFakeKeyEvent(self.dpy, c, 0, 0)
        self.x.XSync(self.dpy, 0)

    def wait_for(self, points, covered, deadline_s=10.0):
        """Seconds until every point is off the desktop colour (covered) or
        back on it; None at the deadline."""
        start = time.perf_counter()
        while time.perf_counter() - start < deadline_s:
            if all((self.pixel(*p) != DESKTOP) == covered for p in points):
                return time.perf_counter() - start
            # Asked back to back, the reads would keep the server busy and
            # slow down the very program being timed.
            time.sleep(POLL_S)
        return None

    def close(self):
        self.x.XCloseDisplay(self.dpy)


def corners_and_centre(width, height, inset=8):
    return [(inset, inset), (width - 1 - inset, inset), (width // 2, height // 2),
            (inset, height - 1 - inset), (width - 1 - inset, height - 1 - inset)]


def tools_missing():
    need = ["Xvfb", "openbox", "xsetroot", "tmux", "cmatrix", "xdotool"]
    if os.geteuid() == 0:
        need += ["useradd", "userdel", "setpriv"]  # for a start as an ordinary user
    missing = [t for t in need if not shutil.which(t)]
    missing += [h for h in PEERS_2D if not os.access(os.path.join(HACKS, h), os.X_OK)]
    for lib in ("X11", "Xtst"):
        if not ctypes.util.find_library(lib):
            missing.append("lib" + lib)
    return missing


def fmt(v, pattern=".2f"):
    return "n/a" if v is None else format(v, pattern)


class Report:
    """Prints figures with their targets and counts the misses."""

    def __init__(self):
        self.missed = []

    def check(self, what, value, limit, text=None, lower=False):
        """The figure's target text, with MISSED when it is missed (a figure
        that could not be measured misses too)."""
        ok = value is not None and (value >= limit if lower else value <= limit)
        target = f"{'>=' if lower else '<='} {limit:g}"
        if not ok:
            self.missed.append(f"{what}: {fmt(value) if text is None else text} (target {target})")
            return f"{target} MISSED"
        return target


# ---- Processor side by side ----

def run_for(argv, cwd, env, seconds, server_pid):
    """Per cent of one core of the program and its server, None if it ended."""
    proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        figure = percent_of([proc.pid, server_pid], seconds)
        return None if proc.poll() is not None else figure
    finally:
        stop(proc, signal.SIGTERM)
        time.sleep(0.3)  # the server settles before the next program


def mean_of_starts(name, run, spread, label):
    figures = []
    for _ in range(STARTS.get(name, 1)):
        figures.append(run())
        if figures[-1] is None:
            return None  # it ended: the program has no figure
    if len(figures) > 1:
        spread[(label, name)] = (min(figures), max(figures), len(figures))
    return statistics.mean(figures)


def hack_mode(bin_path, settings):
    """Hack mode drawing the pattern stored in `settings`: it reads its
    settings from the configuration folder, not the directory it starts
    in, so the folder is named."""
    return [bin_path, "-root", "--settings-dir", settings]


def window_table(bin_path, settings_dir, seconds, spread):
    """rows of (screen, {program: per cent}, {pattern: hack mode per cent});
    `spread` gets (lowest, highest, starts) for what is measured over
    several starts."""
    rows = []
    for label, width, height, full in SCREENS:
        server = XServer(width, height, True)
        result, hack = {}, {}
        try:
            window = [bin_path, "--window"] + (["--fullscreen"] if full else [])
            for n in COMPARED:
                d = settings_dir(f"peer-w{n}", PatternNumber=n)
                result[n] = mean_of_starts(n, lambda: run_for(window, d, server.env, seconds,
                                                              server.xvfb.pid), spread, label)
                # Hack mode on the root of the same size, as xscreensaver runs it.
                hack[n] = mean_of_starts(n, lambda: run_for(hack_mode(bin_path, d), d, server.env,
                                                            seconds, server.xvfb.pid),
                                         spread, label + " hack mode")
                server.paint_desktop()
            geometry = ["-root"] if full else ["-window", "-geometry", f"{width}x{height}+0+0"]
            for h in PEERS_2D:
                result[h] = run_for([os.path.join(HACKS, h)] + geometry, None, server.env,
                                    seconds, server.xvfb.pid)
                server.paint_desktop()
        finally:
            server.close()
        rows.append((label, result, hack))
    return rows


def tmux(server, *args):
    return subprocess.run(["tmux", "-L", server] + list(args), capture_output=True, text=True)


def terminal_table(bin_path, settings_dir, seconds):
    rows = []
    for cols, lines in TERMINALS:
        result = {}
        runs = [(n, [bin_path, "--terminal"], settings_dir(f"peer-t{n}", PatternNumber=n))
                for n in COMPARED_TEXT] + [("cmatrix", ["cmatrix"], None)]
        for i, (name, argv, cwd) in enumerate(runs):
            server = f"glw-peers-{os.getpid()}-{cols}-{i}"
            tmux(server, "-f", "/dev/null", "new-session", "-d", "-x", str(cols), "-y", str(lines),
                 "-c", cwd or "/tmp", "exec " + " ".join(argv))
            try:
                tmux(server, "set", "-g", "status", "off")
                pane = []
                for _ in range(20):
                    pane = tmux(server, "display-message", "-p", "#{pane_pid} #{pid}").stdout.split()
                    if len(pane) == 2:
                        break
                    time.sleep(0.1)
                if len(pane) != 2:
                    result[name] = None
                    continue
                if name == 6:
                    # A settings file cannot start the Tree on a text screen
                    # (the loader resets it to Blew Pie): pick it with F8, F.
                    time.sleep(0.5)
                    tmux(server, "send-keys", "F8")
                    time.sleep(0.3)
                    tmux(server, "send-keys", "F")
                    time.sleep(0.5)
                    shown = tmux(server, "capture-pane", "-p").stdout
                    if "H A P P Y" not in shown and "H O L I D A Y S" not in shown:
                        print("  (the terminal Tree row did not show the Tree)")
                result[name] = percent_of([int(pane[0]), int(pane[1])], seconds)
            finally:
                tmux(server, "kill-server")
        rows.append((f"terminal {cols} x {lines}", result))
    return rows


def ratio_of(result, patterns, peer_names):
    """(GLIMWEFT median, peer median, ratio, worst pattern, its ratio)."""
    ours = {n: result.get(n) for n in patterns if result.get(n) is not None}
    theirs = [result.get(p) for p in peer_names if result.get(p) is not None]
    if not ours or not theirs:
        return None, None, None, None, None
    mine, peer = statistics.median(ours.values()), statistics.median(theirs)
    worst = max(ours, key=ours.get)
    if peer <= 0:
        return mine, peer, float("inf"), worst, float("inf")
    return mine, peer, mine / peer, worst, ours[worst] / peer


def print_processor(report, bin_path, settings_dir, seconds, names):
    print(f"Side by side with the peers: processor of the program plus its X server or tmux "
          f"server, % of one core over {seconds:g} s at each program's default pace; "
          f"GLIMWEFT is the median of {', '.join(names[n - 1] for n in COMPARED)} "
          f"(in the terminal, which has no graphics screen, of "
          f"{' and '.join(names[n - 1] for n in COMPARED_TEXT)}); the peers are the median "
          f"of {', '.join(PEERS_2D)} (in the terminal cmatrix). Full screen is the window "
          f"with --fullscreen; hack mode draws on the root window of the same size.")
    print()
    spread = {}
    window = window_table(bin_path, settings_dir, seconds, spread)
    terminal = terminal_table(bin_path, settings_dir, seconds)
    head = [names[n - 1] for n in COMPARED]
    print("| where | GLIMWEFT | peers | ratio | target | costliest pattern / peers | target | "
          + " | ".join(head) + " | " + " | ".join(PEERS_2D) + " |")
    print("|---|---:|---:|---:|---|---:|---|" + "---:|" * (len(head) + len(PEERS_2D)))
    for label, result, hack in window:
        mine, peer, ratio, worst, worst_ratio = ratio_of(result, COMPARED, PEERS_2D)
        what = f"window {label}"
        cells = [fmt(result.get(n)) for n in COMPARED] + [fmt(result.get(p)) for p in PEERS_2D]
        worst_name = names[worst - 1] if worst else "n/a"
        print(f"| {what} | {fmt(mine)} | {fmt(peer)} | {fmt(ratio)} | "
              f"{report.check(what + ' / peers', ratio, TARGET_WINDOW_RATIO)} | "
              f"{fmt(worst_ratio)} ({worst_name}) | "
              f"{report.check(what + ' ' + worst_name + ' / peers', worst_ratio, TARGET_WINDOW_RATIO)}"
              f" | " + " | ".join(cells) + " |")
        hack_result = {**result, **hack}
        hmine, hpeer, hratio, hworst, hworst_ratio = ratio_of(hack_result, COMPARED, PEERS_2D)
        cells = [fmt(hack.get(n)) for n in COMPARED] + [""] * len(PEERS_2D)
        hworst_name = names[hworst - 1] if hworst else "n/a"
        what = f"hack mode {label}"
        print(f"| {what} | {fmt(hmine)} | {fmt(hpeer)} | {fmt(hratio)} | "
              f"{report.check(what + ' / peers', hratio, TARGET_WINDOW_RATIO)} | "
              f"{fmt(hworst_ratio)} ({hworst_name}) | "
              f"{report.check(what + ' ' + hworst_name + ' / peers', hworst_ratio, TARGET_WINDOW_RATIO)}"
              f" | " + " | ".join(cells) + " |")
    for label, result in terminal:
        mine, peer, ratio, _, worst_ratio = ratio_of(result, COMPARED_TEXT, ["cmatrix"])
        cells = [fmt(result.get(n)) if n in COMPARED_TEXT else "" for n in COMPARED]
        print(f"| {label} | {fmt(mine)} | {fmt(peer)} (cmatrix) | {fmt(ratio)} | "
              f"{report.check(label + ' / cmatrix', ratio, TARGET_TERMINAL_RATIO)} | "
              f"{fmt(worst_ratio)} | | " + " | ".join(cells) + " |" + " |" * len(PEERS_2D))
    print()
    for (label, name), (low, high, starts) in spread.items():
        program = names[name - 1] if isinstance(name, int) else name
        print(f"{label}: {program} is the mean of {starts} starts, {low:.2f} to {high:.2f}")
    if spread:
        print()
    print("Each pattern against the peers' median, same size (pattern / median peer; the "
          "target is no pattern above 1):")
    print()
    print("| where | " + " | ".join(head) + " |")
    print("|---|" + "---:|" * len(head))
    for label, result, hack in window:
        peer = ratio_of(result, COMPARED, PEERS_2D)[1]
        for what, figures in ((f"window {label}", result), (f"hack mode {label}", hack)):
            ratios = {n: figures[n] / peer for n in COMPARED if figures.get(n) is not None and peer}
            costliest = max(ratios, key=ratios.get) if ratios else None
            cells = []
            for n in COMPARED:
                cell = fmt(ratios.get(n))
                # The costliest is checked in the table above; the others here.
                if n != costliest and n in ratios and ratios[n] > TARGET_WINDOW_RATIO:
                    report.check(f"{what} {names[n - 1]} / peers", ratios[n], TARGET_WINDOW_RATIO)
                    cell += " MISSED"
                cells.append(cell)
            print(f"| {what} | " + " | ".join(cells) + " |")
    print()
    print("Hack mode against the window, same pattern and size (hack / window):")
    print()
    print("| size | " + " | ".join(head) + " | median | target |")
    print("|---|" + "---:|" * len(head) + "---:|---|")
    for label, result, hack in window:
        ratios = {n: hack[n] / result[n] for n in COMPARED
                  if hack.get(n) is not None and result.get(n)}
        median = statistics.median(ratios.values()) if ratios else None
        print(f"| {label} | " + " | ".join(fmt(ratios.get(n)) for n in COMPARED) +
              f" | {fmt(median)} | "
              f"{report.check('hack mode / window, ' + label, median, TARGET_HACK_VS_WINDOW)} |")
    print()


# ---- Latencies ----

def resident_pid(directory):
    """The newest process working in the directory: the resident copy."""
    real = os.path.realpath(directory)
    copies = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.path.realpath(f"/proc/{entry}/cwd") == real:
                    copies.append(int(entry))
            except OSError:
                pass
    return max(copies) if copies else None


def popup_latency(bin_path, settings_dir, width, height, phases=20):
    """(Alt-T to the full picture, median ms; a key to the desktop back, ms
    for each of `phases` keys sent at evenly spread offsets into the 60 Hz
    frame); None where the copy did not pop up."""
    server = XServer(width, height, True)
    d = settings_dir(f"peer-popup-{width}", TsrTimeout=30000)
    fg = subprocess.Popen([bin_path, "--window", "/T"], cwd=d, env=server.env,
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    resident = None
    ups, downs = [], []
    try:
        try:
            fg.wait(timeout=3)
        except subprocess.TimeoutExpired:
            pass  # the foreground copy may wait for its resident child
        resident = resident_pid(d)
        if resident is None:
            return None
        time.sleep(1)
        px = Pixels(server.display)
        points = corners_and_centre(width, height)
        for i in range(phases):
            px.key("Alt_L", "t")
            ups.append(px.wait_for(points, True))
            # Up for half a second (its first frames are out), then the key
            # a further i/phases of a frame later.
            time.sleep(0.5 + i / phases / 60)
            px.key("space")
            downs.append(px.wait_for(points, False))
            time.sleep(0.2)
        px.close()
    finally:
        if resident:
            try:
                os.kill(resident, signal.SIGTERM)
            except ProcessLookupError:
                pass
        stop(fg)
        server.close()
    if None in ups or None in downs:
        return None
    return 1000 * statistics.median(ups), [1000 * x for x in downs]


def launch_latency(argv, cwd, server, repeats=7, draws_on_root=False):
    """Spawn to the first picture at the screen's centre, in ms: the first
    (cold) run dropped, the median of the others (warm). A program that
    draws on the root window leaves its picture there: the desktop is
    painted again after each run."""
    px = Pixels(server.display)
    times = []
    centre = [(server.width // 2, server.height // 2)]
    try:
        for _ in range(repeats):
            start = time.perf_counter()
            proc = subprocess.Popen(argv, cwd=cwd, env=server.env, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                seen = px.wait_for(centre, True)
                times.append(None if seen is None else time.perf_counter() - start)
            finally:
                stop(proc, signal.SIGTERM)
            if draws_on_root:
                server.paint_desktop()
            px.wait_for(centre, False)
            time.sleep(0.3)
    finally:
        px.close()
    warm = [t for t in times[1:] if t is not None]
    return 1000 * statistics.median(warm) if warm else None


class OrdinaryUser:
    """Who a desktop start is timed as: this user, or under root a throwaway
    one (removed by remove()), with a home, a copy of the settings and a
    copy of the program (with its modules) where that user can run it."""

    def __init__(self, settings_from, bin_path):
        self.name = None
        self.settings = settings_from
        self.program = bin_path
        if os.geteuid() != 0:
            return
        name = f"glwbench{os.getpid()}"
        subprocess.run(["useradd", "-m", "-s", "/bin/sh", name], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.name = name
        try:
            self.home = os.path.expanduser(f"~{name}")
            self.settings = os.path.join(self.home, "settings")
            os.makedirs(self.settings)
            shutil.copy(os.path.join(settings_from, "GLWSETUP.BIN"), self.settings)
            # The build may lie where only its owner can reach it (a clone
            # under /root): the program and its modules go to the home.
            folder = os.path.join(self.home, "program")
            os.makedirs(folder)
            shutil.copy(bin_path, folder)
            modules = os.path.join(os.path.dirname(bin_path), "glimweft-modules")
            if os.path.isdir(modules):
                shutil.copytree(modules, os.path.join(folder, "glimweft-modules"))
            self.program = os.path.join(folder, os.path.basename(bin_path))
            subprocess.run(["chown", "-R", f"{name}:{name}", self.home], check=True)
        except BaseException:
            self.remove()  # the caller never gets the user to remove
            raise

    def prefix(self, server):
        if self.name is None:
            return []
        return ["setpriv", "--reuid", self.name, "--regid", self.name, "--init-groups",
                "env", "-i", "PATH=/usr/bin:/bin", f"HOME={self.home}", f"USER={self.name}",
                f"DISPLAY={server.display}", f"LANG={os.environ.get('LANG', 'C.UTF-8')}"]

    def remove(self):
        if self.name is None:
            return
        for pid in subprocess.run(["pgrep", "-u", self.name], capture_output=True,
                                  text=True).stdout.split():
            try:
                os.kill(int(pid), signal.SIGKILL)
            except ProcessLookupError:
                pass
        subprocess.run(["userdel", "-r", self.name], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        self.name = None


def wall_ms(argv, env, repeats=9):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return 1000 * statistics.median(times)


def loaded_libraries(argv, env, cwd):
    """The libraries the dynamic loader loads for a run (needed and opened)."""
    out = subprocess.run(argv, env=dict(env, LD_DEBUG="files"), cwd=cwd, stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True).stderr
    names = set()
    for line in out.splitlines():
        if "file=" in line and ("needed by" in line or "dynamically loaded" in line):
            names.add(os.path.basename(line.split("file=", 1)[1].split()[0]))
    return names


def print_latencies(report, bin_path, settings_dir):
    print("Latencies (ms)")
    print()
    print("| what | GLIMWEFT | peer | target |")
    print("|---|---:|---:|---|")
    for width, height in [(1920, 1080), (3840, 2160)]:
        measured = popup_latency(bin_path, settings_dir, width, height)
        up, downs = measured if measured else (None, None)
        targeted = width == 1920
        what = f"Alt-T to full picture, {width} x {height}"
        print(f"| {what} | {fmt(up, '.1f')} | | "
              f"{report.check(what, up, TARGET_POP_UP_MS) if targeted else ''} |")
        for name, pick in [("best", min), ("median", statistics.median), ("worst", max)]:
            value = pick(downs) if downs else None
            what = f"key to the desktop back, {width} x {height}, {name} of {len(downs or [])} phases"
            print(f"| {what} | {fmt(value, '.1f')} | | "
                  f"{report.check(what, value, TARGET_KEY_MS) if targeted else ''} |")
    user = None
    directory = settings_dir("peer-launch")
    qix = os.path.join(HACKS, "qix")
    try:
        user = OrdinaryUser(directory, bin_path)
        for label, width, height, full in SCREENS[:2]:
            server = XServer(width, height, True)
            try:
                for who, prefix, where, program in [
                        ("ordinary user", user.prefix(server), user.settings, user.program),
                        ("root", [], directory, bin_path)]:
                    if who == "root" and os.geteuid() != 0:
                        continue
                    mine = launch_latency(prefix + [program, "--window"] +
                                          (["--fullscreen"] if full else []) +
                                          ["--settings-dir", where], where, server)
                    geometry = ["-root"] if full else ["-window", "-geometry",
                                                       f"{width}x{height}+0+0"]
                    peer = launch_latency(prefix + [qix] + geometry, where, server,
                                          draws_on_root=full)
                    ratio = mine / peer if mine and peer else None
                    what = (f"launch to first picture (warm), {'full screen ' if full else ''}"
                            f"{label.split(' (')[0]}, {who}")
                    print(f"| {what} | {fmt(mine, '.1f')} | {fmt(peer, '.1f')} (qix) | "
                          f"{fmt(ratio)} x qix, "
                          f"{report.check(what + ' / qix', ratio, TARGET_LAUNCH_VS_QIX)} |")
                if not full:
                    usage = wall_ms([bin_path, "/?"], server.env)
                    help_ = wall_ms([qix, "-help"], server.env)
                    ratio = usage / help_ if help_ else None
                    print(f"| `/?` with a display set | {usage:.1f} | {help_:.1f} (qix -help) | "
                          f"{fmt(ratio)} x qix, "
                          f"{report.check('/? / qix -help', ratio, TARGET_USAGE_VS_QIX)} |")
            finally:
                server.close()
    finally:
        if user:
            user.remove()
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    print(f"| `/?` without a display | {wall_ms([bin_path, '/?'], env):.1f} | | |")
    print()
    # What a start that needs no display loads: none of the desktop's
    # libraries (the hosts that need them are modules, opened when chosen).
    env = dict(os.environ, DISPLAY=":99")
    scratch = settings_dir("peer-libraries")
    runs = [("/?", [bin_path, "/?"]), ("--help", [bin_path, "--help"]),
            ("headless", [bin_path, "--headless", "--steps", "100"])]
    counts = []
    for what, argv in runs:
        names = loaded_libraries(argv, env, scratch)
        desktop = sorted(n for n in names if n.startswith(DESKTOP_LIBRARIES))
        counts.append(f"{what} {len(names)}")
        print(f"Libraries loaded by {what} (a display named): {len(names)}, of the desktop's "
              f"{len(desktop)} ({' '.join(desktop) or 'none'}) "
              f"(target none{'' if not desktop else ' MISSED'})")
        if desktop:
            report.missed.append(f"{what} loads {' '.join(desktop)} (target none)")
    print()


# ---- Memory ----

def memory_of(pid):
    """(resident kB, {part: kB}) from the process's memory map: the
    libraries, the shared picture memory, the program's own data (the
    screen model, the font), and the rest of the heap."""
    parts = collections.Counter()
    total = 0
    current = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            fields = line.split()
            if fields and "-" in fields[0] and not fields[0].endswith(":"):
                path = fields[5] if len(fields) > 5 else ""
                perms = fields[1]
                if ".so" in os.path.basename(path):
                    current = "libraries"
                elif path.startswith("/SYSV"):
                    current = "shared picture"
                elif path.startswith("/") and "w" in perms:
                    current = "program data"
                elif path.startswith("/"):
                    current = "program code and locale files"
                else:
                    current = "heap and the rest"
            elif fields and fields[0] == "Rss:":
                parts[current] += int(fields[1])
                total += int(fields[1])
    return total, parts


def print_memory(report, bin_path, settings_dir):
    server = XServer(1920, 1080, True)
    try:
        d = settings_dir("peer-memory")
        proc = subprocess.Popen([bin_path, "--window", "--fullscreen"], cwd=d, env=server.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(3)
        mine, parts = memory_of(proc.pid) if proc.poll() is None else (None, {})
        stop(proc, signal.SIGTERM)
        theirs = {}
        for h in PEERS_2D:
            peer = subprocess.Popen([os.path.join(HACKS, h), "-root"], env=server.env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(2)
            if peer.poll() is None:
                theirs[h] = memory_of(peer.pid)[0]
            stop(peer, signal.SIGTERM)
            server.paint_desktop()
    finally:
        server.close()
    median = statistics.median(theirs.values()) if theirs else None
    ratio = mine / median if mine and median else None
    print(f"Resident memory, full screen 1920 x 1080 (Blew Pie): {fmt(mine and mine / 1024, '.1f')} "
          f"MB against the peers' median {fmt(median and median / 1024, '.1f')} MB "
          f"({', '.join(f'{h} {v / 1024:.1f}' for h, v in theirs.items())}): {fmt(ratio)} x, "
          f"target {report.check('resident memory / peers', ratio, TARGET_MEMORY_VS_PEERS)}")
    print("  where it goes: " + ", ".join(f"{k} {v / 1024:.1f} MB" for k, v in
                                          sorted(parts.items(), key=lambda kv: -kv[1])))
    print()


# ---- Waiting menus ----

def waiting_menus(report, bin_path, settings_dir, seconds):
    """The settings form (its field blinks) and the options menu (its clock
    turns) waiting for a key, in the window and in the terminal: % of one
    core and wakes a second."""
    figures = {}
    d = settings_dir("peer-menu")
    server = XServer(800, 600, False)
    try:
        proc = subprocess.Popen([bin_path, "--window", "/S"], cwd=d, env=server.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            for what in ("settings form", "options menu"):
                time.sleep(1.5)
                wakes = wakes_of(proc.pid)
                figure = percent_of([proc.pid], seconds, warm_up=0)
                figures[("window", what)] = (figure, (wakes_of(proc.pid) - wakes) / seconds)
                subprocess.run(["xdotool", "key", "Escape"], env=server.env, check=False)
        finally:
            stop(proc, signal.SIGTERM)
    finally:
        server.close()
    name = f"glw-menu-{os.getpid()}"
    tmux(name, "-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25", "-c", d,
         f"exec {bin_path} --terminal /S")
    try:
        pane = tmux(name, "display-message", "-p", "#{pane_pid}").stdout.strip()
        if pane.isdigit():
            for what in ("settings form", "options menu"):
                time.sleep(1.5)
                wakes = wakes_of(int(pane))
                figure = percent_of([int(pane)], seconds, warm_up=0)
                figures[("terminal", what)] = (figure, (wakes_of(int(pane)) - wakes) / seconds)
                tmux(name, "send-keys", "Escape")
    finally:
        tmux(name, "kill-server")
    print("| waiting for a key | % of one core | wakes a second | target |")
    print("|---|---:|---:|---|")
    for (host, what), (figure, wakes) in figures.items():
        label = f"{host}, {what}"
        print(f"| {label} | {fmt(figure, '.3f')} | {wakes:.1f} | "
              f"{report.check('waiting ' + label, figure, TARGET_MENU_PERCENT)} |")
    print()


def report(bin_path, settings_dir, seconds, names, parts=("peers", "latency", "memory", "menus")):
    """Prints the side-by-side parts; returns the list of missed targets."""
    out = Report()
    missing = tools_missing()
    if missing:
        print(f"Side by side with the peers: left out, missing {' '.join(missing)} "
              f"(tools/setup.sh bench installs them)")
        out.missed.append("the peers' part: tools missing")
        return out.missed
    if "peers" in parts:
        print_processor(out, bin_path, settings_dir, seconds, names)
    if "latency" in parts:
        print_latencies(out, bin_path, settings_dir)
    if "memory" in parts:
        print_memory(out, bin_path, settings_dir)
    if "menus" in parts:
        waiting_menus(out, bin_path, settings_dir, seconds)
    return out.missed
