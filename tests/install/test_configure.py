"""Configuring a fresh build folder: an interpreter that the user names is the
one the build uses, or configure stops and says why it refused it; only when
none is named does the build look for one.  The cache keeps the interpreter
itself, never a launcher in front of it."""

import os
import stat
import struct
import subprocess
import sys
import sysconfig
import unittest

from installing import SOURCE_DIR, InstallTestCase, clean_environment, find_program

CMAKE = os.environ.get('CALCULOSVARIOS_CMAKE', 'cmake')
# What sys.executable is for a program that runs this interpreter: the one
# that every acceptance below must end up in the cache.
INTERPRETER = os.path.realpath(sys.executable)
HEADERS = sysconfig.get_paths()['include']
POINTER_SIZE = struct.calcsize('P')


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
    if 'PYTHON2' not in env:
        environment.pop('PYTHON2', None)
    environment.pop('PYENV_VERSION', None)
    child = subprocess.Popen([CMAKE, '-S', SOURCE_DIR, '-B', build, '-DBUILD_TESTING=OFF']
                             + list(options),
                             env=environment, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    out, _ = child.communicate()
    return child.returncode, out


def cached_interpreter(build):
    """Python2_EXECUTABLE as the README reads it: from cmake -N -L."""
    out = subprocess.check_output([CMAKE, '-N', '-L', build], env=clean_environment())
    values = [line.split('=', 1)[1] for line in out.splitlines()
              if line.startswith('Python2_EXECUTABLE:')]
    return values[0] if values else None


def python3():
    """A Python 3 from PATH, if this machine has one that runs."""
    found = find_program('python3')
    if found:
        try:
            out = subprocess.check_output([found, '-c', 'import sys; print(sys.version_info[0])'],
                                          stderr=subprocess.STDOUT)
        except (OSError, subprocess.CalledProcessError):
            return None
        if out.strip() == '3':
            return found
    return None


def unwrap(message):
    """cmake's error text with its line breaks and indents taken out."""
    return ' '.join(message.split())


class NamedInterpreter(InstallTestCase):

    def write_program(self, folder, name, body):
        path = os.path.join(folder, name)
        with open(path, 'w') as program:
            program.write('#!/bin/sh\n' + body + '\n')
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
        return path

    def fake_interpreter(self, folder, name, include, pointer_size):
        """A program that answers the build's probe as a Python 2.7 with the
        given include folder and word size would."""
        return self.write_program(
            folder, name, 'printf "2.7\\n%s\\n%s\\n\\n\\n%s\\n%d\\n"'
            % (os.path.join(folder, name), include, folder, pointer_size))

    def launcher(self, folder, name='python2.7'):
        """A pyenv-like shim: a script in front of the interpreter."""
        return self.write_program(folder, name, 'exec "%s" "$@"' % INTERPRETER)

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
        other_size = 4 if POINTER_SIZE == 8 else 8
        other_word = self.fake_interpreter(folder, 'other-word-size', HEADERS, other_size)
        if other_size == 4:
            remedy = ('it is a 32-bit interpreter, and this build makes 64-bit code; for this '
                      'interpreter configure a fresh build folder with -DCMAKE_C_FLAGS=-m32 '
                      '-DCMAKE_CXX_FLAGS=-m32 with GCC or clang (Debian: g++-multilib), '
                      '-A Win32 with Visual Studio.')
        else:
            remedy = ('it is a 64-bit interpreter, and this build makes 32-bit code; for this '
                      'interpreter configure a fresh build folder with no -m32 in CMAKE_C_FLAGS '
                      'and CMAKE_CXX_FLAGS with GCC or clang, -A x64 with Visual Studio.')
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
            ([option + missing], {'PYTHON2': INTERPRETER}, '-DPython2_EXECUTABLE',
             'it does not exist'),
        ]
        for options, env, named_by, reason in cases:
            self.assertRefused(options, env, named_by, reason)

    @unittest.skipUnless(python3(), 'no Python 3 on PATH')
    def test_python_3_is_refused(self):
        for options, env, named_by in [(['-DPython2_EXECUTABLE=' + python3()], {},
                                        '-DPython2_EXECUTABLE'),
                                       ([], {'PYTHON2': python3()}, 'the PYTHON2')]:
            status, out = configure(self.make_folder('cv-configure-'), *options, **env)
            self.assertNotEqual(status, 0, out)
            self.assertRegexpMatches(unwrap(out), r'The interpreter named by %s.* cannot be used: '
                                     r'it is Python 3\.\d+, not 2\.7\.' % named_by)

    def test_named_interpreter_is_the_one_cached(self):
        folder = self.make_folder()
        shim = self.launcher(folder)
        cases = [
            (['-DPython2_EXECUTABLE=' + INTERPRETER], {}),
            ([], {'PYTHON2': INTERPRETER}),
            # The option comes before the variable.
            (['-DPython2_EXECUTABLE=' + INTERPRETER], {'PYTHON2': shim + '-elsewhere'}),
            # Behind a launcher, the interpreter itself.
            (['-DPython2_EXECUTABLE=' + shim], {}),
            ([], {'PYTHON2': shim}),
        ]
        for options, env in cases:
            build = self.make_folder('cv-configure-')
            status, out = configure(build, *options, **env)
            self.assertEqual(status, 0, out)
            self.assertEqual(cached_interpreter(build), INTERPRETER)
            self.assertIn('-- Python 2.7: %s ' % INTERPRETER, out)

    def test_search_caches_the_interpreter_behind_a_shim(self):
        # A python2.7 on PATH that only launches the real one, as pyenv's
        # shim does while a 2.7 is selected.
        folder = self.make_folder()
        self.launcher(folder)
        build = self.make_folder('cv-configure-')
        path = folder + os.pathsep + os.environ.get('PATH', '')
        status, out = configure(build, PATH=path)
        self.assertEqual(status, 0, out)
        self.assertEqual(cached_interpreter(build), INTERPRETER)
        # Configured again without the shim, the build keeps its interpreter.
        status, out = configure(build)
        self.assertEqual(status, 0, out)
        self.assertEqual(cached_interpreter(build), INTERPRETER)

    def test_a_build_folder_keeps_the_named_interpreter(self):
        build = self.make_folder('cv-configure-')
        status, out = configure(build, '-DPython2_EXECUTABLE=' + INTERPRETER)
        self.assertEqual(status, 0, out)
        # A later $PYTHON2 does not replace the user's own choice...
        missing = os.path.join(build, 'missing-python2.7')
        status, out = configure(build, PYTHON2=missing)
        self.assertEqual(status, 0, out)
        self.assertEqual(cached_interpreter(build), INTERPRETER)
        # ...a later option is checked like the first one...
        status, out = configure(build, '-DPython2_EXECUTABLE=' + missing)
        self.assertNotEqual(status, 0, out)
        self.assertIn('(%s) cannot be used: it does not exist' % missing, unwrap(out))
        # ...and taking the name away lets the build look for one again; it
        # finds this interpreter first on PATH, which the build's flags fit.
        path = os.pathsep.join([os.path.dirname(INTERPRETER), os.environ.get('PATH', '')])
        status, out = configure(build, '-UPython2_EXECUTABLE', PATH=path)
        self.assertEqual(status, 0, out)
        self.assertTrue(cached_interpreter(build))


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



if __name__ == '__main__':
    unittest.main()
