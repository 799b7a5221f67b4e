"""Builds and installs calculosVarios with setuptools (on 2.7 with distutils
alone where it has no setuptools), for a CPython 2.7 or 3.8 to 3.15.

From the project root ("$PY" being the Python 2.7 or 3.x to build for):

    "$PY" -m pip install .        # setuptools and wheel from the index, as pyproject.toml asks
    "$PY" -m pip install --no-index --find-links WHEELHOUSE .   # ... or from a wheelhouse
    "$PY" -m pip wheel --no-index --find-links WHEELHOUSE .     # calculosVarios-1.0.0-cp311-cp311-linux_x86_64.whl
    "$PY" setup.py build_ext --inplace
    "$PY" setup.py sdist          # what pip installs from: no CMake build, no tests

The sources are the ones listed in sources.txt, the list that the CMake build
reads too, built with the same flags that matter: C++17, no strict aliasing,
hidden visibility (the module exports its entry alone) and the project root
on the include path.  The module's file carries the interpreter's EXT_SUFFIX
(calculosVarios.cpython-311-x86_64-linux-gnu.so; calculosVarios.so on 2.7),
as the CMake build names it, and the type stub calculosVarios.pyi is
installed beside it.  Each interpreter builds in folders of its own below
build-setuptools/ (see Build).  An interpreter that configure refuses,
setup.py refuses too, in configure's words and before it builds anything
(see refusal).
"""

import hashlib
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def read_file(*parts):
    """A text file of the project, whole: on Python 3 decoded from its UTF-8
    whatever the locale; on 2.7 the bytes, which distutils writes into the
    metadata as they are."""
    path = os.path.join(HERE, *parts)
    if sys.version_info >= (3,):
        with open(path, encoding='utf-8') as text:
            return text.read()
    with open(path) as text:
        return text.read()


def configure_sentence(cmake_file, start, whole=False, **values):
    """The sentence of cmake/<cmake_file> that begins with start (or is
    start, whole), as configure says it: its ${name}s replaced by the values
    given."""
    found = re.search(r'"(%s%s)"' % (re.escape(start), '' if whole else '[^"]*'),
                      read_file('cmake', cmake_file))
    if not found:
        sys.exit('setup.py: cmake/%s has no sentence "%s..."' % (cmake_file, start))
    return re.sub(r'\$\{(\w+)\}', lambda name: values[name.group(1)], found.group(1))


def supported_python3():
    """The Python 3 minor versions that configure takes (cmake/FindPython3x.cmake),
    lowest and highest, and how its sentences name the range."""
    cmake = read_file('cmake', 'FindPython3x.cmake')
    minors = re.search(r'minor LESS (\d+) OR minor GREATER (\d+)', cmake)
    named = re.search(r'set\(_python3x_supported "([^"]*)"\)', cmake)
    if not minors or not named:
        sys.exit('setup.py: cmake/FindPython3x.cmake does not say which Python 3 it takes')
    return int(minors.group(1)), int(minors.group(2)), named.group(1)


def refusal():
    """Why this interpreter cannot build the module, in the words configure
    uses for it (cmake/FindPython27.cmake, cmake/FindPython3x.cmake,
    cmake/ProbeInterpreter.cmake), or None when it can."""
    import platform
    import sysconfig
    version = '%d.%d' % sys.version_info[:2]
    implementation = getattr(getattr(sys, 'implementation', None), 'name',
                             platform.python_implementation().lower())
    lowest, highest, supported = supported_python3()
    if sys.version_info[0] == 2:
        if version != '2.7':
            return configure_sentence('FindPython27.cmake', 'it is Python ${version}, not 2.7',
                                      whole=True, version=version)
    elif not (sys.version_info[0] == 3 and lowest <= sys.version_info[1] <= highest):
        return configure_sentence('FindPython3x.cmake', 'it is Python ${version}; ',
                                  version=version, _python3x_supported=supported)
    if implementation != 'cpython':
        return configure_sentence('FindPython3x.cmake', 'it is ${implementation} ${version}, ',
                                  version=version, implementation=implementation)
    include = sysconfig.get_paths()['include'].replace(os.sep, '/')
    if not os.path.exists(os.path.join(include, 'Python.h')):
        return configure_sentence('ProbeInterpreter.cmake', 'it has no headers (',
                                  version=version, include=include)
    return None


# Before setuptools and its own checks: an interpreter the module cannot be
# built for learns it here, not from the compiler.  An sdist builds nothing.
if sys.argv[1:2] != ['sdist']:
    WHY = refusal()
    if WHY:
        sys.exit('setup.py: this interpreter (%s) cannot be used: %s.\n'
                 'Use a CPython 2.7 or %s that runs and has its headers.'
                 % (sys.executable, WHY, supported_python3()[2]))

