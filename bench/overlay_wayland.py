#!/usr/bin/python3
"""Times `pelko --capture rect` from the command's start until its selector overlay is painted
with the frozen screen (the overlay then takes the title "Pelko selection"), on the headless
sway of tests/wayland-desktop.sh and on the X11 test desktop of tests/desktop.sh, same size,
one run after the other, each without a tray program (the command starts a selector program)
and with one running (which shows the selection in its resident overlay). Each run is
cancelled again (sway: the window closed; X11: Esc).

- sway: the title change is read from sway's window events (`swaymsg -t subscribe`), as it
  happens;
- X11: read from the display's events as the overlay's title is set (x11_title_watch.py).

    bench/overlay_wayland.py [--runs N] [--size 1920x1080] [--build DIR]
"""
import argparse
import glob
import json
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import time

from wayland_session import ROOT, add_inner_options, session  # noqa: E402
from x11_title_watch import TitleWatch  # noqa: E402

TITLE = "Pelko selection"


def settings(home):
    os.makedirs(os.path.join(home, "screens"), exist_ok=True)
    with open(os.path.join(home, "settings.ini"), "w") as f:
        # A tray program started on it keeps its main window hidden.
        f.write("[main]\nsaveas=png\nssreccursor=0\nrunww=0\nrunmm=1\n[settings]\nsaveac=1\n"
                "[general]\nminimizewc=1\n")


def summary(name, times):
    ms = sorted(t * 1000 for t in times)
    p95 = ms[min(len(ms) - 1, int(round(0.95 * (len(ms) - 1))))]
    return (f"{name}: median {statistics.median(ms):.1f} ms, p95 {p95:.1f} ms, "
            f"min {ms[0]:.1f} ms ({len(ms)} runs)")


def start_tray(pelko, home, env=None):
    """Starts the tray program of the home and waits until its socket takes connections."""
    tray = subprocess.Popen([pelko, "--home", home], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    runtime = (env or os.environ).get("XDG_RUNTIME_DIR")
    folder = os.path.join(runtime, "pelko-tray") if runtime else \
        f"/tmp/pelko-tray-{os.getuid()}"
    deadline = time.perf_counter() + 30
    while time.perf_counter() < deadline:
        for name in glob.glob(os.path.join(folder, "tray-*.sock")):
            probe = socket.socket(socket.AF_UNIX)
            try:
                probe.connect(name)
                time.sleep(3)  # the rest of its start-up (hotkeys, the portal)
                return tray
            except OSError:
                pass
            finally:
                probe.close()
        time.sleep(0.05)
    tray.kill()
    raise RuntimeError("the tray program does not listen")


def inner_wayland(args):
    """Inside the sway session: starts the captures and watches sway's window events."""
    events = subprocess.Popen(["swaymsg", "-r", "-m", "-t", "subscribe", '["window"]'],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        alone = time_overlays(args, events)
        tray = start_tray(args.pelko, args.home)
        try:
            with_tray = time_overlays(args, events)
        finally:
            tray.terminate()
            tray.wait()
        print(json.dumps({"alone": alone, "tray": with_tray}))
    finally:
        events.kill()


def time_overlays(args, events):
    times = []
    seen = set()  # overlays of earlier runs, whose closing events still come in
    for i in range(args.runs + 1):
        start = time.perf_counter()
        capture = subprocess.Popen([args.pelko, "--home", args.home, "--capture", "rect"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        while True:
            line = events.stdout.readline()
            if not line:
                raise RuntimeError("sway stopped sending window events")
            event = json.loads(line)
            container = event.get("container", {})
            if event.get("change") in ("new", "title") and container.get("id") not in seen and \
                    container.get("name") == TITLE:
                seen.add(container.get("id"))
                break
        if i > 0:  # the first run warms the caches
            times.append(time.perf_counter() - start)
        # A close that comes while the overlay still starts up may be lost: ask until it ends.
        for _ in range(60):
            subprocess.run(["swaymsg", f'[title="^{TITLE}$"] kill'],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                capture.wait(timeout=0.5)
                break
            except subprocess.TimeoutExpired:
                pass
        else:
            raise RuntimeError("the overlay did not close")
    return times


def time_wayland(args, tmp):
    with session(tmp, args.size) as (home, run_inner):
        settings(home)
        if os.getuid() == 0:
            subprocess.check_call(["chown", "-R", "pelko-test:", home])
        return run_inner(__file__, args.build, args.runs)


def time_x11(args, tmp):
    desktop = os.path.join(ROOT, "tests/desktop.sh")
    state = os.path.join(tmp, "x11")
    os.mkdir(state)
    display = subprocess.check_output([desktop, "start", state, f"{args.size}x24"],
                                      text=True).strip()
    env = dict(os.environ, DISPLAY=display)
    env.pop("WAYLAND_DISPLAY", None)
    runtime = os.path.join(tmp, "runtime-x11")
    os.mkdir(runtime, 0o700)
    env["XDG_RUNTIME_DIR"] = runtime
    env["XDG_CONFIG_HOME"] = runtime
    pelko = os.path.join(args.build, "pelko/pelko")
    try:
        home = os.path.join(tmp, "home-x11")
        settings(home)
        watch = TitleWatch(display, TITLE)
        alone = time_x11_runs(args, env, watch, home)
        tray = start_tray(pelko, home, env)
        try:
            return {"alone": alone, "tray": time_x11_runs(args, env, watch, home)}
        finally:
            tray.terminate()
            tray.wait()
    finally:
        subprocess.call([desktop, "stop", state])


def time_x11_runs(args, env, watch, home):
    """Runs of the command on X11 until its overlay shows, each cancelled with Esc."""
    times = []
    for i in range(args.runs + 1):
        start = time.perf_counter()
        capture = subprocess.Popen([os.path.join(args.build, "pelko/pelko"), "--home", home,
                                    "--capture", "rect"], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shown = watch.wait(timeout=30)
        if i > 0:
            times.append(shown - start)
        subprocess.run(["xdotool", "key", "Escape"], env=env)
        capture.wait(timeout=30)
        watch.wait(shown=False)
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--size", default="1920x1080")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    add_inner_options(parser)
    args = parser.parse_args()
    if args.inner:
        inner_wayland(args)
        return 0
    args.build = os.path.abspath(args.build)
    with tempfile.TemporaryDirectory(prefix="pelko-bench-overlay-") as tmp:
        os.chmod(tmp, 0o755)
        wayland = time_wayland(args, tmp)
        x11 = time_x11(args, tmp)
    print(f"command to painted overlay at {args.size}")
    for name, times in (("sway (Wayland)", wayland), ("X11", x11)):
        print(summary(name + ", no tray program", times["alone"]))
        print(summary(name + ", tray program running", times["tray"]))
    ratio = statistics.median(wayland["alone"]) / statistics.median(x11["alone"])
    print(f"ratio sway / X11 without a tray program (medians): {ratio:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
