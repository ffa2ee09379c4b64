"""A test or benchmark program started without a data root or a lock folder
of the database engine works on a root of its own: its first database call
makes the engine's lock folder neither in the machine's data root
(/var/lib/borvina, for root) nor in the user's, and its own root is gone
after the run; a lock folder that the caller names is the one it uses. Root
sees the machine's folder through an empty /var/lib of a private mount
namespace; another user through XDG_DATA_HOME.

    test_data_root.py PROGRAM ARGUMENTS...   (a run that opens a database)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

PROGRAM = sys.argv[1:]
del sys.argv[1:]


class ProgramDataRoot(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        for name in ("varlib", "xdg", "tmp"):
            os.mkdir(os.path.join(self.dir, name))
        self.env = {k: v for k, v in os.environ.items() if k not in ("BORVINA_ROOT", "FIREBIRD_LOCK")}
        self.env.update(HOME=self.dir, XDG_DATA_HOME=os.path.join(self.dir, "xdg"),
                        TMPDIR=os.path.join(self.dir, "tmp"), QT_QPA_PLATFORM="offscreen")

    def tearDown(self):
        self.tmp.cleanup()

    def machine_root(self):
        """The command and the folder that the program sees as its default
        data root."""
        if os.geteuid() != 0:
            return PROGRAM, os.path.join(self.dir, "xdg", "borvina")
        if not shutil.which("unshare"):
            self.skipTest("no unshare to give the program a /var/lib of its own")
        varlib = os.path.join(self.dir, "varlib")
        probe = subprocess.run(["unshare", "-m", "--propagation", "private", "mount", "--bind", varlib, "/var/lib"],
                               capture_output=True)
        if probe.returncode != 0:
            self.skipTest("no private mount namespace: " + probe.stderr.decode(errors="replace"))
        command = ["unshare", "-m", "--propagation", "private", "sh", "-c",
                   'mount --bind "$0" /var/lib && exec "$@"', varlib] + PROGRAM
        return command, os.path.join(varlib, "borvina")

    def test_its_own_root_only(self):
        command, default_root = self.machine_root()
        run = subprocess.run(command, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertFalse(os.path.exists(default_root), sorted(os.listdir(os.path.dirname(default_root))))
        self.assertEqual(os.listdir(os.path.join(self.dir, "tmp")), [], "its own root is removed")

    def test_a_lock_folder_given_is_kept(self):
        command, default_root = self.machine_root()
        given = os.path.join(self.dir, "lock")
        self.env["FIREBIRD_LOCK"] = given
        run = subprocess.run(command, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertTrue(os.path.isdir(given) and os.listdir(given), "the engine's lock files are there")
        self.assertFalse(os.path.exists(default_root))

if __name__ == "__main__":
    unittest.main()
