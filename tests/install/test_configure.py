"""Configuring a fresh build folder: an interpreter that the user names is the
one the build uses, or configure stops and says why it refused it; only when
none is named does the build look for a Python 2.7.  A Python 3 is built for
only when -DPython3_EXECUTABLE names one.  The cache keeps the interpreter
itself, never a launcher in front of it."""

import glob
import os
import stat
import struct
import subprocess
import sys
import sysconfig
import unittest

from installing import SOURCE_DIR, InstallTestCase, clean_environment, find_program

CMAKE = os.environ.get('CALCULOSVARIOS_CMAKE', 'cmake')
HEADERS = sysconfig.get_paths()['include']
POINTER_SIZE = struct.calcsize('P')
# What a child of the given interpreter reports: its sys.executable, its
# major.minor, whether it has its headers, and its word size.
_DESCRIBE = ('import os, struct, sys, sysconfig; '
             'sys.stdout.write("%s\\n%d.%d\\n%d\\n%d" % (sys.executable, '
             'sys.version_info[0], sys.version_info[1], '
             'os.path.exists(os.path.join(sysconfig.get_paths()["include"], "Python.h")), '
             'struct.calcsize("P")))')


def describe(program):
    """(sys.executable, 'major.minor') of program, or None where it does not
    run, has no headers or is of another word size than this interpreter."""
    try:
        with open(os.devnull, 'w') as devnull:
            out = subprocess.check_output([program, '-c', _DESCRIBE], stderr=devnull,
                                          env=clean_environment(), universal_newlines=True)
    except (OSError, subprocess.CalledProcessError):
        return None
    lines = out.split('\n')
    if len(lines) != 4 or lines[2] != '1' or int(lines[3]) != POINTER_SIZE:
        return None
    return lines[0], lines[1]


def pyenv_versions(pattern):
    roots = [os.environ.get('PYENV_ROOT'), os.path.join(os.path.expanduser('~'), '.pyenv')]
    found = []
    for root in roots:
        if root:
            found.extend(sorted(glob.glob(os.path.join(root, 'versions', pattern))))
    return found


def find_interpreter(running, names, pyenv_patterns, wanted):
    """The interpreter a case needs, as the build would cache it (its own
    sys.executable): the one running the tests if it is of the generation
    wanted (a predicate of 'major.minor'), or else one on PATH or in pyenv."""
    candidates = [sys.executable] if running else []
    candidates += [found for found in map(find_program, names) if found]
    for pattern in pyenv_patterns:
        candidates += pyenv_versions(pattern)
    for candidate in candidates:
        described = describe(candidate)
        if described and wanted(described[1]):
            return described[0]
    return None


def is_python3(version):
    major, minor = map(int, version.split('.'))
    return major == 3 and 8 <= minor <= 15


# A Python 2.7 and a Python 3.8 to 3.15 that run here with their headers, of
# this build's word size: the one running the tests for its own generation.
PYTHON2 = find_interpreter(sys.version_info[0] == 2, ['python2.7'], ['2.7*/bin/python2.7'],
                           lambda version: version == '2.7')
PYTHON3 = find_interpreter(sys.version_info[0] == 3, ['python3'], ['3.*/bin/python3'],
                           is_python3)
NO_PYTHON2 = 'no Python 2.7 with its headers here'
NO_PYTHON3 = 'no Python 3.8 to 3.15 with its headers here'


def build_flags():
    """The compiler flags of the build under test (-m32 for a 32-bit
    interpreter), so that a fresh folder makes code its interpreter loads."""
    cache = os.path.join(os.environ.get('CALCULOSVARIOS_BUILD_DIR', ''), 'CMakeCache.txt')
    flags = []
    if os.path.exists(cache):
        for line in open(cache):
            for name in ('CMAKE_C_FLAGS', 'CMAKE_CXX_FLAGS'):
                if line.startswith(name + ':'):
                    value = line.split('=', 1)[1].strip()
                    if value:
                        flags.append('-D%s=%s' % (name, value))
    return flags


