"""Builds and installs calculosVarios with the tools that ship with Python 2.7,
or with the setuptools of a Python 3.8 to 3.15 that has it.

From the project root, with no package index ("$PY" being the Python 2.7 or
3.x to build for):

    "$PY" -m pip install --no-index --no-build-isolation .
    "$PY" -m pip install --no-index --no-build-isolation --target DIR .
    "$PY" setup.py build_ext --inplace
    "$PY" setup.py sdist          # what pip installs from: no CMake files, no tests

The sources are the ones listed in sources.txt, the list that the CMake build
reads too, built with the same flags that matter: C++17, no strict aliasing,
hidden visibility (the module exports its entry alone) and the project root
on the include path.  The module's file carries the interpreter's EXT_SUFFIX
(calculosVarios.cpython-311-x86_64-linux-gnu.so; calculosVarios.so on 2.7),
as the CMake build names it, and the type stub
calculosVarios.pyi is installed beside it.  Each interpreter builds in
folders of its own below build-setuptools/ (see Build).
"""

import base64
import hashlib
import os
import sys
import zipfile

# setuptools first: on Python 3 its own distutils then serves the imports
# below (the interpreter's is deprecated from 3.10 and gone from 3.12).
try:
    from setuptools import Extension, setup
    from setuptools.command.build_ext import build_ext
    from setuptools.command.sdist import sdist
    SETUPTOOLS_OPTIONS = {'zip_safe': False,
                          'long_description_content_type': 'text/markdown'}
except ImportError:
    if sys.version_info >= (3,):
        sys.exit('setup.py: this Python %d.%d (%s) has no setuptools, which a build with it '
                 'needs; install setuptools, or build with CMake '
                 '(cmake -S . -B build-py3 -DPython3_EXECUTABLE=%s)'
                 % (sys.version_info[0], sys.version_info[1], sys.executable, sys.executable))
    from distutils.core import Extension, setup
    from distutils.command.build_ext import build_ext
    from distutils.command.sdist import sdist
    SETUPTOOLS_OPTIONS = {}
from distutils.command.build import build
from distutils.core import Command
from distutils.util import get_platform

HERE = os.path.dirname(os.path.abspath(__file__))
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


def read_text(name):
    """A text file of the project root, whole: on Python 3 decoded from its
    UTF-8 whatever the locale; on 2.7 the bytes, which distutils writes into
    the metadata as they are."""
    if sys.version_info >= (3,):
        with open(os.path.join(HERE, name), encoding='utf-8') as text:
            return text.read()
    with open(os.path.join(HERE, name)) as text:
        return text.read()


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


class Build(build):
    """build whose folders name the interpreter: distutils keys them by
    platform and version alone (and -pydebug), so two interpreters of one
    platform, say a narrow and a wide 2.7 or two installations, would share
    them, and the second would take the first one's module as up to date.
    A Python 3 has one kind of text: no unicode width in its names."""

    def finalize_options(self):
        interpreter = hashlib.sha1(os.path.realpath(sys.executable).encode('utf-8')).hexdigest()
        width = ''
        if sys.version_info < (3,):
            width = '-ucs2' if sys.maxunicode == 0xFFFF else '-ucs4'
        specifier = '.%s-%d.%d%s%s-%s' % (
            self.plat_name or get_platform(), sys.version_info[0], sys.version_info[1],
            '-pydebug' if hasattr(sys, 'gettotalrefcount') else '', width, interpreter[:8])
        if self.build_platlib is None:
            self.build_platlib = os.path.join(self.build_base, 'lib' + specifier)
        if self.build_temp is None:
            self.build_temp = os.path.join(self.build_base, 'temp' + specifier)
        build.finalize_options(self)


class Sdist(sdist):
    """sdist without distutils' warning that it found no README or
    README.txt: README.md is the project's, and MANIFEST.in takes it along
    (setuptools knows it already)."""

    def warn(self, msg):
        if not msg.startswith('standard file not found: should have one of README'):
            sdist.warn(self, msg)


