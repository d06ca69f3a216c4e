"""GLIMWEFT side by side with peer savers, measured in the same run on the
same servers: xscreensaver's 2D hacks on Xvfb (a 640 x 480 window, and full
screen at 1920 x 1080 and 3840 x 2160 under openbox, so that full screen is
a real full-screen window), cmatrix in tmux (80 x 25 and 200 x 60). Each
program runs alone on its server; the figure is the processor of the
program plus that of the X server or the tmux server (the scheduler's count,
read through each process's CPU-time clock) over a fixed wall time. Then the
latencies: Alt-T to the first full picture and a key to the desktop's
picture back (read from the X server's own pixels), launch to the first
picture, and the usage text "/?".

Used by bench/run; a part whose tools are missing prints why and is left
out."""
import ctypes
import ctypes.util
import os
import shutil
import statistics
import subprocess
import time

HACKS = "/usr/libexec/xscreensaver"
PEERS_2D = ["qix", "deco", "squiral", "boxfit"]
# Blew Pie, Tree, Symmetry, Paint Splatter, Rain on the Window, Roving Boxes.
COMPARED = [1, 6, 11, 13, 10, 18]
# The terminal has only the text screen: of those, the text patterns.
COMPARED_TEXT = [1, 6]
SCREENS = [("window 640 x 480 (1x)", 640, 480, False),
           ("full screen 1920 x 1080", 1920, 1080, True),
           ("full screen 3840 x 2160", 3840, 2160, True)]
TERMINALS = [(80, 25), (200, 60)]
# Symmetry keeps one random grid for up to a minute, and what it costs
# follows the grid (4 to 400 squares a step): one start's seconds are one
# grid's figure. It is the mean of several starts, each with its own grid.
STARTS = {11: 5}
DESKTOP = 0x123456  # the root window's colour, which no picture starts with
CLK_TCK = os.sysconf("SC_CLK_TCK")
POLL_S = 0.0005  # between two reads of the screen's pixels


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


def stop(proc):
    if proc.poll() is None:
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
        subprocess.run(["xsetroot", "-solid", f"#{DESKTOP:06x}"], env=self.env, check=False)
        self.width, self.height = width, height

    def close(self):
        if self.wm:
            stop(self.wm)
        stop(self.xvfb)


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
    need = ["Xvfb", "openbox", "xsetroot", "tmux", "cmatrix"]
    if os.geteuid() == 0:
        need += ["useradd", "userdel", "setpriv"]  # for a start as an ordinary user
    missing = [t for t in need if not shutil.which(t)]
    missing += [h for h in PEERS_2D if not os.access(os.path.join(HACKS, h), os.X_OK)]
    for lib in ("X11", "Xtst"):
        if not ctypes.util.find_library(lib):
            missing.append("lib" + lib)
    return missing


def window_table(bin_path, settings_dir, seconds, spread):
    """rows of (screen, {program: per cent}); `spread` gets (lowest, highest,
    starts) for the programs measured over several starts."""
    rows = []
    for label, width, height, full in SCREENS:
        server = XServer(width, height, True)
        result = {}
        try:
            runs = [(n, [bin_path, "--window"] + (["--fullscreen"] if full else []),
                     settings_dir(f"peer-w{n}", PatternNumber=n)) for n in COMPARED]
            geometry = ["-root"] if full else ["-window", "-geometry", f"{width}x{height}+0+0"]
            runs += [(h, [os.path.join(HACKS, h)] + geometry, None) for h in PEERS_2D]
            for name, argv, cwd in runs:
                figures = []
                for _ in range(STARTS.get(name, 1)):
                    proc = subprocess.Popen(argv, cwd=cwd, env=server.env,
                                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL)
                    try:
                        figure = percent_of([proc.pid, server.xvfb.pid], seconds)
                        figures.append(None if proc.poll() is not None else figure)  # ended
                    finally:
                        stop(proc)
                    time.sleep(0.3)  # the server settles before the next program
                    if figures[-1] is None:
                        break  # it ended: the program has no figure
                result[name] = None if None in figures else statistics.mean(figures)
                if len(figures) > 1 and result[name] is not None:
                    spread[(label, name)] = (min(figures), max(figures), len(figures))
        finally:
            server.close()
        rows.append((label, result))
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


def ratio_rows(rows, patterns, peer_names):
    """(label, GLIMWEFT median, peer median, ratio, worst pattern ratio, per-program text)."""
    out = []
    for label, result in rows:
        ours = [result.get(n) for n in patterns if result.get(n) is not None]
        theirs = [result.get(p) for p in peer_names if result.get(p) is not None]
        if not ours or not theirs:
            out.append((label, None, None, None, None, result))
            continue
        mine, peer = statistics.median(ours), statistics.median(theirs)
        ratio = mine / peer if peer > 0 else float("inf")
        worst = max(ours) / peer if peer > 0 else float("inf")
        out.append((label, mine, peer, ratio, worst, result))
    return out


def popup_latency(bin_path, settings_dir, width, height, repeats=3):
    """(Alt-T to full picture, key to desktop back), medians in ms."""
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
        for _ in range(repeats):
            px.key("Alt_L", "t")
            ups.append(px.wait_for(points, True))
            time.sleep(1)
            px.key("space")
            downs.append(px.wait_for(points, False))
            time.sleep(0.5)
        px.close()
    finally:
        if resident:
            try:
                os.kill(resident, 9)
            except ProcessLookupError:
                pass
        stop(fg)
        server.close()
    return [None if None in xs else 1000 * statistics.median(xs) for xs in (ups, downs)]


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


