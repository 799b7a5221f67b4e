"""Helpers shared by the test modules: the names callers see, traceback
entries, reference-count checks and child interpreters with faults injected."""

import functools
import gc
import operator
import os
import re
import subprocess
import sys
import traceback
import unittest
import weakref

import calculosVarios

# --- the two generations of the interpreter -----------------------------------
#
# The tests are written once for 2.7 and 3.x; what the names mean on each:
PY3 = sys.version_info[0] >= 3
if PY3:
    text_type = str             # the texts the module compares: unicode on 2.7
    bytes_type = bytes          # byte strings: str on 2.7
    integer_types = (int,)
    long_type = int             # 2.7's long, which 3.x's int is
    string_types = (str,)       # the keyword names the interpreter accepts
    unichr_ = chr
    intern = sys.intern

    def exc_clear():
        """Nothing to clear: 3.x restores the handled exception as each
        except clause ends."""

    def reraise(value, tb):
        """Raises `value` with `tb` as its traceback."""
        raise value.with_traceback(tb)
else:
    text_type = unicode  # noqa: F821
    bytes_type = str
    integer_types = (int, long)  # noqa: F821
    long_type = long  # noqa: F821
    string_types = (str, unicode)  # noqa: F821
    unichr_ = unichr  # noqa: F821
    intern = intern  # noqa: F821
    exc_clear = sys.exc_clear
    exec('def reraise(value, tb):\n'
         '    """Raises `value` with `tb` as its traceback."""\n'
         '    raise type(value), value, tb\n')


# A free-threaded build (3.13 and later, built without the interpreter's
# lock), where the module runs without it.
try:
    import sysconfig
    FREE_THREADED = bool(sysconfig.get_config_var('Py_GIL_DISABLED'))
except ImportError:
    FREE_THREADED = False


# The interpreter's fast calling convention refuses a keyword that is not a
# str before the function runs, from 3.9 on, with this message; 3.8's hands
# it to the function, and 2.7 calls the module with the dictionary itself.
# Some ways of calling hand it on where a plain call refuses it: 3.13's
# operator.methodcaller and 3.15's functools.partial.
FAST_CALL_REFUSAL = 'keywords must be strings'


def _refuses_before_the_call(call):
    """Whether this interpreter's way of calling `call(function, kw)`
    refuses a key that is not a str before the function runs: asked with a
    function of plain Python, which names itself in the error it raises."""
    class Probe(object):
        def function(self, **kw):
            return kw
    try:
        call(Probe().function, {1: 2})
    except TypeError as error:
        return str(error) == FAST_CALL_REFUSAL
    return False


REFUSED_BEFORE_THE_CALL = _refuses_before_the_call(lambda function, kw: function(**kw))
METHODCALLER_HANDS_ANY_KEY = not _refuses_before_the_call(
    lambda function, kw: operator.methodcaller(function.__name__, **kw)(function.__self__))
PARTIAL_HANDS_ANY_KEY = not _refuses_before_the_call(
    lambda function, kw: functools.partial(function, **kw)())


def formatted_cut(data):
    """The text that this interpreter's PyUnicode_FromFormat makes of `data`
    (UTF-8 without a NUL) through "%.200s", as a call error shows a key: its
    first 200 bytes read as UTF-8, where a character cut in two shows as
    U+FFFD up to 3.13 and is left out from 3.14 on.  Asked of the interpreter
    itself, whose message "'%.200s' object is not callable" names a class by
    the UTF-8 of its name.  3.x only."""
    try:
        type(data.decode('utf-8'), (), {})()()
    except TypeError as error:
        message = str(error)
    return message[len("'"):-len("' object is not callable")]


def fresh(error):
    """The exception, to be raised again as if new: 3.x keeps the traceback
    of its last raise on it and would add the new entries to that one."""
    if PY3:
        error.__traceback__ = None
    return error