# setuptools first: on Python 3 its own distutils then serves the imports
# below (the interpreter's is deprecated from 3.10 and gone from 3.12).
try:
    import setuptools
    from setuptools import Extension, setup
    from setuptools.command.build_ext import build_ext
    from setuptools.command.install import install
    from setuptools.command.sdist import sdist
    # The one extension and no Python packages: setuptools' discovery of
    # packages (from 61 on) would take the project's folders for some.
    SETUPTOOLS_OPTIONS = {'zip_safe': False, 'packages': [], 'py_modules': [],
                          'long_description_content_type': 'text/markdown'}
    SETUPTOOLS_VERSION = tuple(int(part) for part in
                               re.findall(r'\d+', setuptools.__version__)[:2])
except ImportError:
    if sys.version_info >= (3,):
        sys.exit('setup.py: this Python %d.%d (%s) has no setuptools, which a build with it '
                 'needs: pip install . brings it (from an index, or with --no-index '
                 '--find-links WHEELHOUSE), or build with CMake '
                 '(cmake -S . -B build-py3 -DPython3_EXECUTABLE=%s)'
                 % (sys.version_info[0], sys.version_info[1], sys.executable, sys.executable))
    from distutils.core import Extension, setup
    from distutils.command.build_ext import build_ext
    from distutils.command.install import install
    from distutils.command.sdist import sdist
    SETUPTOOLS_OPTIONS = {}
    SETUPTOOLS_VERSION = (0, 0)
from distutils.command.bdist import bdist
from distutils.command.build import build
from distutils.util import get_platform

STUB = 'calculosVarios.pyi'

# The module's flags, the set that cmake/CompilerFlags.cmake gives every CMake
# build.  distutils puts the interpreter's own flags first (its optimisation
# level, -fwrapv, -g, -DNDEBUG or not), as for any extension: README.md,
# "Compiler flags", says how that differs from a CMake build.
UNIX_FLAGS = ['-std=c++17', '-Wall', '-Wextra', '-fno-strict-aliasing',
              '-fvisibility=hidden', '-fvisibility-inlines-hidden']
# MinGW (--compiler=mingw32): GCC checks PyErr_Format's formats against
# Microsoft's printf, which lacks %zd, while the interpreter's own formatter
# formats them; and a static C++ runtime leaves python27.dll and Windows' own
# DLLs the only ones the module needs.
MINGW_FLAGS = ['-Wno-format']
MINGW_LINK_FLAGS = ['-static-libstdc++', '-static-libgcc']
# distutils already gives cl its warning level (/W3); a second one would make
# cl warn that it overrides the first.
MSVC_FLAGS = ['/std:c++17', '/EHsc']
# Flags of the interpreter's own C build that do not apply to C++: the
# compiler says so in a warning for every unit.
C_ONLY_FLAGS = ['-Wstrict-prototypes']


def read_list(name):
    """The lines of a list file of the project root, blank lines left out."""
    with open(os.path.join(HERE, name)) as listing:
        return [line.strip() for line in listing if line.strip()]


def project_table():
    """The string values of pyproject.toml's [project] table, which setup.py
    gives a setuptools that does not read that table itself (before 61, as
    2.7's): one description of the project's name, version and range."""
    values = {}
    table = None
    for line in read_file('pyproject.toml').splitlines():
        header = re.match(r'\[([\w.-]+)\]\s*$', line)
        if header:
            table = header.group(1)
        elif table == 'project':
            value = re.match(r'([\w-]+)\s*=\s*"([^"]*)"\s*$', line)
            if value:
                values[value.group(1)] = value.group(2)
    return values


def headers():
    """The headers in the folders of the sources and below them: a change to
    one rebuilds the module."""
    found = []
    tops = set(source.split('/')[0] for source in read_list('sources.txt') if '/' in source)
    for top in sorted(tops):
        for folder, _, names in sorted(os.walk(os.path.join(HERE, top))):
            for name in sorted(names):
                if name.endswith('.h'):
                    found.append(os.path.relpath(os.path.join(folder, name), HERE))
    return found


