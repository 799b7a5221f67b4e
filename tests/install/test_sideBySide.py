"""The builds for 2.7 and several 3.x, each configured with the same
CALCULOSVARIOS_INSTALL_DIR (the application's package folder) and installed
there with cmake --install, sit side by side: each file has its
interpreter's name (calculosVarios.so for 2.7, the interpreter's EXT_SUFFIX
on 3.x), none overwrites another, and each interpreter imports its own."""

import os
import shutil
import sys
import tempfile
import unittest

from installing import STUB_NAME, InstallTestCase, clean_environment, listing, probe, run
from support import QUALIFIED_MODULE
from test_configure import (CMAKE, PYTHON2, configure, describe, is_python3, pyenv_versions)

PACKAGE = QUALIFIED_MODULE.rpartition('.')[0]
# What an interpreter names the module's file, and its major.minor.
_NAME = ('import sys, sysconfig; '
         'sys.stdout.write("calculosVarios" + (sysconfig.get_config_var("EXT_SUFFIX") '
         'if sys.version_info[0] >= 3 else ".so"))')


def interpreters():
    """This interpreter, a 2.7 and the lowest and highest other 3.x minor
    versions that run here with their headers (of this build's word size):
    (sys.executable, 'major.minor') each, one per version."""
    found = {}
    candidates = [sys.executable, PYTHON2]
    candidates += sorted(pyenv_versions('3.*/bin/python3'), reverse=True)
    for candidate in candidates:
        described = candidate and describe(candidate)
        if not described or described[1] in found:
            continue
        if described[1] == '2.7' or is_python3(described[1]):
            found[described[1]] = described[0]
    own = '%d.%d' % sys.version_info[:2]
    others = sorted((version for version in found if version not in (own, '2.7')),
                    key=lambda version: int(version.split('.')[1]))
    chosen = set([own, '2.7'] + others[:1] + others[-1:])
    return sorted((found[version], version) for version in chosen if version in found)


@unittest.skipUnless(sys.platform.startswith('linux'), 'builds and runs Linux interpreters')
class SideBySide(InstallTestCase):

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix='cv-side-by-side-')
        try:
            cls.folder = cls.root
            for part in PACKAGE.split('.'):
                cls.folder = os.path.join(cls.folder, part)
                os.mkdir(cls.folder)
                open(os.path.join(cls.folder, '__init__.py'), 'w').close()
            cls.interpreters = interpreters()
            cls.names = {}
            for python, version in cls.interpreters:
                cls.names[python], _ = run([python, '-c', _NAME])
                build = os.path.join(cls.root, 'build-' + version)
                option = '-DPython%s_EXECUTABLE=%s' % (version[0], python)
                status, out = configure(build, option,
                                        '-DCALCULOSVARIOS_INSTALL_DIR=' + cls.folder)
                if status != 0:
                    raise AssertionError('configure for %s failed\n%s' % (python, out))
                run([CMAKE, '--build', build, '--target', 'calculosVarios', '-j', '2'])
                run([CMAKE, '--install', build], env=clean_environment())
        except BaseException:
            # tearDownClass does not run when setUpClass fails.
            shutil.rmtree(cls.root)
            raise

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root)

    def test_several_interpreters_are_here(self):
        versions = [version for _, version in self.interpreters]
        self.assertIn('%d.%d' % sys.version_info[:2], versions)
        if len(versions) < 3:
            self.skipTest('only %s here with headers' % ' and '.join(versions))

    def test_each_build_has_a_file_of_its_own(self):
        expected = set(self.names.values())
        self.assertEqual(len(expected), len(self.interpreters))
        self.assertEqual(listing(self.folder), expected | {STUB_NAME, '__init__.py'})
        if sys.version_info[0] >= 3:
            self.assertIn('calculosVarios.so', expected)

    def test_each_interpreter_imports_its_own(self):
        for python, version in self.interpreters:
            report = probe(QUALIFIED_MODULE, self.root, python=python)
            self.assertEqual(os.path.basename(report['file']), self.names[python], version)
            self.assertSeesOnly(report, self.folder)
            self.assertEqual(report['name'], QUALIFIED_MODULE)
            self.assertEqual(report['calls'][0], ['returned', [25.0, 100.0, 2.5]],
                             version)
            if python == sys.executable:
                self.assertBehavesAsBuilt(report)


if __name__ == '__main__':
    unittest.main()
