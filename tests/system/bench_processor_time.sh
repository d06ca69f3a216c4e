#!/bin/bash
# The benchmarks' processor reading (bench/peers.py, shared by bench/run):
# the time of a thread that ends between two readings still counts (a sum
# over the live threads would lose it), and a process that ends and is
# reaped during a measurement has no figure instead of stopping the bench
# with a traceback.
set -u
command -v python3 >/dev/null || { echo "SKIP: no python3"; exit 77; }
bench=$(realpath "$(dirname "$0")/../../bench")

PYTHONDONTWRITEBYTECODE=1 BENCH="$bench" python3 - <<'EOF'
import importlib.machinery
import importlib.util
import os
import subprocess
import sys
import threading

sys.path.insert(0, os.environ["BENCH"])
import peers  # noqa: E402

loader = importlib.machinery.SourceFileLoader("bench_run", os.path.join(os.environ["BENCH"], "run"))
run = importlib.util.module_from_spec(importlib.util.spec_from_loader("bench_run", loader))
loader.exec_module(run)
failures = []

# A thread burns 0.3 s of its own processor time and ends; the process
# lives on. Both readings are taken while it waits, so no timing matters.
burner = subprocess.Popen([sys.executable, "-c", """
import sys, threading, time
def burn():
    while time.thread_time() < 0.3:
        pass
sys.stdin.readline()
thread = threading.Thread(target=burn)
thread.start()
thread.join()
print("done", flush=True)
sys.stdin.readline()
"""], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
try:
    before = peers.cpu_seconds(burner.pid)
    burner.stdin.write("go\n")
    burner.stdin.flush()
    burner.stdout.readline()
    counted = peers.cpu_seconds(burner.pid) - before
    if counted < 0.3:
        failures.append(f"an ended thread's 0.3 s counted as {counted:.3f} s")
finally:
    burner.kill()
    burner.wait()

# Processes that end and are reaped (as tmux reaps its panes) while measured.
def ending_process(seconds):
    child = subprocess.Popen(["sleep", str(seconds)])
    threading.Thread(target=child.wait).start()
    return child

child = ending_process(0.3)
figure = peers.percent_of([child.pid, os.getpid()], 1.0, warm_up=0)
child.wait()
if figure is not None:
    failures.append(f"percent_of gave {figure} for a process that ended")
child = ending_process(1.3)
figures = run.measure([child.pid, os.getpid()], 1.0)
child.wait()
if figures[child.pid] is not None or figures[os.getpid()] is None:
    failures.append(f"measure gave {figures} (ended process first)")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
EOF
