#!/usr/bin/python3
"""Captures and the clipboard on GNOME-like desktops (tests/mutter-desktop.sh).

A headless mutter, which offers no data-control protocol, with Xwayland and without: the
picture comes from a stand-in for the Screenshot portal and, after the command has ended,
wl-paste (and xclip through Xwayland) must still get it, pixel for pixel as Pillow decodes
it. A headless GNOME Shell with the real desktop portal and its GNOME backend: the capture is
the picture the shell wrote.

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

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../support"))
from e2e_support import prepare_screenshot_portal  # noqa: E402

ARGS = None
WIDTH, HEIGHT = 1920, 1080
SETTINGS = ("[main]\nsaveto={out}/\nsaveas=png\n"
            "[settings]\nscreensfilename=shot-<%SSNUM>\nsaveac=1\n"
            "startx={x}\nstarty={y}\nrwidth={w}\nrheight={h}\n")


class DesktopSession:
    """Tests on a desktop of their own, started with START_ARGS."""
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
            raise unittest.SkipTest(started.stderr.strip())
        if started.returncode != 0:
            cls.stop()
            raise RuntimeError("the test desktop did not start: " + started.stderr)
        cls.env = dict(line.split("=", 1) for line in started.stdout.splitlines())
        # The program's folder, where the session's user writes.
        cls.home = os.path.join(cls.tmp, "home")
        cls.out = os.path.join(cls.home, "out")
        os.makedirs(cls.out)
        for folder in (cls.home, cls.out):
            if os.getuid() == 0:
                shutil.chown(folder, user="pelko-test")
        cls.write_settings()

    @classmethod
    def tearDownClass(cls):
        cls.stop()

    @classmethod
    def stop(cls):
        subprocess.call([ARGS.desktop, "stop", cls.state], timeout=30)
        shutil.rmtree(cls.tmp, ignore_errors=True)

    @classmethod
    def write_settings(cls, x=100, y=100, w=400, h=300):
        with open(os.path.join(cls.home, "settings.ini"), "w") as f:
            f.write(SETTINGS.format(out=cls.out, x=x, y=y, w=w, h=h))

    def run_in_session(self, *command, text=True, timeout=60):
        return subprocess.run([ARGS.desktop, "run", self.state, *command], text=text,
                              capture_output=True, timeout=timeout)

    def pelko(self, *args):
        return self.run_in_session(ARGS.pelko, "--home", self.home, *args)


class ClipboardCases(DesktopSession):
    """The command's clipboard on mutter, read back by another program."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # Noise: a picture of some megabytes as PNG, which no pipe or X11 request holds at once.
        noise = random.Random(WIDTH * HEIGHT).randbytes(WIDTH * HEIGHT * 3)
        cls.picture = Image.frombytes("RGB", (WIDTH, HEIGHT), noise)
        cls.shot = os.path.join(cls.tmp, "portal-shot.png")
        cls.picture.save(cls.shot)
        os.chmod(cls.shot, 0o644)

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

    def test_clipboard_outlives_the_command_and_pastes_pixel_for_pixel(self):
        self.start_portal()
        before = sorted(os.listdir(self.out))
        done = self.pelko("--platform", "wayland-portal", "--capture", "screen", "--clipboard")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(sorted(os.listdir(self.out)), before, "the clipboard is no file")
        types = self.run_in_session("wl-paste", "--list-types")
        self.assertEqual(types.returncode, 0, types.stderr)
        self.assertIn("image/png", types.stdout.split())
        readers = [["wl-paste", "--no-newline", "--type", "image/png"]]
        if "DISPLAY" in self.env:
            # X11 programs paste through Xwayland.
            readers.append(["xclip", "-selection", "clipboard", "-target", "image/png", "-out"])
        for reader in readers:
            with self.subTest(reader=reader[0]):
                pasted = self.run_in_session(*reader, text=False)
                self.assertEqual(pasted.returncode, 0, pasted.stderr)
                with Image.open(io.BytesIO(pasted.stdout)) as image:
                    self.assertEqual((image.format, image.size), ("PNG", (WIDTH, HEIGHT)))
                    self.assertIsNone(
                        ImageChops.difference(image.convert("RGB"), self.picture).getbbox(),
                        "the pasted picture differs from the captured one")


class MutterWithXwayland(ClipboardCases, unittest.TestCase):
    START_ARGS = []

    def test_session_has_an_x_display(self):
        self.assertIn("DISPLAY", self.env)
        self.assertEqual(self.run_in_session("xdpyinfo").returncode, 0)


class MutterWithoutX11(ClipboardCases, unittest.TestCase):
    START_ARGS = ["--no-x11"]


class GnomeShellPortal(DesktopSession, unittest.TestCase):
    """The real Screenshot portal: xdg-desktop-portal with its GNOME backend, which has the
    shell take the picture and write it into the session's home folder."""
    START_ARGS = ["--gnome-shell", "--no-x11"]

    def shells_picture(self):
        """The picture the shell wrote last (the portal's answer), as RGB."""
        home = os.path.join(self.state, "home")
        written = [os.path.join(folder, name) for folder, _, names in os.walk(home)
                   for name in names if name.endswith(".png")]
        self.assertTrue(written, "the shell wrote no picture")
        with Image.open(max(written, key=os.path.getmtime)) as image:
            return image.convert("RGB")

    def test_screen_and_region_are_the_shells_picture(self):
        # A capture that is not interactive needs the user's permission once; the portal is
        # started first, with more time than a program waits for an answer.
        granted, started = prepare_screenshot_portal(self.run_in_session, 60)
        self.assertEqual(granted.returncode, 0, granted.stderr)
        self.assertEqual(started.returncode, 0, started.stderr)
        self.write_settings(x=17, y=300, w=640, h=301)
        for capture, box in (("screen", (0, 0, WIDTH, HEIGHT)), ("fixed", (17, 300, 657, 601))):
            with self.subTest(capture=capture):
                path = os.path.join(self.out, capture + ".png")
                done = self.pelko("--platform", "wayland-portal", "--capture", capture,
                                  "--output", path)
                self.assertEqual(done.returncode, 0, done.stderr)
                with Image.open(path) as image:
                    picture = image.convert("RGB")
                reference = self.shells_picture().crop(box)
                self.assertEqual(picture.size, reference.size)
                self.assertIsNone(ImageChops.difference(picture, reference).getbbox(),
                                  "the capture differs from the shell's picture")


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
