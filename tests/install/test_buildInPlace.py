"""setup.py build_ext --inplace in a clean copy of the sources, as a developer
runs it, with nothing but what the interpreter ships (on 2.7 distutils alone
where it has no setuptools; a Python 3 needs its setuptools): warning-free,
the module beside the sources behaves as the build's, and the builds leave
nothing for git."""

import os
import shutil
import sys
import tempfile
import unittest

from installing import (BUILDS_WITH_PIP, BUILDS_WITH_SETUP, ENTRY, GIT, MODULE_FILE,
                        MODULE_NAME, NO_PIP_BUILD, NO_SETUPTOOLS, PIP_INSTALL, InstallTestCase,
                        clean_copy, find_program, pip_environment, probe, run)


@unittest.skipUnless(BUILDS_WITH_SETUP, NO_SETUPTOOLS)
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
                             [ENTRY], module)

    @unittest.skipUnless(GIT, 'needs git')
    @unittest.skipUnless(BUILDS_WITH_PIP, NO_PIP_BUILD)
    def test_builds_leave_nothing_for_git(self):
        dist = os.path.join(self.sources, 'dist')
        run([sys.executable, 'setup.py', 'sdist'], cwd=self.sources)
        self.assertTrue(os.listdir(dist))
        target = self.make_folder()
        run(PIP_INSTALL + ['--target', target, '.'], cwd=self.sources, env=pip_environment())
        self.assertEqual(self.untracked_files(), self.untracked)


if __name__ == '__main__':
    unittest.main()