class BdistWheel(Command):
    """bdist_wheel for a Python 3 without the wheel package, which pip 23.1
    and later need: pip then builds every install through a wheel, and this
    setuptools makes one only with that package's command.  The wheel holds
    the module and its stub, as build_ext makes them, and the metadata of
    egg_info; egg2dist is what setuptools' dist_info asks of the command."""

    description = 'build a wheel of the module and its stub'
    user_options = [('dist-dir=', 'd', 'the folder the wheel goes into')]

    def initialize_options(self):
        self.dist_dir = None

    def finalize_options(self):
        if self.dist_dir is None:
            self.dist_dir = 'dist'

    def egg2dist(self, egg_info, dist_info):
        if not os.path.isdir(dist_info):
            os.makedirs(dist_info)
        with open(os.path.join(egg_info, 'PKG-INFO'), 'rb') as metadata:
            content = metadata.read()
        with open(os.path.join(dist_info, 'METADATA'), 'wb') as metadata:
            metadata.write(content)
        tag = self.tag()
        with open(os.path.join(dist_info, 'WHEEL'), 'w') as wheel:
            wheel.write('Wheel-Version: 1.0\nGenerator: calculosVarios setup.py\n'
                        'Root-Is-Purelib: false\nTag: %s\n' % tag)

    @staticmethod
    def tag():
        interpreter = 'cp%d%d' % sys.version_info[:2]
        platform = get_platform().replace('-', '_').replace('.', '_')
        return '%s-%s%s-%s' % (interpreter, interpreter, sys.abiflags, platform)

    def run(self):
        self.run_command('build_ext')
        files = self.get_finalized_command('build_ext').get_outputs()
        self.run_command('egg_info')
        egg_info = self.get_finalized_command('egg_info').egg_info
        name = '%s-%s' % (self.distribution.get_name(), self.distribution.get_version())
        dist_info = os.path.join(self.get_finalized_command('build').build_temp,
                                 name + '.dist-info')
        self.egg2dist(egg_info, dist_info)
        if not os.path.isdir(self.dist_dir):
            os.makedirs(self.dist_dir)
        wheel = os.path.join(self.dist_dir, '%s-%s.whl' % (name, self.tag()))
        entries = [(os.path.basename(path), path) for path in files]
        entries += [(name + '.dist-info/' + part, os.path.join(dist_info, part))
                    for part in ('METADATA', 'WHEEL')]
        record = []
        with zipfile.ZipFile(wheel, 'w', zipfile.ZIP_DEFLATED) as archive:
            for arcname, path in entries:
                with open(path, 'rb') as entry:
                    data = entry.read()
                digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b'=')
                record.append('%s,sha256=%s,%d' % (arcname, digest.decode('ascii'), len(data)))
                archive.write(path, arcname)
            record.append(name + '.dist-info/RECORD,,')
            archive.writestr(name + '.dist-info/RECORD', '\n'.join(record) + '\n')
        self.announce('made %s' % wheel, level=2)


COMMANDS = {'build': Build, 'build_ext': BuildExt, 'sdist': Sdist}
if sys.version_info >= (3,):
    try:
        import wheel  # noqa: F401 (its bdist_wheel is setuptools' own then)
    except ImportError:
        COMMANDS['bdist_wheel'] = BdistWheel

if os.path.abspath(os.getcwd()) != HERE:
    # The sources are named relative to the project root.
    sys.exit('setup.py: run me from the project root (cd %s)' % HERE)

# setup.cfg puts the egg-info below build-setuptools/, which egg_info needs to
# find made.
if not os.path.isdir(os.path.join(HERE, 'build-setuptools')):
    os.mkdir(os.path.join(HERE, 'build-setuptools'))

setup(
    name='calculosVarios',
    version='1.0.0',
    description='Economic data lookup of measures and a boolean keyword check, '
                'a native module for Python 2.7 and 3.8 to 3.15',
    long_description=read_text('README.md') + '\n\n' + read_text('CHANGELOG.md'),
    license='MIT',
    ext_modules=[Extension(
        'calculosVarios',
        sources=read_list('sources.txt'),
        depends=headers(),
        include_dirs=[HERE],
        language='c++')],
    cmdclass=COMMANDS,
    **SETUPTOOLS_OPTIONS
)