def configure(build, *options, **env):
    """Configures the project into build, with the compiler flags of the
    build under test; returns the exit status and what cmake wrote.  Nothing
    of the environment names an interpreter unless env does."""
    return configure_as_given(build, build_flags() + list(options), **env)


def configure_as_given(build, options, **env):
    """configure() with the options alone, none of the build under test."""
    environment = clean_environment(**env)
    for name in ('PYTHON2', 'PYTHON3'):
        if name not in env:
            environment.pop(name, None)
    environment.pop('PYENV_VERSION', None)
    child = subprocess.Popen([CMAKE, '-S', SOURCE_DIR, '-B', build, '-DBUILD_TESTING=OFF']
                             + list(options),
                             env=environment, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             universal_newlines=True)
    out, _ = child.communicate()
    return child.returncode, out


def cached(build, name):
    """A cache entry as the README reads it: from cmake -N -L."""
    out = subprocess.check_output([CMAKE, '-N', '-L', build], env=clean_environment(),
                                  universal_newlines=True)
    values = [line.split('=', 1)[1] for line in out.splitlines()
              if line.startswith(name + ':')]
    return values[0] if values else None


def cached_interpreter(build):
    return cached(build, 'Python2_EXECUTABLE')


def unwrap(message):
    """cmake's error text with its line breaks and indents taken out."""
    return ' '.join(message.split())


class Programs(InstallTestCase):

    def write_program(self, folder, name, body):
        path = os.path.join(folder, name)
        with open(path, 'w') as program:
            program.write('#!/bin/sh\n' + body + '\n')
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
        return path

    def fake_interpreter(self, folder, name, include, pointer_size, version='2.7'):
        """A program that answers the build's probe as a Python of the given
        version (with the implementation name after it, for a Python 3), include
        folder and word size would."""
        return self.write_program(
            folder, name, 'printf "%s\\n%s\\n%s\\n\\n\\n%s\\n%d\\n"'
            % (version, os.path.join(folder, name), include, folder, pointer_size))

    def launcher(self, folder, interpreter, name='python2.7'):
        """A pyenv-like shim: a script in front of the interpreter."""
        return self.write_program(folder, name, 'exec "%s" "$@"' % interpreter)

    def other_word_size(self):
        """The word size that this build's code is not, and the remedy that
        configure gives for an interpreter of it."""
        if POINTER_SIZE == 8:
            return 4, ('it is a 32-bit interpreter, and this build makes 64-bit code; for this '
                       'interpreter configure a fresh build folder with -DCMAKE_C_FLAGS=-m32 '
                       '-DCMAKE_CXX_FLAGS=-m32 with GCC or clang (Debian: g++-multilib), '
                       '-A Win32 with Visual Studio.')
        return 8, ('it is a 64-bit interpreter, and this build makes 32-bit code; for this '
                   'interpreter configure a fresh build folder with no -m32 in CMAKE_C_FLAGS '
                   'and CMAKE_CXX_FLAGS with GCC or clang, -A x64 with Visual Studio.')


