"""Helpers of the install tests: clean copies of the sources, commands that
must succeed, and fresh interpreters that see only the folders given."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from support import CHECK_ENTRY, LINE, LOOKUP_ENTRY, QUALIFIED_MODULE

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.abspath(os.environ['CALCULOSVARIOS_SOURCE_DIR'])
BUILD_DIR = os.path.abspath(os.environ['CALCULOSVARIOS_BUILD_DIR'])
MODULE_FILE = os.path.abspath(os.environ['CALCULOSVARIOS_MODULE'])
MODULE_NAME = os.path.basename(MODULE_FILE)
STUB_NAME = 'calculosVarios.pyi'
STUB_FILE = os.path.join(SOURCE_DIR, STUB_NAME)

with open(os.path.join(HERE, 'probe.py')) as _probe:
    PROBE = _probe.read()


def find_program(name):
    for folder in os.environ.get('PATH', '').split(os.pathsep):
        candidate = os.path.join(folder, name)
        if os.path.isfile(candidate) and os.access(candidate, os.X_OK):
            return candidate
    return None


GIT = find_program('git')


def has_pip():
    """Whether the interpreter has pip of its own (many 2.7 installations,
    debug builds among them, ship without)."""
    with open(os.devnull, 'w') as devnull:
        return subprocess.call([sys.executable, '-m', 'pip', '--version'],
                               stdout=devnull, stderr=devnull) == 0


HAS_PIP = has_pip()


def has_setuptools():
    with open(os.devnull, 'w') as devnull:
        return subprocess.call([sys.executable, '-c', 'import setuptools'],
                               stdout=devnull, stderr=devnull) == 0


# setup.py builds with distutils alone on 2.7; a Python 3 needs setuptools
# (its own distutils is deprecated from 3.10 and gone from 3.12, and pip
# builds through setuptools).
BUILDS_WITH_SETUP = sys.version_info < (3,) or has_setuptools()
NO_SETUPTOOLS = ('this interpreter (%s) has no setuptools, which setup.py and pip need on '
                 'Python 3' % sys.executable)


def wheelhouse():
    """The wheelhouse that pip takes setuptools and wheel from for this
    interpreter, in the folder that tests/install/wheelhouse.sh made and
    CALCULOSVARIOS_WHEELHOUSE names (-DCALCULOSVARIOS_WHEELHOUSE): Debian
    11's for 2.7, 12's for 3.8 to 3.11, unstable's for 3.12 and later.  None
    without one."""
    folder = os.environ.get('CALCULOSVARIOS_WHEELHOUSE')
    if not folder:
        return None
    if sys.version_info < (3,):
        return os.path.join(folder, 'py27')
    return os.path.join(folder, 'py38' if sys.version_info < (3, 12) else 'py312')


WHEELHOUSE = wheelhouse()


def builds_without_isolation():
    """Whether pip builds the module with the interpreter's own setuptools
    (--no-build-isolation): pip builds a project with a pyproject.toml
    through bdist_wheel, which the wheel package brings, or setuptools itself
    from 70.1 on."""
    with open(os.devnull, 'w') as devnull:
        return subprocess.call(
            [sys.executable, '-c', 'import setuptools, sys\n'
             'try:\n    import wheel\nexcept ImportError:\n'
             '    import setuptools.command.bdist_wheel'],
            stdout=devnull, stderr=devnull) == 0


# pip with nothing from an index: setuptools and wheel from the wheelhouse,
# in the build environment that pip makes (as with an index), or else the
# interpreter's own.
PIP_OPTIONS = ['--no-index', '--no-cache-dir', '--disable-pip-version-check']
if WHEELHOUSE:
    PIP_OPTIONS += ['--find-links', WHEELHOUSE]
    BUILDS_WITH_PIP = HAS_PIP
else:
    PIP_OPTIONS += ['--no-build-isolation']
    BUILDS_WITH_PIP = HAS_PIP and builds_without_isolation()
PIP_INSTALL = [sys.executable, '-m', 'pip', 'install'] + PIP_OPTIONS
PIP_WHEEL = [sys.executable, '-m', 'pip', 'wheel'] + PIP_OPTIONS
NO_PIP_BUILD = ('this interpreter (%s) has no pip, or no setuptools and wheel for pip to build '
                'with, and no wheelhouse is given (-DCALCULOSVARIOS_WHEELHOUSE=DIR, made by '
                'tests/install/wheelhouse.sh DIR)' % sys.executable)


def pip_environment():
    """The tests' clean environment, in which pip reads no configuration
    and no package index or wheel folder of the user's."""
    env = clean_environment(PIP_CONFIG_FILE=os.devnull)
    for name in list(env):
        if name.startswith('PIP_') and name != 'PIP_CONFIG_FILE':
            del env[name]
    return env


# The module's one exported symbol, its entry.
ENTRY = 'initcalculosVarios' if sys.version_info < (3,) else 'PyInit_calculosVarios'


