#!/usr/bin/python3
"""The clipboard on a GNOME-like desktop: a headless mutter (tests/mutter-desktop.sh), which
offers no data-control protocol, with Xwayland and without. The picture comes from a stand-in
for the desktop's Screenshot portal; after the command has ended, wl-paste must still get it,
pixel for pixel as Pillow decodes it.

Exits 77 (skipped) when every test was skipped, e.g. where mutter is not installed."""
import argparse
import io
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

from PIL import Image, ImageChops

ARGS = None
WIDTH, HEIGHT = 1920, 1080
SETTINGS = "[main]\nsaveto={out}/\nsaveas=png\n[settings]\nscreensfilename=shot-<%SSNUM>\n"


class MutterSession:
    """Tests on a mutter desktop of their own, started with START_ARGS."""
    START_ARGS = []

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="pelko-e2e-mutter-")
        os.chmod(cls.tmp, 0o755)
        cls.state = os.path.join(cls.tmp, "desktop")
        os.mkdir(cls.state)
        started = subprocess.run([ARGS.desktop, "start", cls.state, *cls.START_ARGS], text=True,
                                 capture_output=True, timeout=90)
        if started.returncode == 77:
            cls.stop()
            raise unittest.SkipTest("mutter cannot run here: " + started.stderr.strip())
        if started.returncode != 0:
            cls.stop()
            raise RuntimeError("the mutter test desktop did not start: " + started.stderr)
        cls.env = dict(line.split("=", 1) for line in started.stdout.splitlines())
        # A folder the session's user writes into, with the picture the portal answers with.
        cls.home = os.path.join(cls.tmp, "home")
        cls.out = os.path.join(cls.home, "out")
        os.makedirs(cls.out)
        for folder in (cls.home, cls.out):
            if os.getuid() == 0:
                shutil.chown(folder, user="pelko-test")
        with open(os.path.join(cls.home, "settings.ini"), "w") as f:
            f.write(SETTINGS.format(out=cls.out))
        # Noise: a picture of some megabytes as PNG, which no pipe or X11 request holds in one.
        noise = random.Random(WIDTH * HEIGHT).randbytes(WIDTH * HEIGHT * 3)
        cls.picture = Image.frombytes("RGB", (WIDTH, HEIGHT), noise)
        cls.shot = os.path.join(cls.tmp, "portal-shot.png")
        cls.picture.save(cls.shot)
        os.chmod(cls.shot, 0o644)

    @classmethod
    def tearDownClass(cls):
        cls.stop()

    @classmethod
    def stop(cls):
        subprocess.call([ARGS.desktop, "stop", cls.state], timeout=30)
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def run_in_session(self, *command, text=True, timeout=60):
        return subprocess.run([ARGS.desktop, "run", self.state, *command], text=text,
                              capture_output=True, timeout=timeout)

    def start_portal(self):
        """The stand-in Screenshot portal on the session's bus, answering with the picture."""
        portal = subprocess.Popen([ARGS.desktop, "run", self.state, sys.executable,
                                   ARGS.fake_screenshot_portal, "answer", "file://" + self.shot],
                                  stdout=subprocess.PIPE, text=True)
        self.addCleanup(self.stop_process, portal)
        self.assertEqual(portal.stdout.readline().strip(), "ready")
        return portal

    @staticmethod
    def stop_process(process):
        # The process is runuser, which waits two seconds when it is ended itself: end the
        # program it runs instead, and runuser with it.
        try:
            with open("/proc/%d/task/%d/children" % (process.pid, process.pid)) as f:
                children = [int(pid) for pid in f.read().split()]
        except OSError:
            children = []
        for pid in children or [process.pid]:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        process.wait(timeout=30)
        if process.stdout:
            process.stdout.close()

    def test_clipboard_outlives_the_command_and_reads_back_with_wl_paste(self):
        self.start_portal()
        before = sorted(os.listdir(self.out))
        done = self.run_in_session(ARGS.pelko, "--home", self.home, "--platform",
                                   "wayland-portal", "--capture", "screen", "--clipboard")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(sorted(os.listdir(self.out)), before, "the clipboard is no file")
        types = self.run_in_session("wl-paste", "--list-types")
        self.assertEqual(types.returncode, 0, types.stderr)
        self.assertIn("image/png", types.stdout.split())
        pasted = self.run_in_session("wl-paste", "--no-newline", "--type", "image/png",
                                     text=False)
        self.assertEqual(pasted.returncode, 0, pasted.stderr)
        with Image.open(io.BytesIO(pasted.stdout)) as image:
            self.assertEqual((image.format, image.size), ("PNG", (WIDTH, HEIGHT)))
            self.assertIsNone(ImageChops.difference(image.convert("RGB"), self.picture).getbbox(),
                              "the pasted picture differs from the captured one")


class MutterWithXwayland(MutterSession, unittest.TestCase):
    START_ARGS = []

    def test_session_has_an_x_display(self):
        self.assertIn("DISPLAY", self.env)
        self.assertEqual(self.run_in_session("xdpyinfo").returncode, 0)


class MutterWithoutX11(MutterSession, unittest.TestCase):
    START_ARGS = ["--no-x11"]


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for option in ("--pelko", "--desktop", "--fake-screenshot-portal"):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    program = unittest.main(argv=[sys.argv[0]] + rest, verbosity=2, exit=False)
    result = program.result
    if not result.wasSuccessful():
        sys.exit(1)
    # A class skipped in its setUpClass counts as one skip and no test run.
    if result.skipped and result.testsRun <= len(result.skipped):
        sys.exit(77)


if __name__ == "__main__":
    main()