class NamedInterpreter(Programs):
    """A Python 2.7 named with -DPython2_EXECUTABLE or $PYTHON2, or searched for."""

    def assertRefused(self, options, env, named_by, reason):
        status, out = configure(self.make_folder('cv-configure-'), *options, **env)
        self.assertNotEqual(status, 0, out)
        self.assertIn('The interpreter named by %s' % named_by, unwrap(out))
        self.assertIn('cannot be used: ' + reason, unwrap(out))
        # Refused before anything else is looked at.
        self.assertNotIn('-- Python 2.7:', out)

    def test_refusals_say_why(self):
        folder = self.make_folder()
        failing = self.write_program(folder, 'failing', 'echo "broken install" >&2; exit 3')
        not_executable = os.path.join(folder, 'not-executable')
        with open(not_executable, 'w') as program:
            program.write('#!/bin/sh\n')
        headless_include = os.path.join(folder, 'include')
        os.mkdir(headless_include)
        # A 2.7 that runs but has no Python.h where it says its headers are.
        headless = self.fake_interpreter(folder, 'headless', headless_include, POINTER_SIZE)
        # One with its headers, of the other word size than the build's code.
        other_size, remedy = self.other_word_size()
        other_word = self.fake_interpreter(folder, 'other-word-size', HEADERS, other_size)
        missing = os.path.join(folder, 'no', 'such', 'python2.7')
        option = '-DPython2_EXECUTABLE='
        cases = [
            ([option + missing], {}, '-DPython2_EXECUTABLE (%s)' % missing, 'it does not exist'),
            ([], {'PYTHON2': missing}, 'the PYTHON2 environment variable (%s)' % missing,
             'it does not exist'),
            ([option + 'cv-no-such-python2.7'], {}, '-DPython2_EXECUTABLE',
             'there is no such program on PATH'),
            ([option + folder], {}, '-DPython2_EXECUTABLE', 'it is a folder'),
            ([option + failing], {}, '-DPython2_EXECUTABLE',
             'it does not run (exit status 3: broken install)'),
            ([option + not_executable], {}, '-DPython2_EXECUTABLE', 'it does not run ('),
            ([option + headless], {}, '-DPython2_EXECUTABLE',
             'it has no headers (%s/Python.h is missing)' % headless_include),
            ([option + other_word], {}, '-DPython2_EXECUTABLE', remedy),
            ([], {'PYTHON2': other_word}, 'the PYTHON2 environment variable', remedy),
            # The option comes before the variable, even a good one.
            ([option + missing], {'PYTHON2': PYTHON2 or other_word}, '-DPython2_EXECUTABLE',
             'it does not exist'),
        ]
        for options, env, named_by, reason in cases:
            self.assertRefused(options, env, named_by, reason)

    @unittest.skipUnless(PYTHON3, NO_PYTHON3)
    def test_python_3_is_refused(self):
        for options, env, named_by in [(['-DPython2_EXECUTABLE=' + PYTHON3], {},
                                        '-DPython2_EXECUTABLE'),
                                       ([], {'PYTHON2': PYTHON3}, 'the PYTHON2')]:
            status, out = configure(self.make_folder('cv-configure-'), *options, **env)
            self.assertNotEqual(status, 0, out)
            assertRegex = getattr(self, 'assertRegex', None) or self.assertRegexpMatches
            assertRegex(unwrap(out), r'The interpreter named by %s.* cannot be used: '
                                     r'it is Python 3\.\d+, not 2\.7 \(a Python 3 is named with '
                                     r'-DPython3_EXECUTABLE\)\.' % named_by)

    @unittest.skipUnless(PYTHON2, NO_PYTHON2)
    def test_named_interpreter_is_the_one_cached(self):
        folder = self.make_folder()
        shim = self.launcher(folder, PYTHON2)
        cases = [
            (['-DPython2_EXECUTABLE=' + PYTHON2], {}),
            ([], {'PYTHON2': PYTHON2}),
            # The option comes before the variable.
            (['-DPython2_EXECUTABLE=' + PYTHON2], {'PYTHON2': shim + '-elsewhere'}),
            # Behind a launcher, the interpreter itself.
            (['-DPython2_EXECUTABLE=' + shim], {}),
            ([], {'PYTHON2': shim}),
            # A Python 3 in the environment is no name: the build stays a 2.7 one.
            (['-DPython2_EXECUTABLE=' + PYTHON2], {'PYTHON3': PYTHON3 or shim}),
        ]
        for options, env in cases:
            build = self.make_folder('cv-configure-')
            status, out = configure(build, *options, **env)
            self.assertEqual(status, 0, out)
            self.assertEqual(cached_interpreter(build), PYTHON2)
            self.assertIsNone(cached(build, 'Python3_EXECUTABLE'))
            self.assertIn('-- Python 2.7: %s ' % PYTHON2, out)

    @unittest.skipUnless(PYTHON2, NO_PYTHON2)
    def test_search_caches_the_interpreter_behind_a_shim(self):
        # A python2.7 on PATH that only launches the real one, as pyenv's
        # shim does while a 2.7 is selected.
        folder = self.make_folder()
        self.launcher(folder, PYTHON2)
        build = self.make_folder('cv-configure-')
        path = folder + os.pathsep + os.environ.get('PATH', '')
        status, out = configure(build, PATH=path)
        self.assertEqual(status, 0, out)
        self.assertEqual(cached_interpreter(build), PYTHON2)
        # Configured again without the shim, the build keeps its interpreter.
        status, out = configure(build)
        self.assertEqual(status, 0, out)
        self.assertEqual(cached_interpreter(build), PYTHON2)

    @unittest.skipUnless(PYTHON2, NO_PYTHON2)
    def test_a_build_folder_keeps_the_named_interpreter(self):
        build = self.make_folder('cv-configure-')
        status, out = configure(build, '-DPython2_EXECUTABLE=' + PYTHON2)
        self.assertEqual(status, 0, out)
        # A later $PYTHON2 does not replace the user's own choice...
        missing = os.path.join(build, 'missing-python2.7')
        status, out = configure(build, PYTHON2=missing)
        self.assertEqual(status, 0, out)
        self.assertEqual(cached_interpreter(build), PYTHON2)
        # ...a later option is checked like the first one...
        status, out = configure(build, '-DPython2_EXECUTABLE=' + missing)
        self.assertNotEqual(status, 0, out)
        self.assertIn('(%s) cannot be used: it does not exist' % missing, unwrap(out))
        # ...and taking the name away lets the build look for one again; it
        # finds this interpreter first on PATH, which the build's flags fit.
        path = os.pathsep.join([os.path.dirname(PYTHON2), os.environ.get('PATH', '')])
        status, out = configure(build, '-UPython2_EXECUTABLE', PATH=path)
        self.assertEqual(status, 0, out)
        self.assertTrue(cached_interpreter(build))