def as_bytes(text):
    """The ASCII text as a byte string."""
    return text.encode('ascii') if isinstance(text, text_type) else text


def of_kind(text, width):
    """The text, or an equal-length one whose characters take `width` bytes
    each on 3.x (1, 2 or 4): its first character moved up by 0x100 or
    0x10000 keeps its low bits, so that a comparison of bytes rather than
    characters would take it for the original.  On a narrow 2.7 build the
    4-byte character is a surrogate pair, one unit longer."""
    if width == 1:
        return text
    shift = 0x100 if width == 2 else 0x10000
    return wide_char(ord(text[0]) + shift) + text[1:]


def wide_char(code):
    """The character of `code`, a surrogate pair on a narrow 2.7 build."""
    if code > 0xffff and sys.maxunicode == 0xffff:
        code -= 0x10000
        return unichr_(0xd800 + (code >> 10)) + unichr_(0xdc00 + (code & 0x3ff))
    return unichr_(code)


SOURCE_PATH = 'Brenoxa\\librerias\\enlaceDatos_v4710\\calculosVarios.py'
QUALIFIED_MODULE = 'pyx.Brenoxa.librerias.enlaceDatos_v4710.calculosVarios'
LOOKUP_ENTRY = QUALIFIED_MODULE + '.getDatosEconomicosMedidas'
CHECK_ENTRY = QUALIFIED_MODULE + '.comprobacionArgumentosBoolean'
INIT_ENTRY = 'init ' + QUALIFIED_MODULE

NUEVA_DEFINICION = u'Nueva definici\xf3n de las instalaciones'

FAULT_SHIM = os.environ.get('CALCULOSVARIOS_FAULT_SHIM', '')

