"""pip, with nothing but what the interpreter ships (Python 2.7's, or a Python
3's setuptools), builds the module from a clean copy of the sources and from
an sdist; a fresh interpreter imports what it installed.  Where the
interpreter has no pip, or is a Python 3 without setuptools, every test here
is skipped (test_buildInPlace.py covers setup.py alone)."""

import glob
import os
import sys
import unittest

from installing import (BUILDS_WITH_SETUP, HAS_PIP, MODULE_NAME, NO_PIP, NO_SETUPTOOLS,
                        PIP_INSTALL, STUB_FILE, STUB_NAME, InstallTestCase, clean_copy, listing,
                        probe, read, run, text)


def recorded_files(target, installed):
    """The files that pip's record of the install names, relative to target:
    an egg-info's installed-files.txt (setup.py install) or a dist-info's
    RECORD (an install from a wheel)."""
    found = []
    for name in installed:
        if name.endswith('.egg-info/installed-files.txt'):
            base = os.path.dirname(name)
            lines = text(read(os.path.join(target, name))).split()
            found.append(sorted(os.path.normpath(os.path.join(base, line)).replace(os.sep, '/')
                                for line in lines))
        elif name.endswith('.dist-info/RECORD'):
            lines = text(read(os.path.join(target, name))).splitlines()
            found.append(sorted(line.split(',')[0] for line in lines if line))
    return found


@unittest.skipUnless(HAS_PIP, NO_PIP)
@unittest.skipUnless(BUILDS_WITH_SETUP, NO_SETUPTOOLS)
class PipInstall(InstallTestCase):

    def assertInstalledInto(self, target):
        installed = listing(target)
        self.assertEqual(set(name for name in installed
                             if '.egg-info/' not in name and '.dist-info/' not in name),
                         {MODULE_NAME, STUB_NAME})
        self.assertEqual(read(os.path.join(target, STUB_NAME)), read(STUB_FILE))
        # pip records both files, so that pip uninstall takes both away.
        records = recorded_files(target, installed)
        self.assertEqual(len(records), 1, installed)
        self.assertIn(MODULE_NAME, records[0])
        self.assertIn(STUB_NAME, records[0])
        report = probe('calculosVarios', target)
        self.assertSeesOnly(report, target)
        self.assertBehavesAsBuilt(report)

    def test_install_from_the_source_tree(self):
        sources = clean_copy(self.make_folder())
        target = self.make_folder()
        run(PIP_INSTALL + ['--target', target, '.'], cwd=sources)
        self.assertInstalledInto(target)

    def test_install_from_an_sdist(self):
        # The sdist must carry everything the build reads: the list of
        # sources, the headers, the stub.
        sources = clean_copy(self.make_folder())
        dist = self.make_folder()
        out, err = run([sys.executable, 'setup.py', 'sdist', '--dist-dir', dist], cwd=sources)
        # The project has no url and names no author: nothing to warn about.
        self.assertEqual([line for line in (out + err).splitlines() if 'meta-data' in line], [])
        archives = glob.glob(os.path.join(dist, '*.tar.gz'))
        self.assertEqual(len(archives), 1, archives)
        target = self.make_folder()
        run(PIP_INSTALL + ['--target', target, archives[0]], cwd=dist)
        self.assertInstalledInto(target)


if __name__ == '__main__':
    unittest.main()