class NamedPython3(Programs):
    """A Python 3.8 to 3.15, named with -DPython3_EXECUTABLE (never searched
    for, nor taken from the environment)."""

    def assertRefused(self, options, reason, env=None):
        status, out = configure(self.make_folder('cv-configure-'), *options, **(env or {}))
        self.assertNotEqual(status, 0, out)
        self.assertIn('The interpreter named by -DPython3_EXECUTABLE', unwrap(out))
        self.assertIn('cannot be used: ' + reason, unwrap(out))
        self.assertIn('Name a CPython 3.8 to 3.15 that runs and has its headers, or configure a '
                      'fresh build folder without -DPython3_EXECUTABLE for Python 2.7.', unwrap(out))
        # Refused before anything else is looked at, and no 2.7 looked for.
        self.assertNotIn('-- Python ', out)

    def test_refusals_say_why(self):
        folder = self.make_folder()
        failing = self.write_program(folder, 'failing', 'echo "broken install" >&2; exit 3')
        headless_include = os.path.join(folder, 'include')
        os.mkdir(headless_include)
        other_size, remedy = self.other_word_size()

        def fake(name, version, include=HEADERS, pointer_size=POINTER_SIZE):
            return self.fake_interpreter(folder, name, include, pointer_size, version)

        missing = os.path.join(folder, 'no', 'such', 'python3')
        option = '-DPython3_EXECUTABLE='
        cases = [
            (missing, 'it does not exist'),
            ('cv-no-such-python3', 'there is no such program on PATH'),
            (folder, 'it is a folder, not an interpreter'),
            (failing, 'it does not run (exit status 3: broken install)'),
            (fake('headless', '3.11 cpython', include=headless_include),
             'it has no headers (%s/Python.h is missing): install its development package '
             '(python3.11-dev), or use a pyenv-built 3.11.' % headless_include),
            (fake('other-word-size', '3.11 cpython', pointer_size=other_size), remedy),
            (fake('old', '3.7 cpython'),
             'it is Python 3.7; the module is built for Python 3.8 to 3.15.'),
            (fake('new', '3.16 cpython'),
             'it is Python 3.16; the module is built for Python 3.8 to 3.15.'),
            (fake('two', '2.7 cpython'),
             'it is Python 2.7, not a Python 3: name a 2.7 with -DPython2_EXECUTABLE.'),
            (fake('other-implementation', '3.10 pypy'),
             'it is pypy 3.10, not CPython: the module is built for CPython\'s own headers.'),
        ]
        for program, reason in cases:
            self.assertRefused([option + program], reason)
        # $PYTHON2 has no say in a Python 3 build.
        self.assertRefused([option + missing], 'it does not exist', {'PYTHON2': folder})

    def test_both_generations_named_is_refused(self):
        folder = self.make_folder()
        status, out = configure(self.make_folder('cv-configure-'),
                                '-DPython2_EXECUTABLE=' + os.path.join(folder, 'python2.7'),
                                '-DPython3_EXECUTABLE=' + os.path.join(folder, 'python3'))
        self.assertNotEqual(status, 0, out)
        self.assertIn('Both -DPython2_EXECUTABLE (%s) and -DPython3_EXECUTABLE (%s) are named: a '
                      'build folder builds the module for one interpreter.'
                      % (os.path.join(folder, 'python2.7'), os.path.join(folder, 'python3')),
                      unwrap(out))
        self.assertNotIn('-- Python ', out)

    @unittest.skipUnless(PYTHON3, NO_PYTHON3)
    def test_named_interpreter_is_the_one_cached(self):
        folder = self.make_folder()
        shim = self.launcher(folder, PYTHON3, 'python3')
        version = describe(PYTHON3)[1]
        for options, env in [(['-DPython3_EXECUTABLE=' + PYTHON3], {}),
                             # Behind a launcher, the interpreter itself.
                             (['-DPython3_EXECUTABLE=' + shim], {}),
                             # $PYTHON2 has no say in a Python 3 build.
                             (['-DPython3_EXECUTABLE=' + PYTHON3], {'PYTHON2': shim})]:
            build = self.make_folder('cv-configure-')
            status, out = configure(build, *options, **env)
            self.assertEqual(status, 0, out)
            self.assertEqual(cached(build, 'Python3_EXECUTABLE'), PYTHON3)
            self.assertIsNone(cached_interpreter(build))
            self.assertIn('-- Python %s: %s ' % (version, PYTHON3), out)
            self.assertNotIn('-- Python 2.7:', out)

    @unittest.skipUnless(PYTHON2 and PYTHON3, NO_PYTHON2 + ', or ' + NO_PYTHON3)
    def test_a_build_folder_keeps_its_generation(self):
        version = describe(PYTHON3)[1]
        # A 2.7 folder, found or named, stays one when a Python 3 is named.
        for options in ([], ['-DPython2_EXECUTABLE=' + PYTHON2]):
            build = self.make_folder('cv-configure-')
            path = os.pathsep.join([os.path.dirname(PYTHON2), os.environ.get('PATH', '')])
            status, out = configure(build, *options, PATH=path)
            self.assertEqual(status, 0, out)
            status, out = configure(build, '-DPython3_EXECUTABLE=' + PYTHON3)
            self.assertNotEqual(status, 0, out)
            self.assertIn('This build folder (%s) is configured for Python 2.7 (%s): configure '
                          'a fresh build folder for the Python 3 named by -DPython3_EXECUTABLE '
                          '(%s).' % (build, cached_interpreter(build), PYTHON3), unwrap(out))
            status, out = configure(build)
            self.assertEqual(status, 0, out)
            self.assertIsNone(cached(build, 'Python3_EXECUTABLE'))
        # A Python 3 folder needs its name on every configure that changes it.
        build = self.make_folder('cv-configure-')
        status, out = configure(build, '-DPython3_EXECUTABLE=' + PYTHON3)
        self.assertEqual(status, 0, out)
        status, out = configure(build)
        self.assertEqual(status, 0, out)
        self.assertEqual(cached(build, 'Python3_EXECUTABLE'), PYTHON3)
        status, out = configure(build, '-UPython3_EXECUTABLE')
        self.assertNotEqual(status, 0, out)
        self.assertIn('This build folder (%s) is configured for Python %s, and no Python 3 is '
                      'named now: name one with -DPython3_EXECUTABLE, or configure a fresh build '
                      'folder for Python 2.7.' % (build, version), unwrap(out))
        status, out = configure(build, '-DPython3_EXECUTABLE=' + PYTHON3)
        self.assertEqual(status, 0, out)


