#!/usr/bin/python3
"""Saving a capture through the real file chooser."""
import os
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import desktop as d, png  # noqa: E402

SAVED = "Captura salva com sucesso"
DIALOG_TITLE = "Salvar captura"


class SaveCapture(d.AppTestCase):

    def setUp(self):
        self.notifications = d.NotificationWatch()
        self.addCleanup(self.notifications.close)
        self.folder = tempfile.mkdtemp(prefix="quorvelle-save-")
        d.key("Print")
        self.app.wait_overlays()
        d.drag(200, 300, 450, 420)
        self.app.end_cycle_with("ctrl+s")
        self.dialog = d.wait_for(lambda: d.visible_windows(DIALOG_TITLE), what="the save dialog")[0]
        time.sleep(0.5)

    def test_the_chosen_file_holds_the_region_as_png(self):
        target = os.path.join(self.folder, "shot.png")
        d.xdotool("windowactivate", "--sync", self.dialog, check=False)
        d.key("ctrl+a")
        d.xdotool("type", "--delay", "20", target)
        d.key("Return")
        d.wait_for(lambda: os.path.exists(target) and os.path.getsize(target) > 0, what="the saved file")
        d.wait_for(lambda: self.notifications.seen(SAVED), what="the save notification")
        with open(target, "rb") as f:
            image = png.decode(f.read())
        self.assertEqual((image.width, image.height), (250, 120))
        d.assert_region_is_pattern(self, image, 200, 300, points=((0, 0), (249, 119), (125, 60), (17, 93)))

    def test_cancelling_the_dialog_writes_nothing(self):
        d.xdotool("windowactivate", "--sync", self.dialog, check=False)
        d.key("Escape")
        d.wait_for(lambda: not d.visible_windows(DIALOG_TITLE), what="the dialog closed")
        time.sleep(1.0)
        self.assertEqual(os.listdir(self.folder), [])
        self.assertFalse(self.notifications.seen(SAVED))
        self.assertFalse(d.visible_windows(d.OVERLAY_TITLE), "the capture is not restored")


if __name__ == "__main__":
    unittest.main(verbosity=2)
