"""pip, with nothing but what Python 2.7 ships, builds the module from a clean
copy of the sources and from an sdist; a fresh interpreter imports what it
installed.  Where the interpreter has no pip, every test here is skipped
(test_buildInPlace.py covers setup.py alone)."""

import glob
import os
import sys
import unittest

from installing import (HAS_PIP, MODULE_NAME, NO_PIP, PIP_INSTALL, STUB_FILE, STUB_NAME,
                        InstallTestCase, clean_copy, listing, probe, read, run)


@unittest.skipUnless(HAS_PIP, NO_PIP)
class PipInstall(InstallTestCase):

    def assertInstalledInto(self, target):
        installed = listing(target)
        self.assertEqual(set(name for name in installed if '.egg-info/' not in name),
                         {MODULE_NAME, STUB_NAME})
        self.assertEqual(read(os.path.join(target, STUB_NAME)), read(STUB_FILE))
        # pip records both files, so that pip uninstall takes both away.
        records = [name for name in installed if name.endswith('/installed-files.txt')]
        self.assertEqual(len(records), 1, installed)
        recorded = read(os.path.join(target, records[0])).split()
        self.assertIn('../' + MODULE_NAME, recorded)
        self.assertIn('../' + STUB_NAME, recorded)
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
