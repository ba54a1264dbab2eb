#!/usr/bin/python3
"""The program runs itself again in place with large blocks in huge pages: the
same process with the same arguments, its web processes inheriting the setting."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import desktop as d  # noqa: E402

HUGE_PAGE_BLOCKS = "glibc.malloc.hugetlb=1"


def arguments(pid):
    with open(f"/proc/{pid}/cmdline", "rb") as f:
        return [a.decode() for a in f.read().split(b"\0")[:-1]]


def huge_pages_in_use():
    with open("/sys/kernel/mm/transparent_hugepage/enabled") as f:
        return "[never]" not in f.read()


@unittest.skipUnless(huge_pages_in_use(), "the system never uses transparent huge pages")
class LargeBlocksInHugePages(d.AppTestCase):
    def test_the_program_and_its_web_processes_run_with_the_tunable(self):
        pid = self.app.proc.pid  # still the process that was started
        self.assertEqual(arguments(pid)[1:], self.app.args)
        self.assertEqual(d.process_environment(pid)["GLIBC_TUNABLES"], HUGE_PAGE_BLOCKS)
        pages = d.web_processes(pid)
        self.assertTrue(pages, "the program has web processes")
        for page in pages:
            self.assertEqual(d.process_environment(page)["GLIBC_TUNABLES"], HUGE_PAGE_BLOCKS)


if __name__ == "__main__":
    unittest.main(verbosity=2)
