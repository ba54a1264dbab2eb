#!/usr/bin/python3
"""The command line from outside: "--capture" starts a cycle in the running
program, or starts the program and then a cycle; "--help" and "--version" end at
once with status 0; an unknown argument ends with status 2 and a message, and
starts nothing (GApplication's own "--gapplication-service" among them)."""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import desktop as d  # noqa: E402


def instance_running():
    out = d.run("dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                "string:app.quorvelle.print").stdout.decode()
    return "boolean true" in out


class CommandLine(unittest.TestCase):
    def launch(self, *args):
        return subprocess.run([d.BINARY, *args], capture_output=True, timeout=20)

    def test_help_version_and_unknown_arguments_end_at_once(self):
        cases = [
            # arguments, status, stdout starts, stderr starts
            (["--help"], 0, "Uso: quorvelle-print", ""),
            (["--version"], 0, "Quorvelle Print 1.0.0\n", ""),
            (["--gapplication-service"], 2, "", "quorvelle-print: opção desconhecida: --gapplication-service\n"),
            (["--capture", "--bogus"], 2, "", "quorvelle-print: opção desconhecida: --bogus\n"),
            (["foto.png"], 2, "", "quorvelle-print: argumento inesperado: foto.png\n"),
        ]
        for args, status, out, err in cases:
            with self.subTest(args=args):
                result = self.launch(*args)
                self.assertEqual(result.returncode, status)
                self.assertTrue(result.stdout.decode().startswith(out), result.stdout)
                self.assertTrue(result.stderr.decode().startswith(err), result.stderr)
                if status == 2:
                    self.assertFalse(result.stdout)
                    self.assertIn('"quorvelle-print --help"', result.stderr.decode())
                self.assertFalse(instance_running(), "an ending launch left an instance behind")
        # Nothing was left holding the program's name: a plain start comes up as usual.
        app = d.App().start()
        self.addCleanup(app.cleanup)
        app.wait_main_window()

    def test_capture_starts_the_program_then_a_cycle_and_reaches_the_running_one(self):
        app = d.App(args=["--capture"]).start()
        self.addCleanup(app.cleanup)
        app.wait_overlays()
        self.assertFalse(d.visible_windows(d.MAIN_TITLE), "a start for a capture shows the capture only")
        app.end_cycle_with("Escape")

        self.assertEqual(app.launch_again("--capture"), 0)
        app.wait_overlays()
        self.assertIsNone(app.proc.poll())
        app.end_cycle_with("Escape")

        # A plain second launch still only brings the main window forward.
        self.assertEqual(app.launch_again(), 0)
        app.wait_main_window()
        time.sleep(1)
        self.assertFalse(d.visible_windows(d.OVERLAY_TITLE))


if __name__ == "__main__":
    unittest.main(verbosity=2)
