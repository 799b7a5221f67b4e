"""runModule.py, which ctest runs every Python test module through: its exit
status says passed (0), failed (1) or skipped (77, ctest's SKIP_RETURN_CODE
for these tests), whatever way the tests were skipped."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

RUNNER = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'runModule.py')

SKIP = '    def test_skipped(self):\n        self.skipTest("not here")\n'
PASS = '    def test_passes(self):\n        pass\n'
FAIL = '    def test_fails(self):\n        self.fail("wrong")\n'
ERROR = '    def test_raises(self):\n        raise KeyError("x")\n'
CLASS_SKIP = ('    @classmethod\n    def setUpClass(cls):\n'
              '        raise unittest.SkipTest("not this class")\n')


def module(*classes):
    """A test module with one TestCase class per body."""
    text = 'import unittest\n'
    for i, body in enumerate(classes):
        text += '\n\nclass Case%d(unittest.TestCase):\n%s' % (i, body)
    return text


class ExitStatus(unittest.TestCase):

    def run_module(self, text, name):
        folder = tempfile.mkdtemp(prefix='cv-runmodule-')
        self.addCleanup(shutil.rmtree, folder)
        with open(os.path.join(folder, 'cv_probe.py'), 'w') as probe:
            probe.write(text)
        env = dict(os.environ, PYTHONPATH=folder, PYTHONDONTWRITEBYTECODE='1')
        child = subprocess.Popen([sys.executable, RUNNER, name], cwd=folder, env=env,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        _, err = child.communicate()
        return child.returncode, err.decode('utf-8', 'replace')

    def test_table(self):
        cases = [
            ('every test skipped', module(SKIP + SKIP.replace('skipped', 'skipped_too')), 77),
            ('a class skipped in setUpClass', module(CLASS_SKIP + PASS), 77),
            ('a skipped class beside one that passes', module(CLASS_SKIP + PASS, PASS), 0),
            ('a skip beside a pass', module(SKIP + PASS), 0),
            ('all pass', module(PASS), 0),
            ('a failure beside skips', module(SKIP + FAIL), 1),
            ('an error', module(ERROR), 1),
            ('no tests at all', module(), 0),
        ]
        for label, text, expected in cases:
            status, err = self.run_module(text, 'cv_probe')
            self.assertEqual(status, expected, '%s:\n%s' % (label, err))

    def test_one_method_by_name(self):
        text = module(SKIP + PASS)
        self.assertEqual(self.run_module(text, 'cv_probe.Case0.test_skipped')[0], 77)
        self.assertEqual(self.run_module(text, 'cv_probe.Case0.test_passes')[0], 0)

    def test_a_name_that_does_not_load_fails(self):
        status, err = self.run_module(module(PASS), 'cv_probe.NoSuchCase')
        self.assertEqual(status, 1, err)
        self.assertIn('NoSuchCase', err)


if __name__ == '__main__':
    unittest.main()
