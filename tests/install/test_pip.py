"""pip and setup.py, with nothing but what Python 2.7 ships, build the module
from a clean copy of the sources; a fresh interpreter imports what they
installed."""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from installing import (GIT, MODULE_FILE, MODULE_NAME, PIP_INSTALL, STUB_FILE, STUB_NAME,
                        InstallTestCase, clean_copy, find_program, listing, probe, read, run)


def has_pip():
    """Whether the interpreter has pip of its own (many 2.7 installations,
    debug builds among them, ship without)."""
    with open(os.devnull, 'w') as devnull:
        return subprocess.call([sys.executable, '-m', 'pip', '--version'],
                               stdout=devnull, stderr=devnull) == 0


NO_PIP = 'this interpreter (%s) has no pip' % sys.executable
HAS_PIP = has_pip()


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


class BuildInPlace(InstallTestCase):
    """setup.py build_ext --inplace in a clean copy, as a developer runs it."""

    @classmethod
    def setUpClass(cls):
        cls.sources = tempfile.mkdtemp(prefix='cv-inplace-')
        try:
            clean_copy(cls.sources)
            if GIT:
                run([GIT, 'init', '-q'], cwd=cls.sources)
                cls.untracked = cls.untracked_files()
            cls.out, cls.err = run([sys.executable, 'setup.py', 'build_ext', '--inplace'],
                                   cwd=cls.sources)
        except BaseException:
            # tearDownClass does not run when setUpClass fails.
            shutil.rmtree(cls.sources)
            raise

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.sources)

    @classmethod
    def untracked_files(cls):
        out, _ = run([GIT, 'ls-files', '--others', '--exclude-standard'], cwd=cls.sources)
        return sorted(out.splitlines())

    def test_build_is_warning_free(self):
        warnings = [line for line in (self.out + self.err).splitlines()
                    if 'warning' in line.lower()]
        self.assertEqual(warnings, [])

    def test_module_beside_the_sources_imports(self):
        self.assertIn(MODULE_NAME, os.listdir(self.sources))
        report = probe('calculosVarios', self.sources)
        self.assertSeesOnly(report, self.sources)
        self.assertBehavesAsBuilt(report)

    @unittest.skipUnless(find_program('nm') and sys.platform.startswith('linux'),
                         'needs nm and ELF modules')
    def test_exports_the_init_function_alone(self):
        # Hidden visibility in both builds: the loader's symbol, nothing else.
        for module in (os.path.join(self.sources, MODULE_NAME), MODULE_FILE):
            out, _ = run(['nm', '-D', '--defined-only', module])
            self.assertEqual([line.split()[-1] for line in out.splitlines()],
                             ['initcalculosVarios'], module)

    @unittest.skipUnless(GIT, 'needs git')
    @unittest.skipUnless(HAS_PIP, NO_PIP)
    def test_builds_leave_nothing_for_git(self):
        dist = os.path.join(self.sources, 'dist')
        run([sys.executable, 'setup.py', 'sdist'], cwd=self.sources)
        self.assertTrue(os.listdir(dist))
        target = self.make_folder()
        run(PIP_INSTALL + ['--target', target, '.'], cwd=self.sources)
        self.assertEqual(self.untracked_files(), self.untracked)
