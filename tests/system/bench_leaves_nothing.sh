#!/bin/bash
# The bench's servers end as servers are asked to (SIGTERM) and leave
# nothing behind: an Xvfb's socket and lock file go with it, even when the
# server was killed on the way, and the private session bus keeps its
# socket in the bench's scratch directory, which goes at the end.
set -u
command -v python3 >/dev/null || { echo "SKIP: no python3"; exit 77; }
command -v Xvfb >/dev/null || { echo "SKIP: no Xvfb"; exit 77; }
command -v dbus-daemon >/dev/null || { echo "SKIP: no dbus-daemon"; exit 77; }
bench=$(realpath "$(dirname "$0")/../../bench")

PYTHONDONTWRITEBYTECODE=1 BENCH="$bench" python3 - <<'PY'
import glob
import importlib.machinery
import importlib.util
import os
import signal
import sys

sys.path.insert(0, os.environ["BENCH"])
import peers  # noqa: E402

failures = []


def leftovers(display):
    number = display.lstrip(":")
    return [p for p in (f"/tmp/.X11-unix/X{number}", f"/tmp/.X{number}-lock") if os.path.exists(p)]


# A server stopped the bench's way.
proc, display = peers.start_xvfb(320, 240)
if not leftovers(display):
    failures.append(f"the server at {display} made no socket to look for")
peers.stop_xvfb(proc, display)
if proc.returncode != 0:
    failures.append(f"the server ended with {proc.returncode}, not as asked by SIGTERM")
if leftovers(display):
    failures.append(f"left behind: {leftovers(display)}")

# A server killed on the way: what it left is removed all the same.
proc, display = peers.start_xvfb(320, 240)
proc.send_signal(signal.SIGKILL)
proc.wait()
peers.stop_xvfb(proc, display)
if leftovers(display):
    failures.append(f"left behind by a killed server: {leftovers(display)}")

# bench/run's private session bus and its cleanup.
loader = importlib.machinery.SourceFileLoader("bench_run", os.path.join(os.environ["BENCH"], "run"))
run = importlib.util.module_from_spec(importlib.util.spec_from_loader("bench_run", loader))
loader.exec_module(run)
before = set(glob.glob("/tmp/dbus-*"))
address = run.private_session_bus()
if not address or run.SCRATCH not in address:
    failures.append(f"the bus listens at {address}, not in the scratch directory {run.SCRATCH}")
run.cleanup()
if os.path.exists(run.SCRATCH):
    failures.append("the scratch directory stayed")
if set(glob.glob("/tmp/dbus-*")) - before:
    failures.append(f"the bus left {set(glob.glob('/tmp/dbus-*')) - before}")
for kind, handle in run.STARTED:
    if kind == "proc" and handle.poll() is None:
        failures.append("the bus still runs")
        handle.kill()

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
PY