class BuildExt(build_ext):
    """build_ext with the C++ flags of the module, and the type stub put
    beside the built module so that every install takes it along."""

    def build_extensions(self):
        link_flags = []
        if self.compiler.compiler_type == 'msvc':
            flags = MSVC_FLAGS
        else:
            flags = list(UNIX_FLAGS)
            # The interpreter's headers still use 'register', which C++17
            # warns about: they are system headers, as in the CMake build.
            import distutils.sysconfig
            flags.append('-isystem' + distutils.sysconfig.get_python_inc())
            for attribute in ('compiler', 'compiler_so'):
                command = getattr(self.compiler, attribute, None)
                if command:
                    setattr(self.compiler, attribute,
                            [word for word in command if word not in C_ONLY_FLAGS])
            if self.compiler.compiler_type == 'mingw32':
                flags += MINGW_FLAGS
                link_flags = MINGW_LINK_FLAGS
        for extension in self.extensions:
            extension.extra_compile_args = flags + list(extension.extra_compile_args or [])
            extension.extra_link_args = link_flags + list(extension.extra_link_args or [])
        build_ext.build_extensions(self)

    def stub_target(self):
        if self.inplace:
            return os.path.join(HERE, STUB)
        return os.path.join(self.build_lib, STUB)

    def run(self):
        build_ext.run(self)
        target = self.stub_target()
        if os.path.abspath(target) != os.path.join(HERE, STUB):
            self.copy_file(os.path.join(HERE, STUB), target)

    def get_outputs(self):
        return build_ext.get_outputs(self) + [self.stub_target()]


def interpreter_specifier(plat_name):
    """The end of the names of this interpreter's build folders: distutils
    keys them by platform and version alone (and -pydebug), so two
    interpreters of one platform, say a narrow and a wide 2.7 or two
    installations, would share them, and the second would take the first
    one's module as up to date.  A Python 3 has one kind of text: no unicode
    width in its names."""
    interpreter = hashlib.sha1(os.path.realpath(sys.executable).encode('utf-8')).hexdigest()
    width = ''
    if sys.version_info < (3,):
        width = '-ucs2' if sys.maxunicode == 0xFFFF else '-ucs4'
    return '.%s-%d.%d%s%s-%s' % (
        plat_name or get_platform(), sys.version_info[0], sys.version_info[1],
        '-pydebug' if hasattr(sys, 'gettotalrefcount') else '', width, interpreter[:8])


class Build(build):
    """build whose folders name the interpreter (interpreter_specifier)."""

    def finalize_options(self):
        specifier = interpreter_specifier(self.plat_name)
        if self.build_platlib is None:
            self.build_platlib = os.path.join(self.build_base, 'lib' + specifier)
        if self.build_temp is None:
            self.build_temp = os.path.join(self.build_base, 'temp' + specifier)
        build.finalize_options(self)


class Bdist(bdist):
    """bdist whose folder, where bdist_wheel lays out what its wheel takes,
    names the interpreter as Build's do: another interpreter's build that
    stopped half-way leaves its module there, which the next wheel would
    take along."""

    def finalize_options(self):
        if self.bdist_base is None:
            build_base = self.get_finalized_command('build').build_base
            self.bdist_base = os.path.join(build_base,
                                           'bdist' + interpreter_specifier(self.plat_name))
        bdist.finalize_options(self)


class Sdist(sdist):
    """sdist without distutils' warning that it found no README or
    README.txt: README.md is the project's, and MANIFEST.in takes it along
    (setuptools knows it already)."""

    def warn(self, msg):
        if not msg.startswith('standard file not found: should have one of README'):
            sdist.warn(self, msg)


class Install(install):
    """install with the options that Debian's setuptools (its
    python3-setuptools-whl, which pip's build isolation may take) reads in
    install_lib and install_egg_info: only Debian's own distutils defines
    them, setuptools' own distutils and another interpreter's do not.  None
    is what Debian's install gives them when neither --install-layout nor
    --prefix is asked for."""

    def initialize_options(self):
        install.initialize_options(self)
        for name in ('install_layout', 'prefix_option'):
            if not hasattr(self, name):
                setattr(self, name, None)


COMMANDS = {'bdist': Bdist, 'build': Build, 'build_ext': BuildExt, 'install': Install, 'sdist': Sdist}

if os.path.abspath(os.getcwd()) != HERE:
    # The sources are named relative to the project root.
    sys.exit('setup.py: run me from the project root (cd %s)' % HERE)

# setup.cfg puts the egg-info below build-setuptools/, which egg_info needs to
# find made.
if not os.path.isdir(os.path.join(HERE, 'build-setuptools')):
    os.mkdir(os.path.join(HERE, 'build-setuptools'))

PROJECT = project_table()
# The readme and the licence are the dynamic fields of [project]; a
# setuptools from 61 on takes the others from pyproject.toml itself.
METADATA = {
    'long_description': read_file('README.md') + '\n\n' + read_file('CHANGELOG.md'),
    'license': 'MIT',
}
if SETUPTOOLS_VERSION < (61,):
    METADATA.update(name=PROJECT['name'], version=PROJECT['version'],
                    description=PROJECT['description'])
    if SETUPTOOLS_OPTIONS:
        METADATA['python_requires'] = PROJECT['requires-python']

setup(
    ext_modules=[Extension(
        'calculosVarios',
        sources=read_list('sources.txt'),
        depends=headers(),
        include_dirs=[HERE],
        language='c++')],
    cmdclass=COMMANDS,
    **dict(METADATA, **SETUPTOOLS_OPTIONS)
)
