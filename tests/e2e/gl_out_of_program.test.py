#!/usr/bin/python3
"""Mesa's GL stays out of the program's own process, and its web processes,
which need an EGL display, start with GL available and the environment as the
user left it."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import desktop as d  # noqa: E402

GL_LIBRARIES = ("libLLVM", "_dri.so", "libEGL_mesa", "libGLX_mesa")
MESA_VENDOR = "/usr/share/glvnd/egl_vendor.d/50_mesa.json"


def mapped_gl(pid):
    with open(f"/proc/{pid}/maps") as f:
        return sorted({line.split()[-1] for line in f
                       if any(name in line for name in GL_LIBRARIES)})


class GlOutOfTheProgram(d.AppTestCase):
    def test_only_the_web_processes_load_gl(self):
        self.assertEqual(mapped_gl(self.app.proc.pid), [])
        pages = d.web_processes(self.app.proc.pid)
        self.assertTrue(pages, "the program has web processes")
        for page in pages:
            self.assertTrue(mapped_gl(page), "a web process opens its EGL display")
            env = d.process_environment(page)
            self.assertNotIn("GDK_GL", env)
            self.assertNotIn("__EGL_VENDOR_LIBRARY_FILENAMES", env)


@unittest.skipUnless(os.path.exists(MESA_VENDOR), "no Mesa EGL vendor file")
class ChosenEglVendorsLeftAlone(d.AppTestCase):
    APP_ENV = {"__EGL_VENDOR_LIBRARY_FILENAMES": MESA_VENDOR}

    def test_the_web_processes_inherit_the_choice_unchanged(self):
        pages = d.web_processes(self.app.proc.pid)
        self.assertTrue(pages, "the program has web processes")
        for page in pages:
            env = d.process_environment(page)
            self.assertEqual(env.get("__EGL_VENDOR_LIBRARY_FILENAMES"), MESA_VENDOR)
            self.assertNotIn("GDK_GL", env)


if __name__ == "__main__":
    unittest.main(verbosity=2)
