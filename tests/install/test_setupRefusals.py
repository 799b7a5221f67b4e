"""setup.py refuses an interpreter that configure refuses, before it builds
anything and in configure's words: a version outside the range, an
interpreter that is not CPython, one without Python.h.  Each case runs
setup.py build_ext with an interpreter and configure with the same one, or
with the same answers faked on both sides: setup.py's run with this
interpreter, some of its answers changed before setup.py reads them, and
configure's with a program that answers its probe so.  pyproject.toml's
requires-python, which pip reads, takes the versions that configure takes."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from installing import SOURCE_DIR, clean_copy, clean_environment, text
from test_configure import (HEADERS, POINTER_SIZE, Programs, configure, describe, pyenv_versions,
                            unwrap)

VERSION = '%d.%d' % sys.version_info[:2]
# setup.py run as python setup.py build_ext would, after the lines given.
RUN_SETUP = ('import runpy, sys, sysconfig, types\n%s\n'
             "sys.argv = ['setup.py', 'build_ext']\n"
             "runpy.run_path('setup.py', run_name='__main__')\n")


def refused_by_setup(python, sources, faked=''):
    """What setup.py build_ext says when it refuses python, and whether it
    stopped before building: (status, why, output)."""
    child = subprocess.Popen([python, '-c', RUN_SETUP % faked], cwd=sources,
                             env=clean_environment(), stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT)
    out = text(child.communicate()[0])
    why = re.search(r'cannot be used: (.*)\.\nUse a CPython ', out)
    return child.returncode, why and why.group(1), out


def refused_by_configure(build, option, python):
    status, out = configure(build, '%s=%s' % (option, python))
    why = re.search(r'cannot be used: (.*?)\. Name ', unwrap(out))
    return status, why and why.group(1), out


class SetupRefuses(Programs):

    @classmethod
    def setUpClass(cls):
        cls.sources = tempfile.mkdtemp(prefix='cv-refusals-')
        try:
            clean_copy(cls.sources)
        except BaseException:
            # tearDownClass does not run when setUpClass fails.
            shutil.rmtree(cls.sources)
            raise

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.sources)

    def assertSameRefusal(self, setup_side, configure_side, expected_start):
        status, why, out = setup_side
        self.assertEqual(status, 1, out)
        self.assertTrue(why, out)
        self.assertTrue(why.startswith(expected_start), why)
        # Refused before anything was built, or even a build folder made.
        self.assertFalse(os.path.exists(os.path.join(self.sources, 'build-setuptools')), out)
        status, configure_why, out = configure_side
        self.assertNotEqual(status, 0, out)
        self.assertEqual(why, configure_why, out)

    def option(self, version):
        return '-DPython%s_EXECUTABLE' % version[0]

    def test_a_version_outside_the_range(self):
        folder = self.make_folder()
        other = '2.6' if sys.version_info[0] == 2 else '3.16'
        faked = 'sys.version_info = (%s, 0, "final", 0)' % other.replace('.', ', ')
        fake = self.fake_interpreter(folder, 'other-version', HEADERS, POINTER_SIZE,
                                     other if other == '2.6' else other + ' cpython')
        self.assertSameRefusal(refused_by_setup(sys.executable, self.sources, faked),
                               refused_by_configure(self.make_folder(), self.option(other), fake),
                               'it is Python %s' % other)

    def test_a_real_python_older_than_the_range(self):
        older = [found for found in pyenv_versions('3.[67].*/bin/python3') if describe(found)]
        if not older:
            self.skipTest('no Python 3.6 or 3.7 with its headers here')
        self.assertSameRefusal(refused_by_setup(older[-1], self.sources),
                               refused_by_configure(self.make_folder(), '-DPython3_EXECUTABLE',
                                                    older[-1]),
                               'it is Python 3.')

    def test_an_interpreter_that_is_not_cpython(self):
        folder = self.make_folder()
        if sys.version_info[0] == 2:
            faked = ('class Implementation(object):\n    name = "pypy"\n'
                     'sys.implementation = Implementation()')
        else:
            faked = ('sys.implementation = types.SimpleNamespace(**dict(vars(sys.implementation), '
                     'name="pypy"))')
        fake = self.fake_interpreter(folder, 'other-implementation', HEADERS, POINTER_SIZE,
                                     VERSION + ' pypy')
        if sys.version_info[0] == 2:
            # configure judges a 2.7 by its version alone.
            status, why, out = refused_by_setup(sys.executable, self.sources, faked)
            self.assertEqual(status, 1, out)
            self.assertEqual(why, 'it is pypy 2.7, not CPython: the module is built for '
                                  "CPython's own headers", out)
            return
        self.assertSameRefusal(refused_by_setup(sys.executable, self.sources, faked),
                               refused_by_configure(self.make_folder(), self.option(VERSION),
                                                    fake),
                               'it is pypy %s, not CPython' % VERSION)

    def test_an_interpreter_without_its_headers(self):
        folder = self.make_folder()
        include = os.path.join(folder, 'include')
        os.mkdir(include)
        faked = ('paths = sysconfig.get_paths()\n'
                 'sysconfig.get_paths = lambda *args, **kwargs: dict(paths, include=%r)'
                 % include)
        fake = self.fake_interpreter(folder, 'headless', include, POINTER_SIZE,
                                     VERSION if VERSION == '2.7' else VERSION + ' cpython')
        self.assertSameRefusal(refused_by_setup(sys.executable, self.sources, faked),
                               refused_by_configure(self.make_folder(), self.option(VERSION),
                                                    fake),
                               'it has no headers (%s/Python.h is missing)'
                               % include.replace(os.sep, '/'))


def allowed_by(requires_python, version):
    """Whether a requires-python of >=, <, != X.Y.* clauses allows the
    major.minor version (a tuple)."""
    for clause in requires_python.split(','):
        operator, wanted = re.match(r'\s*(>=|<|!=)\s*([\d.]+?)(\.\*)?\s*$', clause).groups()[:2]
        wanted = tuple(int(part) for part in wanted.split('.'))
        if operator == '>=' and not version >= wanted:
            return False
        if operator == '<' and not version < wanted:
            return False
        if operator == '!=' and version == wanted:
            return False
    return True


class PipRefusesTheSameVersions(unittest.TestCase):

    def test_requires_python_is_the_range_of_configure(self):
        with open(os.path.join(SOURCE_DIR, 'pyproject.toml')) as pyproject:
            requires = re.search(r'^requires-python = "([^"]*)"', pyproject.read(), re.M).group(1)
        with open(os.path.join(SOURCE_DIR, 'cmake', 'FindPython3x.cmake')) as cmake:
            lowest, highest = map(int, re.search(r'minor LESS (\d+) OR minor GREATER (\d+)',
                                                 cmake.read()).groups())
        for version in [(2, minor) for minor in range(8)] + [(3, minor) for minor in range(30)]:
            taken = version == (2, 7) or (version[0] == 3 and lowest <= version[1] <= highest)
            self.assertEqual(allowed_by(requires, version), taken, (requires, version))


if __name__ == '__main__':
    unittest.main()