def clean_environment(**extra):
    """The environment of the tests without what would show the build's
    module to a child (PYTHONPATH) or inject faults into it."""
    env = dict(os.environ)
    for name in ('PYTHONPATH', 'PYTHONHOME', 'PYTHONSTARTUP', 'LD_PRELOAD'):
        env.pop(name, None)
    env.update(extra)
    return env


def text(data):
    """A child's output as text: on 2.7 the bytes as they are, on Python 3
    decoded from UTF-8 whatever the locale."""
    return data if isinstance(data, str) else data.decode('utf-8', 'replace')


def run(command, cwd=None, env=None):
    """Runs command, which must succeed; returns its output and errors."""
    child = subprocess.Popen(command, cwd=cwd, env=env or clean_environment(),
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out, err = child.communicate()
    out, err = text(out), text(err)
    if child.returncode != 0:
        raise AssertionError('%s failed with %d\n--- out\n%s\n--- err\n%s'
                             % (' '.join(command), child.returncode, out, err))
    return out, err


def source_files():
    """The project's files as a clone has them: what git tracks, and new files
    that it does not ignore; never a build directory."""
    if GIT and os.path.isdir(os.path.join(SOURCE_DIR, '.git')):
        out, _ = run([GIT, 'ls-files', '-z', '--cached', '--others', '--exclude-standard'],
                     cwd=SOURCE_DIR)
        return [name for name in out.split('\0') if name]
    # Sources without git: everything but what builds leave behind.
    found = []
    for folder, subfolders, names in os.walk(SOURCE_DIR):
        subfolders[:] = [d for d in subfolders if not (d.startswith('build') or d == 'dist'
                                                       or d.startswith('.')
                                                       or d.endswith('.egg-info'))]
        found.extend(os.path.relpath(os.path.join(folder, name), SOURCE_DIR)
                     for name in names if not name.endswith(('.so', '.pyd', '.pyc')))
    return found


def clean_copy(destination):
    """Copies the sources into destination (a new folder) and returns it."""
    for name in source_files():
        source = os.path.join(SOURCE_DIR, name)
        if not os.path.isfile(source):
            continue  # deleted in the work tree, still in git's index
        target = os.path.join(destination, name)
        if not os.path.isdir(os.path.dirname(target)):
            os.makedirs(os.path.dirname(target))
        shutil.copy2(source, target)
    return destination


def listing(folder):
    """Every file below folder, as paths relative to it with '/'."""
    found = set()
    for root, _, names in os.walk(folder):
        for name in names:
            found.add(os.path.relpath(os.path.join(root, name), folder).replace(os.sep, '/'))
    return found


def read(path):
    with open(path, 'rb') as opened:
        return opened.read()


def probe(target, *folders, **options):
    """Imports target in a fresh interpreter (this one, or the one given as
    python=) that sees the standard library and the given folders only, and
    reports what callers see."""
    python = options.pop('python', sys.executable)
    empty = tempfile.mkdtemp(prefix='cv-probe-')
    try:
        out, _ = run([python, '-E', '-S', '-c', PROBE, target] + list(folders), cwd=empty)
    finally:
        shutil.rmtree(empty)
    return json.loads(out)


_reference = []


def reference():
    """The report of the build's own module, imported by its bare name."""
    if not _reference:
        _reference.append(probe('calculosVarios', os.path.dirname(MODULE_FILE)))
    return _reference[0]


class InstallTestCase(unittest.TestCase):

    def make_folder(self, prefix='cv-install-'):
        folder = tempfile.mkdtemp(prefix=prefix)
        self.addCleanup(shutil.rmtree, folder)
        return folder

    def assertSeesOnly(self, report, folder):
        """The module came from folder, and the child saw neither the source
        tree nor the build directory."""
        self.assertEqual(os.path.dirname(os.path.realpath(report['file'])),
                         os.path.realpath(folder))
        for entry in report['sys_path']:
            if not entry:
                continue  # the child's working folder, an empty one
            entry = os.path.realpath(entry)
            for hidden in (SOURCE_DIR, BUILD_DIR):
                self.assertFalse(entry == hidden or entry.startswith(hidden + os.sep),
                                 '%s is on the path of the child' % entry)

    def assertBehavesAsBuilt(self, report):
        """Results, errors and traceback entries are those of the build's
        module: file name, line and entry name do not depend on how the module
        was built, installed or imported."""
        built = reference()
        # The probe really reached the module's traceback entries.
        self.assertEqual(built['calls'][3][3], [[LINE['lookupDefinition'], LOOKUP_ENTRY]])
        self.assertEqual(built['calls'][-1][3], [[LINE['membership'], CHECK_ENTRY]])
        self.assertEqual(report['calls'], built['calls'])
        self.assertEqual(report['functions'],
                         [['getDatosEconomicosMedidas', QUALIFIED_MODULE, True],
                          ['comprobacionArgumentosBoolean', QUALIFIED_MODULE, True]])
        self.assertTrue(report['no_match_shared'])