def launch_latency(argv, cwd, server, repeats=5):
    """Spawn to the first picture at the screen's centre, in ms: the first
    (cold) run dropped, the median of the others (warm)."""
    px = Pixels(server.display)
    times = []
    try:
        for _ in range(repeats):
            start = time.perf_counter()
            proc = subprocess.Popen(argv, cwd=cwd, env=server.env, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                seen = px.wait_for([(server.width // 2, server.height // 2)], True)
                times.append(None if seen is None else time.perf_counter() - start)
            finally:
                stop(proc)
            px.wait_for([(server.width // 2, server.height // 2)], False)
            time.sleep(0.3)
    finally:
        px.close()
    warm = [t for t in times[1:] if t is not None]
    return 1000 * statistics.median(warm) if warm else None


class OrdinaryUser:
    """Who a desktop start is timed as: this user, or under root a throwaway
    one (removed by remove()), with a home and a copy of the settings."""

    def __init__(self, settings_from):
        self.name = None
        self.settings = settings_from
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
            shutil.chown(self.settings, name, name)
            shutil.chown(os.path.join(self.settings, "GLWSETUP.BIN"), name, name)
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
                os.kill(int(pid), 9)
            except ProcessLookupError:
                pass
        subprocess.run(["userdel", "-r", self.name], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        self.name = None


def usage_time(bin_path, env, repeats=7):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        subprocess.run([bin_path, "/?"], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return 1000 * statistics.median(times)


def fmt(v, pattern=".2f"):
    return "n/a" if v is None else format(v, pattern)


def report(bin_path, settings_dir, seconds, names):
    missing = tools_missing()
    if missing:
        print(f"Side by side with the peers: left out, missing {' '.join(missing)} "
              f"(tools/setup.sh bench installs them)")
        return
    print(f"Side by side with the peers: processor of the program plus its X server or tmux "
          f"server, % of one core over {seconds:g} s at each program's default pace; "
          f"GLIMWEFT is the median of {', '.join(names[n - 1] for n in COMPARED)} "
          f"(in the terminal, which has no graphics screen, of "
          f"{' and '.join(names[n - 1] for n in COMPARED_TEXT)})")
    print()
    spread = {}
    window = ratio_rows(window_table(bin_path, settings_dir, seconds, spread), COMPARED,
                        PEERS_2D)
    terminal = ratio_rows(terminal_table(bin_path, settings_dir, seconds), COMPARED_TEXT,
                          ["cmatrix"])
    head = [names[n - 1] for n in COMPARED]
    print("| where | GLIMWEFT | peers | ratio | worst pattern / peers | "
          + " | ".join(head) + " | " + " | ".join(PEERS_2D) + " | cmatrix |")
    print("|---|---:|---:|---:|---:|" + "---:|" * (len(head) + len(PEERS_2D) + 1))
    for label, mine, peer, ratio, worst, result in window + terminal:
        cells = [fmt(result.get(n)) if n in result else "" for n in COMPARED]
        cells += [fmt(result.get(p)) if p in result else "" for p in PEERS_2D + ["cmatrix"]]
        print(f"| {label} | {fmt(mine)} | {fmt(peer)} | {fmt(ratio)} | {fmt(worst)} | "
              + " | ".join(cells) + " |")
    print()
    for (label, name), (low, high, starts) in spread.items():
        program = names[name - 1] if isinstance(name, int) else name  # a pattern or a peer
        print(f"{label}: {program} is the mean of {starts} starts, {low:.2f} to {high:.2f}")
    if spread:
        print()
    print("Latencies (ms)")
    print()
    print("| what | GLIMWEFT | peer | target |")
    print("|---|---:|---:|---|")
    for width, height in [(1920, 1080), (3840, 2160)]:
        up, down = popup_latency(bin_path, settings_dir, width, height) or (None, None)
        print(f"| Alt-T to full picture, {width} x {height} | {fmt(up, '.1f')} | | "
              f"{'<= 60' if width == 1920 else ''} |")
        print(f"| key to the desktop back, {width} x {height} | {fmt(down, '.1f')} | | "
              f"{'<= 20' if width == 1920 else ''} |")
    server = XServer(640, 480, True)
    user = None
    try:
        qix = [os.path.join(HACKS, "qix"), "-window", "-geometry", "640x480+0+0"]
        directory = settings_dir("peer-launch")
        # libX11 keeps its parsed Compose table (read when SDL opens the
        # input method) for ordinary users only: root's starts all pay for
        # the parse, so both are shown.
        user = OrdinaryUser(directory)
        for who, prefix, where in [("ordinary user", user.prefix(server), user.settings),
                                   ("root", [], directory)]:
            if who == "root" and os.geteuid() != 0:
                continue
            mine = launch_latency(prefix + [bin_path, "--window", "--settings-dir", where],
                                  where, server)
            peer = launch_latency(prefix + qix, where, server)
            print(f"| launch to first picture (warm), 640 x 480, {who} | {fmt(mine, '.1f')} | "
                  f"{fmt(peer, '.1f')} (qix) | {'' if who == 'root' else '<= 30'} |")
        print(f"| `/?` with a display set | {usage_time(bin_path, server.env):.1f} | | <= 15 |")
    finally:
        if user:
            user.remove()
        server.close()
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    print(f"| `/?` without a display | {usage_time(bin_path, env):.1f} | | |")
    print()