class CrossBuild(InstallTestCase):

    @unittest.skipUnless(find_program('x86_64-w64-mingw32-g++'),
                         'needs the MinGW-w64 cross compiler (Debian: g++-mingw-w64-x86-64)')
    def test_linux_headers_are_refused_at_configure(self):
        # A Linux include folder would compile up to a header that Windows
        # lacks; configure says instead what a Windows include folder holds.
        folder = self.make_folder()
        import_library = os.path.join(folder, 'python27.lib')
        open(import_library, 'w').close()
        toolchain = os.path.join(SOURCE_DIR, 'cmake', 'toolchains', 'mingw-w64-x86_64.cmake')
        status, out = configure_as_given(
            self.make_folder('cv-configure-'),
            ['-DCMAKE_TOOLCHAIN_FILE=' + toolchain, '-DPython2_INCLUDE_DIR=' + HEADERS,
             '-DPython2_IMPORT_LIBRARY=' + import_library])
        self.assertNotEqual(status, 0, out)
        self.assertIn('Python2_INCLUDE_DIR (%s) is not a Windows Python\'s include folder: its '
                      'pyconfig.h does not define MS_WINDOWS. A Windows build needs the include '
                      'folder of a Windows Python 2.7, which holds Python.h and the other headers '
                      'beside the Windows pyconfig.h' % HEADERS, unwrap(out))

    def windows_tree(self, version, windows=True):
        """A folder laid out as a Windows Python of `version` ('3.14') is, as
        far as a cross build reads it: python.exe, include\ with Python.h,
        patchlevel.h and pyconfig.h (a Windows one unless `windows` is
        false), libs\ with the import library.  Its python.exe and import
        library."""
        folder = self.make_folder()
        major, minor = version.split('.')
        os.mkdir(os.path.join(folder, 'include'))
        os.mkdir(os.path.join(folder, 'libs'))
        contents = {
            'python.exe': '',
            os.path.join('include', 'Python.h'): '',
            os.path.join('include', 'patchlevel.h'):
                '#define PY_MAJOR_VERSION\t%s\n#define PY_MINOR_VERSION\t%s\n' % (major, minor),
            os.path.join('include', 'pyconfig.h'): '#define MS_WINDOWS\n' if windows else '\n',
            os.path.join('libs', 'libpython%s%s.dll.a' % (major, minor)): '',
        }
        for name, text in contents.items():
            with open(os.path.join(folder, name), 'w') as written:
                written.write(text)
        return (os.path.join(folder, 'python.exe'),
                os.path.join(folder, 'libs', 'libpython%s%s.dll.a' % (major, minor)))

    def configure_cross(self, options):
        toolchain = os.path.join(SOURCE_DIR, 'cmake', 'toolchains', 'mingw-w64-x86_64.cmake')
        build = self.make_folder('cv-configure-')
        status, out = configure_as_given(build, ['-DCMAKE_TOOLCHAIN_FILE=' + toolchain] + options)
        return build, status, unwrap(out)

    @staticmethod
    def python3_options(executable, import_library, include=None):
        include = include or os.path.join(os.path.dirname(executable), 'include')
        return ['-DPython3_EXECUTABLE=' + executable, '-DPython3_INCLUDE_DIR=' + include,
                '-DPython3_IMPORT_LIBRARY=' + import_library]

    @unittest.skipUnless(find_program('x86_64-w64-mingw32-g++'),
                         'needs the MinGW-w64 cross compiler (Debian: g++-mingw-w64-x86-64)')
    def test_windows_python_3_from_its_headers(self):
        executable, import_library = self.windows_tree('3.14')
        include = os.path.join(os.path.dirname(executable), 'include')
        build, status, out = self.configure_cross(self.python3_options(executable, import_library))
        self.assertEqual(status, 0, out)
        self.assertIn('-- Python 3.14: %s, not run (headers in %s, import library %s)'
                      % (executable, include, import_library), out)
        self.assertEqual(cached(build, 'Python3_EXECUTABLE'), executable)
        self.assertIsNone(cached_interpreter(build))

    @unittest.skipUnless(find_program('x86_64-w64-mingw32-g++'),
                         'needs the MinGW-w64 cross compiler (Debian: g++-mingw-w64-x86-64)')
    def test_cross_build_refusals_say_why(self):
        python314, library314 = self.windows_tree('3.14')
        include314 = os.path.join(os.path.dirname(python314), 'include')
        python27, library27 = self.windows_tree('2.7')
        include27 = os.path.join(os.path.dirname(python27), 'include')
        old, old_library = self.windows_tree('3.7')
        new, new_library = self.windows_tree('3.16')
        linux, linux_library = self.windows_tree('3.14', windows=False)
        missing = os.path.join(os.path.dirname(python314), 'no-such-python.exe')
        python3 = '-DPython3_EXECUTABLE (%s) cannot be built for: '
        cases = [
            (self.python3_options(missing, library314, include314),
             python3 % missing + 'it does not exist.'),
            (['-DPython3_EXECUTABLE=' + python314],
             python3 % python314 + "-DPython3_INCLUDE_DIR (got '') is no include folder of a "
             'Python: it holds no Python.h with a patchlevel.h that gives the version.'),
            (self.python3_options(python27, library27),
             python3 % python27 + "its headers (%s) are Python 2.7's, not a Python 3's: a 2.7 "
             'cross build names them with -DPython2_INCLUDE_DIR and -DPython2_IMPORT_LIBRARY, '
             'and no -DPython3_EXECUTABLE.' % include27),
            (self.python3_options(old, old_library),
             python3 % old + 'by its headers (%s/patchlevel.h) it is Python 3.7; the module is '
             'built for Python 3.8 to 3.15.' % os.path.join(os.path.dirname(old), 'include')),
            (self.python3_options(new, new_library),
             python3 % new + 'by its headers (%s/patchlevel.h) it is Python 3.16; the module is '
             'built for Python 3.8 to 3.15.' % os.path.join(os.path.dirname(new), 'include')),
            (self.python3_options(linux, linux_library),
             python3 % linux + "Python3_INCLUDE_DIR (%s) is not a Windows Python's include "
             'folder: its pyconfig.h does not define MS_WINDOWS.'
             % os.path.join(os.path.dirname(linux), 'include')),
            (self.python3_options(python314, library27 + '-missing'),
             python3 % python314 + "-DPython3_IMPORT_LIBRARY (got '%s-missing') names no import "
             "library; a Windows build links the interpreter's libs/python3X.lib (or MinGW's "
             'libpython3X.dll.a).' % library27),
            # A Python 3's headers named as 2.7's would build a module labelled 2.7.
            (['-DPython2_INCLUDE_DIR=' + include314, '-DPython2_IMPORT_LIBRARY=' + library314],
             'Python2_INCLUDE_DIR (%s) holds the headers of Python 3.14 (its patchlevel.h), not '
             'of Python 2.7: for a Python 3 name its interpreter (a Windows python.exe) with '
             '-DPython3_EXECUTABLE, its include folder with -DPython3_INCLUDE_DIR and its import '
             'library with -DPython3_IMPORT_LIBRARY.' % include314),
        ]
        for options, reason in cases:
            _, status, out = self.configure_cross(options)
            self.assertNotEqual(status, 0, out)
            self.assertIn(reason, out)
            self.assertNotIn('-- Python ', out)
            if options[0].startswith('-DPython3_EXECUTABLE'):
                self.assertIn('A cross build runs no interpreter: name the target\'s CPython 3.8 '
                              'to 3.15 (its python.exe) with -DPython3_EXECUTABLE, its include '
                              'folder with -DPython3_INCLUDE_DIR and its import library with '
                              '-DPython3_IMPORT_LIBRARY.', out)


if __name__ == '__main__':
    unittest.main()