SOURCE_DIR = os.environ.get('CALCULOSVARIOS_SOURCE_DIR',
                            os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LINE_HEADERS = [os.path.join(SOURCE_DIR, *path) for path in [
    ('module', 'sourceLines.h'), ('functions', 'lookup', 'sourceLines.h'),
    ('functions', 'check', 'sourceLines.h')]]
LISTING = os.path.join(SOURCE_DIR, 'functions', 'calculosVarios.listing.py')


def _source_lines():
    """The module's reported lines as the line headers name them:
    {name: (number, statement)}, names without their 'Line' ending."""
    text = ''
    for header in LINE_HEADERS:
        with open(header) as lines:
            text += lines.read()
    lines = {}
    for name, body in re.findall(r'constexpr SourceLine (\w+)Line\{(.*?)\};', text, re.S):
        number, rest = body.split(',', 1)
        statement = ''.join(re.findall(r'"((?:[^"\\]|\\.)*)"', rest)).replace('\\"', '"')
        lines[name] = (int(number), statement)
    return lines


SOURCE_LINES = _source_lines()
# The line numbers alone, by name: LINE['walk'] is the line of the loop head.
LINE = dict((name, number) for name, (number, _) in SOURCE_LINES.items())


def module_entries(tb):
    """(line, name) of the module's own traceback entries, outermost first."""
    return [(line, name) for (path, line, name, _) in traceback.extract_tb(tb)
            if path == SOURCE_PATH]


def raised_by(func, *args, **kwargs):
    """Calls func, which must raise: the exception and the module's entries."""
    try:
        func(*args, **kwargs)
    except BaseException:
        _, value, tb = sys.exc_info()
        return value, module_entries(tb)
    raise AssertionError('%r returned instead of raising' % (func,))


class ModuleTestCase(unittest.TestCase):

    def assertFailsWith(self, exc_type, message, entries, func, *args, **kwargs):
        """func(*args, **kwargs) raises exc_type (exactly) with `message`
        (None: any message) and leaves exactly `entries` from the module."""
        value, got_entries = raised_by(func, *args, **kwargs)
        self.assertIs(type(value), exc_type, repr(value))
        if message is not None:
            self.assertEqual(str(value), message)
        self.assertEqual(got_entries, entries)
        return value

    def assertNoLeaks(self, action, *objects):
        """Running action again and again changes no reference count of
        `objects` (the first runs warm up caches)."""
        for _ in range(3):
            action()
        # Garbage of anything before, freed by a collection that the calls
        # happen to start, would show as references lost.
        gc.collect()
        before = [sys.getrefcount(o) for o in objects]
        for _ in range(50):
            action()
        gc.collect()
        after = [sys.getrefcount(o) for o in objects]
        self.assertEqual(before, after)


def ignoring(*exc_types):
    """An action that runs func and swallows the given exceptions."""
    def wrap(func, *args, **kwargs):
        def action():
            try:
                func(*args, **kwargs)
            except exc_types:
                pass
        return action
    return wrap


# A child names in this variable the shims that stand in front of the
# module's own calls, and runs PRELOAD_CODE first, in which each such shim
# loads the module (without initialising it) and rewrites the module's slots
# for those calls (its import table on Windows, its relocations on Linux);
# the import that follows gets that same module, its calls already going
# through the shims.  That works whether the interpreter's C API lives in a
# library or in its executable, which LD_PRELOAD cannot stand in front of.
WINDOWS = os.name == 'nt'
PRELOAD_VARIABLE = 'CALCULOSVARIOS_PRELOAD'
PRELOAD_CODE = '''
def _preload():
    import ctypes, os, sys
    if sys.version_info[0] >= 3:
        import importlib.machinery
        path = importlib.machinery.PathFinder.find_spec('calculosVarios').origin
    else:
        import imp
        found, path, _ = imp.find_module('calculosVarios')
        if found is not None:
            found.close()
    path = os.path.abspath(path)
    if os.name == 'nt':
        argument = ctypes.c_wchar_p(path)
    else:
        argument = ctypes.c_char_p(os.fsencode(path) if sys.version_info[0] >= 3 else path)
    for shim in os.environ.get(%r, '').split(os.pathsep):
        if shim and ctypes.CDLL(shim).cvPreload(argument) != 0:
            raise SystemExit('%%s cannot stand in front of the calls of %%s' %% (shim, path))
_preload()
del _preload
''' % PRELOAD_VARIABLE


def preload_environment(shims, interposers=()):
    """This process's environment for a child with `shims` standing in front
    of the module's calls (through PRELOAD_CODE), and `interposers`, which
    stand in front of every caller: preloaded on Linux (after a sanitizer
    runtime that the instrumented build needs), through PRELOAD_CODE on
    Windows."""
    env = dict(os.environ)
    shims = [shim for shim in shims if shim]
    interposers = [shim for shim in interposers if shim]
    if WINDOWS:
        shims += interposers
    else:
        first = os.environ.get('CALCULOSVARIOS_PRELOAD_FIRST')
        env['LD_PRELOAD'] = ':'.join(([first] if first else []) + interposers)
    env[PRELOAD_VARIABLE] = os.pathsep.join(shims)
    return env


def preloaded():
    """The shims this process was started with."""
    shims = os.environ.get(PRELOAD_VARIABLE, '').split(os.pathsep)
    if WINDOWS:
        return shims
    return shims + os.environ.get('LD_PRELOAD', '').split(':')


def skip_unless_shims_stand_in_front():
    """Skips, saying why, where the fault shim cannot rewrite the module's
    slots (a processor whose relocations it does not know)."""
    import ctypes
    unavailable = ctypes.CDLL(FAULT_SHIM).cvPreloadUnavailable
    unavailable.restype = ctypes.c_char_p
    reason = unavailable()
    if reason is not None:
        raise unittest.SkipTest('fault injection: ' + reason.decode('ascii'))


def child_text(data):
    """A child's output with its lines ending in '\\n': on Windows the C
    library of a child writes text with '\\r\\n' (under Wine, to stderr at
    least)."""
    if not isinstance(data, str):
        data = data.decode('utf-8', 'backslashreplace')
    return data.replace(os.linesep, '\n') if os.linesep != '\n' else data


def run_child(code, fake_version=None, extra_args=()):
    """Runs `code` in a child interpreter with the fault shim preloaded.
    Faults are armed from the child with arm(name); fake_version is what
    the interpreter's version function answers from then on (on Windows,
    to the module alone).  Returns (rc, out, err), their lines ending in
    '\\n'."""
    if not FAULT_SHIM:
        raise unittest.SkipTest('needs the fault shim: run through ctest, or set '
                                'CALCULOSVARIOS_FAULT_SHIM (build/tests/cvFaultShim.so)')
    skip_unless_shims_stand_in_front()
    env = preload_environment([FAULT_SHIM])
    # The shim's functions take C strings: bytes, on 3.x as on 2.7.
    prelude = PRELOAD_CODE + ('import ctypes, os\n'
                              'shim = ctypes.CDLL(os.environ["CALCULOSVARIOS_FAULT_SHIM"])\n'
                              'shim.cvArmFault.argtypes = [ctypes.c_char_p]\n'
                              'shim.cvFakeVersion.argtypes = [ctypes.c_char_p]\n'
                              'def arm(name):\n'
                              '    shim.cvArmFault(name.encode("ascii"))\n')
    if fake_version is not None:
        prelude += 'shim.cvFakeVersion(%r.encode("ascii"))\n' % str(fake_version)
    child = subprocess.Popen([sys.executable] + list(extra_args) + ['-c', prelude + code],
                             env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out, err = child.communicate()
    out, err = child_output(out), child_output(err)
    return child.returncode, child_text(out), without_refs_line(child_text(err))


# A debug interpreter reports its total reference count on stderr at exit.
_REFS_LINE = re.compile(r'\[\d+ refs\]\n\Z')


def without_refs_line(err):
    """A child's stderr less the one '[N refs]' line that a debug interpreter
    writes last at exit; anything else stays for the checks to see."""
    if hasattr(sys, 'gettotalrefcount'):
        return _REFS_LINE.sub('', err, count=1)
    return err


# --- More names for both generations of the interpreter (tests of the
# callers' machinery: hostile, initialisation, reentrancy, shortcuts, threads,
# totals).
if PY3:
    import builtins as builtins_module
    from io import StringIO
else:
    import __builtin__ as builtins_module
    from StringIO import StringIO


class _Cycle(object):
    pass


def garbage_that_calls(action):
    """A weak reference to garbage (a cycle) whose freeing by a collection
    calls action(): the reference's callback stands for a finalizer, since
    2.7 collects no cycle with a finalizer of its own.  Keep the reference."""
    cycle = _Cycle()
    cycle.cycle = cycle
    return weakref.ref(cycle, lambda ref: action())


def run_listing(path=None):
    """The listing's two functions as plain Python, run by this interpreter
    with its own comparisons and float(): {name: function}."""
    names = {'truth': bool, 'float': float, 'INSTALACIONES': u'Instalaciones',
             'NUEVA_DEFINICION': NUEVA_DEFINICION,
             'text_equals': lambda s, c: s == c, 'text_differs': lambda s, c: s != c}
    path = path or LISTING
    with open(path) as source:
        exec(compile(source.read(), path, 'exec'), names)
    return names


def child_output(data):
    """A child's output as text of the running interpreter (3.x reads bytes)."""
    return data.decode('utf-8', 'backslashreplace') if PY3 else data


def run_plain_child(code, extra_args=(), environment=None):
    """Runs `code` in a child interpreter of this one without any shim, the
    interpreter's options `extra_args` first and the variables `environment`
    added to this process's: (rc, out, err)."""
    env = dict(os.environ, **(environment or {}))
    child = subprocess.Popen([sys.executable] + list(extra_args) + ['-c', code], env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out, err = child.communicate()
    return (child.returncode, child_text(child_output(out)),
            without_refs_line(child_text(child_output(err))))
