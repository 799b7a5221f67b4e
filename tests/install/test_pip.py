"""pip builds the module from a clean copy of the sources and from an sdist,
and makes a wheel tagged for the interpreter; a fresh interpreter imports
what it installed as the CMake build's module.  With a wheelhouse
(-DCALCULOSVARIOS_WHEELHOUSE, made by tests/install/wheelhouse.sh) pip takes
setuptools and wheel from it into its own build environment, as a user's pip
takes them from an index; without one, the interpreter's own setuptools and
wheel build.  Where neither can build, every test here is skipped; the
sdist, which setup.py makes, needs the interpreter's own setuptools too."""

import glob
import os
import sys
import sysconfig
import unittest
import zipfile

from installing import (BUILDS_WITH_PIP, BUILDS_WITH_SETUP, MODULE_NAME, NO_PIP_BUILD,
                        NO_SETUPTOOLS, PIP_INSTALL, PIP_WHEEL, STUB_FILE, STUB_NAME,
                        InstallTestCase, clean_copy, listing, pip_environment, probe, read,
                        run, text)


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


def interpreter_tag():
    """The python, abi and platform tags of a wheel that only this
    interpreter loads: cp311-cp311-linux_x86_64; on 2.7 the abi tells a
    narrow build (cp27m) from a wide one (cp27mu), and a debug one (d)."""
    python = 'cp%d%d' % sys.version_info[:2]
    if sys.version_info >= (3,):
        abi = python + sys.abiflags
    else:
        abi = python + ('d' if hasattr(sys, 'gettotalrefcount') else '')
        abi += 'm' if sysconfig.get_config_var('WITH_PYMALLOC') else ''
        abi += 'u' if sys.maxunicode > 0xFFFF else ''
    platform = sysconfig.get_platform().replace('-', '_').replace('.', '_')
    return '%s-%s-%s' % (python, abi, platform)


@unittest.skipUnless(BUILDS_WITH_PIP, NO_PIP_BUILD)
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
        run(PIP_INSTALL + ['--target', target, '.'], cwd=sources, env=pip_environment())
        self.assertInstalledInto(target)

    @unittest.skipUnless(BUILDS_WITH_SETUP, NO_SETUPTOOLS)
    def test_install_from_an_sdist(self):
        # The sdist must carry everything the build reads: the list of
        # sources, the headers, the stub, pyproject.toml and the sentences of
        # the refusals.
        sources = clean_copy(self.make_folder())
        dist = self.make_folder()
        out, err = run([sys.executable, 'setup.py', 'sdist', '--dist-dir', dist], cwd=sources)
        # The project has no url and names no author: nothing to warn about.
        self.assertEqual([line for line in (out + err).splitlines() if 'meta-data' in line], [])
        archives = glob.glob(os.path.join(dist, '*.tar.gz'))
        self.assertEqual(len(archives), 1, archives)
        target = self.make_folder()
        run(PIP_INSTALL + ['--target', target, archives[0]], cwd=dist, env=pip_environment())
        self.assertInstalledInto(target)

    def test_wheel_is_tagged_for_this_interpreter(self):
        sources = clean_copy(self.make_folder())
        wheels = self.make_folder()
        run(PIP_WHEEL + ['--wheel-dir', wheels, '.'], cwd=sources, env=pip_environment())
        made = os.listdir(wheels)
        self.assertEqual(len(made), 1, made)
        # setuptools from 75 on writes the name as the index normalises it.
        name, version, tag = made[0][:-len('.whl')].split('-', 2)
        self.assertEqual((name.lower(), version, tag),
                         ('calculosvarios', '1.0.0', interpreter_tag()))
        with zipfile.ZipFile(os.path.join(wheels, made[0])) as archive:
            self.assertEqual(set(entry for entry in archive.namelist()
                                 if '.dist-info/' not in entry), {MODULE_NAME, STUB_NAME})
        target = self.make_folder()
        run(PIP_INSTALL + ['--no-deps', '--target', target, os.path.join(wheels, made[0])],
            cwd=wheels, env=pip_environment())
        self.assertInstalledInto(target)


if __name__ == '__main__':
    unittest.main()
