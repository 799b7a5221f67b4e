"""Allocation failures swept through one call of the module.

A child interpreter, with the allocation-failure shim preloaded, runs
`python -c 'import allocSweep; allocSweep.main(NAME)'` for one case of the
table below: it calls the case again and again, with the 1st, 2nd, 3rd ...
allocation of the call failing, until a call makes fewer allocations than
the one that is to fail.  After every such call:

- the outcome is the right one, or one that running out of memory explains:
  MemoryError with at most one entry of the module's at one of its failure
  lines, the expected exception without its message (the interpreter's
  PyErr_Format gives up the message when it cannot make it), or the expected
  triple with None where a conversion ran out of memory;
- the reference counts of everything passed in are as before the sweep, and
  so is the caller's handled exception;
- the same call without a fault gives exactly the expected outcome.

Then each allocator by name fails at each of its first few calls during the
call (nested calls too: the plain allocator under a debug interpreter's
guarded one, malloc under a new arena), with the same checks.  The float free
list is empty at the start of every call, so a float that the call makes is
an allocation too.  On a debug interpreter, the total reference count
(sys.gettotalrefcount) stays flat over repeated calls with the same failure.

It prints one JSON line: the allocation points swept by count and by name,
and the problems met.
Cases marked fresh make each faulted call in a fork of a child in which the
case's failure lines have never been met (where there is no fork, on Windows,
in a child interpreter of its own), so that every point of the first-time
path of a traceback entry (its code object, and in the first entry of the
process the code cache's array) is swept too.
"""

import ctypes
import gc
import json
import os
import subprocess
import sys
import traceback

import calculosVarios
from support import (CHECK_ENTRY, LINE, LOOKUP_ENTRY, NUEVA_DEFINICION, PRELOAD_CODE,
                     SOURCE_PATH, child_text, preloaded)

lookup = calculosVarios.getDatosEconomicosMedidas
check = calculosVarios.comprobacionArgumentosBoolean
NO_MATCH = lookup()

PY3 = sys.version_info[0] >= 3
TEXT_TYPES = (type(u''), type(b''))
INTEGER_TYPES = (int, type(2 ** 64))


def on_generation(python2, python3):
    """What this interpreter's generation gives, where the two differ."""
    return python3 if PY3 else python2


def native(data):
    """A text from what a child or the shims hand back: bytes on Python 3."""
    if not isinstance(data, str):
        data = data.decode('utf-8', 'replace')
    return data


def c_text(text):
    """A str as ctypes passes a char pointer."""
    return text.encode('ascii') if PY3 else text

# The lines at which each function can report a failure.
FAILURE_LINES = {
    lookup: frozenset(LINE[name] for name in (
        'lookupDefinition', 'walk', 'vidaUtil', 'inversion', 'costeMantenimiento',
        'firstRule', 'secondRule', 'vidaUtilExcept', 'inversionExcept',
        'costeMantenimientoExcept', 'result')),
    check: frozenset(LINE[name] for name in ('membership', 'loop', 'compare')),
}
# A conversion and the except clause that takes its exception.
CONVERSIONS = [(LINE[value + 'Except'], LINE[value + 'Conversion'])
               for value in ('vidaUtil', 'inversion', 'costeMantenimiento')]
ENTRY_NAMES = {lookup: LOOKUP_ENTRY, check: CHECK_ENTRY}


# ---------------------------------------------------------------------------
# Outcomes.

class Result(object):
    """The call returns `value`; with `same`, that very object."""

    def __init__(self, value, same=False):
        self.value, self.same = value, same


class Raises(object):
    """The call raises exactly `type` with `message` and the module's entries."""

    def __init__(self, type, message, entries):
        self.type, self.message, self.entries = type, message, entries


def summary(value):
    """A value as (type, repr), a triple item by item: what a result looks
    like, without keeping its objects (the row's own floats) alive."""
    if type(value) is tuple and len(value) == 3:
        return ('triple', tuple(summary(item) for item in value))
    return (type(value).__name__, repr(value))


NONE = summary(None)


class Outcome(object):
    """What one call gave, without holding on to any of its objects."""

    def __init__(self, result=None, error=None):
        if error is None:
            self.kind = 'result'
            self.result = summary(result)
            self.result_is_no_match = result is NO_MATCH
        else:
            value, tb = error
            self.kind = 'raises'
            self.type = type(value)
            self.message = str(value)
            self.has_args = bool(getattr(value, 'args', ()))
            self.entries = [(line, name) for (path, line, name, _)
                            in traceback.extract_tb(tb) if path == SOURCE_PATH]

    def __repr__(self):
        if self.kind == 'result':
            return 'returned %r' % (self.result,)
        return 'raised %s(%r) with entries %r' % (self.type.__name__, self.message,
                                                  self.entries)


def is_expected(outcome, expected):
    if isinstance(expected, Result):
        return (outcome.kind == 'result' and outcome.result == summary(expected.value)
                and (not expected.same or outcome.result_is_no_match))
    return (outcome.kind == 'raises' and outcome.type is expected.type
            and outcome.message == expected.message and outcome.entries == expected.entries)


# From 3.11 on the interpreter itself loses the exception that a Python
# function raises when an allocation fails on the way out of it (plain Python
# code meets it as much as the module): its caller then reports the function
# as returning NULL without an exception.
LOSES_EXCEPTIONS = sys.version_info >= (3, 11)
LOST_EXCEPTION = 'returned NULL without setting an exception'
# 3.8's lookup of a class's __iter__ for iter() swallows the MemoryError of
# making the method's name and reports the object as not iterable.
SWALLOWS_ITER_ERRORS = (3,) <= sys.version_info < (3, 9)


def explained_by_memory(outcome, expected, function):
    """An outcome that the failed allocation accounts for."""
    # The codec machinery reports a failed lookup of its error handler so.
    # So does the interpreter's hashing of an object whose __hash__ it could
    # not look up.
    if outcome.kind == 'raises' and (
            outcome.type is MemoryError
            or (outcome.type is LookupError
                and outcome.message.startswith('unknown error handler name'))
            or (outcome.type is TypeError and outcome.message.startswith('unhashable type'))
            or (LOSES_EXCEPTIONS and outcome.type is SystemError
                and outcome.message.endswith(LOST_EXCEPTION))
            or (SWALLOWS_ITER_ERRORS and outcome.type is TypeError
                and outcome.message.endswith('object is not iterable'))):
        lines = [line for line, _ in outcome.entries]
        # Out of memory while a conversion's exception is taken: the new error
        # keeps the conversion's entry below the except clause's.
        taken = tuple(lines) in CONVERSIONS
        conversion_lines = frozenset(line for _, line in CONVERSIONS)
        return ((len(outcome.entries) <= 1 or taken)
                and all(line in FAILURE_LINES[function] | conversion_lines
                        and name == ENTRY_NAMES[function]
                        for line, name in outcome.entries))
    if isinstance(expected, Raises):
        return (outcome.kind == 'raises' and outcome.type is expected.type
                and not outcome.has_args and outcome.entries == expected.entries)
    # A conversion that runs out of memory is caught like any other failure.
    want = summary(expected.value)
    return (outcome.kind == 'result' and not expected.same
            and want[0] == 'triple' and outcome.result[0] == 'triple'
            and all(got in (wanted, NONE) for got, wanted in zip(outcome.result[1], want[1])))


# ---------------------------------------------------------------------------
# The shims.

# The shim's two calls between which no allocation fails, once it is loaded.
SPARING = []


def referrers(obj):
    """gc.get_referrers(obj), none of whose allocations fails: the caller
    code's search for the dictionary that holds it is the test's machinery,
    not a step of the call.  (The free-threaded 3.14's PyList_New, which the
    search calls, cannot survive its item array failing: it frees the array
    it never made.)"""
    begin, end = SPARING
    begin()
    try:
        return gc.get_referrers(obj)
    finally:
        end()


def load_shims():
    alloc = ctypes.PyDLL(os.environ['CALCULOSVARIOS_ALLOC_FAIL_SHIM'])
    alloc.cvAllocFailCall.restype = ctypes.py_object
    alloc.cvAllocFailCall.argtypes = [ctypes.c_long, ctypes.py_object, ctypes.py_object,
                                      ctypes.py_object, ctypes.c_int]
    alloc.cvAllocFailCallNamed.restype = ctypes.py_object
    alloc.cvAllocFailCallNamed.argtypes = [ctypes.c_char_p, ctypes.c_long, ctypes.py_object,
                                           ctypes.py_object, ctypes.py_object, ctypes.c_int]
    alloc.cvAllocFailFunction.restype = ctypes.c_char_p
    alloc.cvAllocFailAllocators.restype = ctypes.c_char_p
    alloc.cvAllocFailCaller.restype = ctypes.c_char_p
    alloc.cvAllocFailSpareBegin.restype = alloc.cvAllocFailSpareEnd.restype = None
    SPARING[:] = [alloc.cvAllocFailSpareBegin, alloc.cvAllocFailSpareEnd]
    faults = None
    if os.environ.get('CALCULOSVARIOS_FAULT_SHIM') in preloaded():
        faults = ctypes.CDLL(os.environ['CALCULOSVARIOS_FAULT_SHIM'])
        faults.cvArmFault.restype = None
        faults.cvArmFault.argtypes = [ctypes.c_char_p]
    return alloc, faults


def allocators(shims):
    """The names of the allocators that the shim can fail by name."""
    return native(shims[0].cvAllocFailAllocators()).split(',')


def caller(shims):
    return native(shims[0].cvAllocFailCaller())


def attempt(shims, failing, function, args, kwargs, fault, fresh=False):
    """One call with its n-th allocation failing (failing = n; 0: none) or
    the k-th call of one allocator (failing = (name, k)); the outcome and
    whether that allocation was made."""
    alloc, faults = shims
    if fault is not None:
        faults.cvArmFault(c_text(fault))
    try:
        if isinstance(failing, (tuple, list)):
            result = alloc.cvAllocFailCallNamed(c_text(failing[0]), failing[1], function, args,
                                                kwargs, fresh)
        else:
            result = alloc.cvAllocFailCall(failing, function, args, kwargs, fresh)
    except BaseException:
        outcome = Outcome(error=sys.exc_info()[1:])
    else:
        outcome = Outcome(result=result)
        del result
    if fault is not None:
        faults.cvArmFault(b'')
    # Leaving this frame gives the caller back its handled exception.
    return outcome, bool(alloc.cvAllocFailFired())


def failed_allocation(shims):
    return '%s from %s' % (native(shims[0].cvAllocFailFunction()), caller(shims))


# ---------------------------------------------------------------------------
# Reference counts of what a case passes in.

SHARED_TYPES = INTEGER_TYPES + (bool, type(None))


def passed_objects(args, kwargs):
    """Every object reachable from the arguments whose reference count only
    the call can change: not the small ints and singletons that the whole
    interpreter shares, nor one-character texts, nor dictionary keys."""
    found, seen = [], set()

    def visit(obj):
        if id(obj) in seen:
            return
        seen.add(id(obj))
        if isinstance(obj, SHARED_TYPES) or (isinstance(obj, TEXT_TYPES) and len(obj) < 2):
            return
        found.append(obj)
        if type(obj) in (list, tuple):
            for item in obj:
                visit(item)
        elif isinstance(obj, dict):
            for item in obj.values():
                visit(item)
        elif hasattr(obj, 'parts'):
            for item in obj.parts():
                visit(item)
    for item in args:
        visit(item)
    if kwargs:
        for item in kwargs.values():
            visit(item)
    return found


def reference_counts(objects, baseline=None):
    """The counts; where they differ from `baseline`, the counts once the
    cycles that caller code left (frames of its exceptions) are collected."""
    counts = [sys.getrefcount(obj) for obj in objects]
    if baseline is not None and counts != baseline:
        gc.collect()
        counts = [sys.getrefcount(obj) for obj in objects]
    return counts


# ---------------------------------------------------------------------------
# The sweep.

class Problems(object):
    def __init__(self):
        self.messages = []

    def add(self, where, text):
        self.messages.append('%s: %s' % (where, text))


def check_call(shims, case, failing, args, kwargs, objects, counts, handled, problems):
    """The faulted call and the clean call after it; whether the faulted one
    reached the allocation that was to fail."""
    def call(failing):
        Counted.restart()
        return attempt(shims, failing, case.function, args, kwargs, case.fault,
                       case.fresh_keywords)
    outcome, fired = call(failing)
    if fired:
        if isinstance(failing, (tuple, list)):
            where = 'call %d of %s failing (from %s)' % (failing[1], failing[0], caller(shims))
        else:
            where = 'allocation %d failing (%s)' % (failing, failed_allocation(shims))
        if not (is_expected(outcome, case.expected)
                or explained_by_memory(outcome, case.expected, case.function)
                or (case.memory_result is not None
                    and explained_by_memory(outcome, case.memory_result, case.function))):
            problems.add(where, 'the call %r' % (outcome,))
    else:
        where = 'no allocation failing'
        if not is_expected(outcome, case.expected):
            problems.add(where, 'the call %r' % (outcome,))
    now = reference_counts(objects, counts)
    if now != counts:
        problems.add(where, 'reference counts of the arguments went from %r to %r'
                     % (counts, now))
    if sys.exc_info()[1] is not handled:
        problems.add(where, 'the handled exception is now %r' % (sys.exc_info()[1],))
    if fired:
        clean, _ = call(0)
        if not is_expected(clean, case.expected):
            problems.add(where, 'the next call without a fault %r' % (clean,))
        if TOTALS and not case.fresh:
            grown = total_growth(lambda: call(failing))
            if min(grown) > 0:
                problems.add(where, 'the total reference count grew in both windows of two '
                             'more such calls (by %d and %d)' % grown)
    return fired


# A debug interpreter counts every reference: what a failing call leaves
# behind shows even where no caller can name it.
TOTALS = hasattr(sys, 'gettotalrefcount')


def total_growth(run):
    """How the interpreter's total reference count changes over two windows
    of two runs each, after two more (first-time work).  A failure path
    that leaves something behind grows it in both windows; a cache or a free
    list that settles (a frame kept by its code object) changes it once.
    The totals are stored in place, so that keeping them changes no count:
    each replaces an int that the count knows (from 3.12 on, a small int is
    immortal, and dropping a reference to it is not counted)."""
    totals = [sys.gettotalrefcount() if TOTALS else 0] * 3
    run()
    run()
    for window in range(3):
        if window:
            run()
            run()
        gc.collect()
        totals[window] = sys.gettotalrefcount()
    return totals[1] - totals[0], totals[2] - totals[1]


def in_fork(body):
    """Runs body() in a forked child; its answer, or None if the child died."""
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(read_end)
        try:
            os.write(write_end, json.dumps(body()).encode('ascii'))
        except BaseException:
            traceback.print_exc()
        finally:
            os._exit(0)
    os.close(write_end)
    chunks = []
    while True:
        chunk = os.read(read_end, 65536)
        if not chunk:
            break
        chunks.append(chunk)
    os.close(read_end)
    _, status = os.waitpid(pid, 0)
    if status != 0 or not chunks:
        return None, status
    return json.loads(b''.join(chunks).decode('ascii')), status


def in_child(name, failing):
    """point(name, failing) in a child interpreter with the same shims: its
    answer, or None and the child's exit status and errors."""
    child = subprocess.Popen(
        [sys.executable, '-c', PRELOAD_CODE + 'import allocSweep; allocSweep.point(%r, %r)'
         % (name, failing)], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out, err = child.communicate()
    lines = child_text(native(out)).splitlines()
    if child.returncode != 0 or not lines:
        return None, '%d: %s' % (child.returncode, child_text(native(err))[-2000:])
    return json.loads(lines[-1]), child.returncode


# By name, each allocator fails at each of its first calls in the call.
CALLS_BY_NAME = 6


def prepare(case):
    """The shims, the case's arguments and the objects they hold, once the
    case's warm-up call is made."""
    shims = load_shims()
    args, kwargs = case.build()
    objects = passed_objects(args, kwargs)
    if case.warmup is not None:
        attempt(shims, 0, *case.warmup)
    return shims, args, kwargs, objects


def point(name, failing):
    """One faulted call of a fresh case, checked, in a child interpreter of
    its own: prints whether it reached the allocation and the problems."""
    case = CASES_BY_NAME[name]
    shims, args, kwargs, objects = prepare(case)
    problems = Problems()
    try:
        raise LookupError('handled by the caller')
    except LookupError:
        handled = sys.exc_info()[1]
        counts = reference_counts(objects)
        fired = check_call(shims, case, failing, args, kwargs, objects, counts, handled,
                           problems)
    print(json.dumps([fired, problems.messages]))
    sys.stdout.flush()


def sweep(case, case_name, limit=10000):
    """Every allocation of the call failing in turn, then the first calls of
    each allocator by name: the points swept (by count, by name) and the
    problems met.  case_name names the case in CASES_BY_NAME."""
    shims, args, kwargs, objects = prepare(case)
    problems = Problems()

    def reached(failing):
        """The call with `failing`, checked; whether that allocation was made."""
        if not case.fresh:
            return check_call(shims, case, failing, args, kwargs, objects, counts, handled,
                              problems)
        if not hasattr(os, 'fork'):
            answer, status = in_child(case_name, failing)
            if answer is None:
                problems.add('failing %r' % (failing,), 'the child died (status %s)' % status)
                return False
            fired, messages = answer
            problems.messages.extend(messages)
            return fired

        def body():
            fired = check_call(shims, case, failing, args, kwargs, objects, counts, handled,
                               problems)
            return [fired, problems.messages]
        answer, status = in_fork(body)
        if answer is None:
            problems.add('failing %r' % (failing,), 'the child died (status %d)' % status)
            return False
        fired, problems.messages = answer
        return fired

    try:
        raise LookupError('handled by the caller')
    except LookupError:
        handled = sys.exc_info()[1]
        counts = reference_counts(objects)
        n = 0
        for n in range(1, limit + 1):
            if not reached(n):
                break
        else:
            problems.messages.append('still allocating after %d allocations' % limit)
        by_name = 0
        for allocator in allocators(shims):
            for k in range(1, CALLS_BY_NAME + 1):
                if not reached((allocator, k)):
                    break
                by_name += 1
    return {'points': n - 1, 'by_name': by_name, 'problems': problems.messages}


def main(name):
    case = CASES_BY_NAME[name]
    print(json.dumps(sweep(case, name)))
    sys.stdout.flush()


# ---------------------------------------------------------------------------
# The caller's objects.

class Rows(object):
    """A table that is not a list: a new generator each time it is walked,
    which raises `error` after its rows."""

    def __init__(self, rows, error=None):
        self.rows, self.error = rows, error

    def parts(self):
        return [self.rows]

    def __iter__(self):
        for row in self.rows:
            yield row
        if self.error is not None:
            # A new one each time: on Python 3 an exception raised again
            # keeps the traceback of its earlier raises.
            raise type(self.error)(*self.error.args)


class Unequal(object):
    """A measure name whose equality raises."""

    def __eq__(self, other):
        raise ValueError('not comparable')

    __ne__ = __eq__


class DriftingKey(str):
    """A keyword whose hash changes once the dictionary holds it: looked up
    under its new hash, whose slot in a table of eight stays empty beside
    the key 'a', it is not found."""

    def __hash__(self):
        # No built-in function is called once the key is stored: the
        # interpreter calls one with NULL arguments when their tuple cannot
        # be made.
        if 'stored' in self.__dict__:
            return self.later
        self.stored = True
        taken = [hash('a') & 7]
        self.first = [h for h in range(8) if h not in taken][0]
        self.later = [h for h in range(8) if h not in taken + [self.first]][0]
        return self.first


class Grower(object):
    """A keyword value whose equality adds a keyword to the dictionary that
    holds it: the body's copy, never the caller's own."""

    callers = []

    def __eq__(self, other):
        for holder in referrers(self):
            if type(holder) is dict and not self.held_by_caller(holder):
                holder['added%d' % len(holder)] = 0
        return False

    def held_by_caller(self, holder):
        for keywords in self.callers:
            if keywords is holder:
                return True
        return False

    __ne__ = __eq__


def grower_keywords(grower=Grower):
    keywords = {'a': True, 'b': grower()}
    Grower.callers.append(keywords)
    return keywords


class Counted(object):
    """An object that counts its comparisons within one call: every call
    of a sweep starts the counts again."""

    made = []

    def __init__(self):
        self.compared = 0
        Counted.made.append(self)

    @classmethod
    def restart(cls):
        for counted in cls.made:
            counted.compared = 0


class LateGrower(Counted, Grower):
    """A Grower from its second comparison in a call on: the membership
    test meets it once, and the loop then."""

    def __eq__(self, other):
        self.compared += 1
        if self.compared < 2:
            return False
        return Grower.__eq__(self, other)

    __ne__ = __eq__


class KeySwapper(Counted):
    """A keyword value whose equality, from its second comparison in a call
    on, replaces a key of the body's copy with another: the same size, other
    keys."""

    def __eq__(self, other):
        self.compared += 1
        if self.compared >= 2:
            for holder in referrers(self):
                if type(holder) is dict and not Grower().held_by_caller(holder) \
                        and 'a' in holder:
                    del holder['a']
                    holder['swapped'] = 0
        return False

    __ne__ = __eq__


def swapper_keywords():
    keywords = {'a': True, 'b': KeySwapper()}
    Grower.callers.append(keywords)
    return keywords


class Indexed(object):
    """A number that float() takes only through __index__, on Python 3.8+."""

    def __index__(self):
        return 4


MEDIDA = u'Aislamiento de fachada'
CONJUNTO = u'Conjunto norte'
# Texts of two and four bytes a character on Python 3 (a wide or narrow
# unicode on 2.7).
MEDIDA_UCS2 = u'Aislamiento \u0100'
CONJUNTO_UCS4 = u'Conjunto \U0001f600'

# From 3.9 on the interpreter refuses a keyword that is not a str before the
# call, with a message of its own; 2.7 and 3.8 hand it to the module, which
# gives its own.
REFUSED_BEFORE_THE_CALL = sys.version_info >= (3, 9)
NOT_STRINGS = 'keywords must be strings'


def keys_not_strings(module_error):
    """The error of a call with a keyword that is not a str."""
    return Raises(TypeError, NOT_STRINGS, []) if REFUSED_BEFORE_THE_CALL else module_error


def measure(kind, *values):
    return [MEDIDA, CONJUNTO, kind] + list(values)


def other_rows():
    """Rows that miss MEDIDA and CONJUNTO, each in its own way."""
    return [[u'Cubierta', CONJUNTO, u'Mejora', 1.5, 2.5, 3.5],
            (MEDIDA, u'Conjunto sur', u'Mejora', u'4', 5, 6),
            [u'Otra', CONJUNTO, u'Instalaciones', 7, 8, 9],
            [MEDIDA, CONJUNTO, 'Instalaciones', 7, 8, 9]]


# ---------------------------------------------------------------------------
# The representative calls.

class Case(object):
    """function(*args, **kwargs) with build() giving (args, kwargs) and the
    expected outcome.  fault: a fault of the fault shim armed for every call;
    warmup: a call (function, args, kwargs, fault) made before the sweep;
    fresh_keywords: the function gets a copy of kwargs that only the call
    holds, as for keywords spelled out in the call."""

    def __init__(self, name, function, build, expected, fresh=False, fault=None, warmup=None,
                 fresh_keywords=False, memory_result=None):
        self.name, self.function, self.build, self.expected = name, function, build, expected
        self.fresh, self.fault, self.warmup = fresh, fault, warmup
        self.fresh_keywords = fresh_keywords
        # memory_result: a result that running out of memory explains too.
        self.memory_result = memory_result


def lookup_entry(name):
    return [(LINE[name], LOOKUP_ENTRY)]


def check_entry(name):
    return [(LINE[name], CHECK_ENTRY)]


LOOKUP_CASES = [
    Case('match', lookup,
         lambda: ((other_rows() + [measure(u'Mejora', u'25', 10 ** 20, u'\u0663.5')], MEDIDA,
                   CONJUNTO), None),
         Result((25.0, 1e20, 3.5))),
    Case('match of texts of every width', lookup,
         lambda: (([[MEDIDA_UCS2, CONJUNTO, u'Mejora', 1, 2, 3],
                    [MEDIDA_UCS2, CONJUNTO_UCS4, u'Mejora', 4, 5, 6]], MEDIDA_UCS2, CONJUNTO_UCS4),
                  None),
         Result((4.0, 5.0, 6.0))),
    Case('conversions of an integer too large, of underscores and of an index', lookup,
         lambda: (([measure(u'Mejora', 10 ** 400, u'1_0', Indexed())], MEDIDA, CONJUNTO), None),
         Result(on_generation((None, None, None), (None, 10.0, 4.0)))),
    Case('conversions of bytes', lookup,
         lambda: (([measure(u'Mejora', b'2.5', b' 7 ', b'x')], MEDIDA, CONJUNTO), None),
         Result((2.5, 7.0, None))),
    Case('match of an exact int and short numeric texts', lookup,
         lambda: (([measure(u'Mejora', 2, u'2.5', u'3.5')], MEDIDA, CONJUNTO), None),
         Result((2.0, 2.5, 3.5))),
    Case('match of an installations row, arguments by keyword', lookup,
         lambda: ((), {'datosEconomicosMMCex': [[u'Otra', CONJUNTO, u'Instalaciones', 10,
                                                 u'1e3', 2.0]],
                       'nombreMedida': NUEVA_DEFINICION, 'nombreConjunto': CONJUNTO}),
         Result((10.0, 1000.0, 2.0))),
    Case('match, keywords named in unicode', lookup,
         lambda: (([measure(u'Mejora', 1, 2, 3)],),
                  {u'nombreMedida': MEDIDA, u'nombreConjunto': CONJUNTO}),
         Result((1.0, 2.0, 3.0))),
    Case('match in a generator', lookup,
         lambda: ((Rows(other_rows() + [tuple(measure(u'Mejora', u'7.5', 8, 9))]), MEDIDA,
                   CONJUNTO), None),
         Result((7.5, 8.0, 9.0))),
    Case('no match', lookup,
         lambda: ((other_rows(), MEDIDA, CONJUNTO), None),
         Result((None, None, None), same=True)),
    Case('no match in a generator', lookup,
         lambda: ((Rows(other_rows()), MEDIDA, CONJUNTO), None),
         Result((None, None, None), same=True)),
    Case('conversions fail', lookup,
         lambda: (([measure(u'Mejora', u'x', object(), u'1,5')], MEDIDA, CONJUNTO), None),
         Result((None, None, None))),
    Case('too many positional arguments', lookup,
         lambda: (([], MEDIDA, CONJUNTO, u'cuarto'), None),
         Raises(TypeError,
                'getDatosEconomicosMedidas() takes at most 3 positional arguments (4 given)',
                lookup_entry('lookupDefinition'))),
    Case('keyword that is not a string', lookup,
         lambda: ((), {'nombreMedida': MEDIDA, 7: CONJUNTO}),
         keys_not_strings(Raises(TypeError, 'getDatosEconomicosMedidas() keywords must be strings',
                                 lookup_entry('lookupDefinition')))),
    Case('keyword for a positional argument', lookup,
         lambda: (([],), {'datosEconomicosMMCex': [], 'nombreMedida': MEDIDA}),
         Raises(TypeError, "getDatosEconomicosMedidas() got multiple values for keyword "
                "argument 'datosEconomicosMMCex'", lookup_entry('lookupDefinition'))),
    Case('unicode keyword for a positional argument', lookup,
         lambda: (([], MEDIDA), {u'nombreMedida': MEDIDA}),
         Raises(TypeError, "getDatosEconomicosMedidas() got multiple values for keyword "
                "argument 'nombreMedida'", lookup_entry('lookupDefinition'))),
    Case('unexpected keyword', lookup,
         lambda: (([],), {'nombremedida': MEDIDA}),
         Raises(TypeError, "getDatosEconomicosMedidas() got an unexpected keyword argument "
                "'nombremedida'", lookup_entry('lookupDefinition'))),
    Case('unexpected non-ASCII unicode keyword', lookup,
         lambda: (([],), {u'medici\xf3n': MEDIDA}),
         Raises(TypeError, "getDatosEconomicosMedidas() got an unexpected keyword argument "
                + on_generation("'medici\\xf3n'", u"'medici\xf3n'"),
                lookup_entry('lookupDefinition'))),
    Case('not iterable', lookup,
         lambda: ((7.5, MEDIDA, CONJUNTO), None),
         Raises(TypeError, "'float' object is not iterable", lookup_entry('walk'))),
    Case('generator raises', lookup,
         lambda: ((Rows(other_rows(), ValueError('broken table')), MEDIDA, CONJUNTO), None),
         Raises(ValueError, 'broken table', lookup_entry('walk')),
         # Where the interpreter loses the generator's exception, its end
         # looks like the table's: no row matched.
         memory_result=Result((None, None, None)) if LOSES_EXCEPTIONS else None),
    Case('row too short', lookup,
         lambda: ((other_rows() + [[MEDIDA, CONJUNTO, u'Mejora']], MEDIDA, CONJUNTO), None),
         Raises(IndexError, 'list index out of range', lookup_entry('vidaUtil'))),
] + on_generation([
    Case('row kind that cannot be decoded', lookup,
         lambda: (([measure(b'Instalaci\xf3nes', 1, 2, 3)], MEDIDA, CONJUNTO), None),
         Raises(UnicodeDecodeError, "'ascii' codec can't decode byte 0xf3 in position 9: "
                "ordinal not in range(128)", lookup_entry('firstRule'))),
    Case('measure name that cannot be decoded', lookup,
         lambda: (([[u'Otra', CONJUNTO, u'Instalaciones', 1, 2, 3]],
                   NUEVA_DEFINICION.encode('utf-8'), CONJUNTO), None),
         Raises(UnicodeDecodeError, "'ascii' codec can't decode byte 0xc3 in position 14: "
                "ordinal not in range(128)", lookup_entry('secondRule'))),
], [
    # Bytes are never decoded: unequal to every text.
    Case('byte row kind', lookup,
         lambda: (([measure(b'Instalaciones', 1, 2, 3)], MEDIDA, CONJUNTO), None),
         Result((1.0, 2.0, 3.0))),
    Case('byte measure name', lookup,
         lambda: (([[u'Otra', CONJUNTO, u'Instalaciones', 1, 2, 3]],
                   NUEVA_DEFINICION.encode('utf-8'), CONJUNTO), None),
         Result((None, None, None), same=True)),
]) + [
    Case('measure name whose equality raises', lookup,
         lambda: ((other_rows(), Unequal(), CONJUNTO), None),
         Raises(ValueError, 'not comparable', lookup_entry('firstRule'))),
    Case('caught exception cannot be taken', lookup,
         lambda: (([measure(u'Mejora', 1.0, u'x', 3)], MEDIDA, CONJUNTO), None),
         Raises(RuntimeError, 'faultShim: normalising failed', lookup_entry('inversionExcept')),
         fault='normalizeLeavesError',
         # A MemoryError in the conversion's place is an instance already: no
         # instance is made, and the conversion is swallowed as any other.
         memory_result=Result((1.0, None, 3.0))),
    Case('result triple cannot be made', lookup,
         lambda: (([measure(u'Mejora', 1, 2, 3)], MEDIDA, CONJUNTO), None),
         Raises(MemoryError, '', lookup_entry('result')), fault='resultTriple'),
    Case('first traceback entry of the process', lookup,
         lambda: (([[MEDIDA, CONJUNTO, u'Mejora', 1]], MEDIDA, CONJUNTO), None),
         Raises(IndexError, 'list index out of range', lookup_entry('inversion')), fresh=True),
    Case('traceback entry at a new line', lookup,
         lambda: (([[MEDIDA, CONJUNTO, u'Mejora', 1, 2]], MEDIDA, CONJUNTO), None),
         Raises(IndexError, 'list index out of range', lookup_entry('costeMantenimiento')),
         fresh=True,
         warmup=(lookup, (7,), None, None)),
]

CHECK_CASES = [
    Case('answers None', check,
         lambda: ((), {'a': 2.5, 'b': u'falso', 'c': None}),
         Result(None)),
    Case('answers False', check,
         lambda: ((), {'a': True, 'b': 0.0, 'c': u'cierto'}),
         Result(False)),
    Case('answers True', check,
         lambda: ((), {'a': 1.0, u'b': [], 'c': u'x y'}),
         Result(True)),
    Case('answers False, keywords spelled out', check,
         lambda: ((), {'a': 2.5, 'b': False}),
         Result(False), fresh_keywords=True),
    Case('value whose equality raises, keywords spelled out', check,
         lambda: ((), {'a': Unequal()}),
         Raises(ValueError, 'not comparable', check_entry('membership')), fresh_keywords=True),
    Case('positional argument', check,
         lambda: ((True,), {'a': True}),
         Raises(TypeError,
                'comprobacionArgumentosBoolean() takes exactly 0 positional arguments (1 given)',
                [])),
    Case('keyword that is not a string', check,
         lambda: ((), {'a': True, 3.5: False}),
         keys_not_strings(Raises(TypeError,
                                 'comprobacionArgumentosBoolean() keywords must be strings', []))),
    Case('value whose equality raises', check,
         lambda: ((), {'a': Unequal()}),
         Raises(ValueError, 'not comparable', check_entry('membership'))),
    # On Python 3 kwargs.values() is the dictionary's view: the membership
    # test meets the growth first.
    Case('dictionary grows under the loop', check,
         lambda: ((), grower_keywords()),
         Raises(RuntimeError, 'dictionary changed size during iteration',
                check_entry(on_generation('loop', 'membership')))),
    Case('dictionary grows under the loop from the second comparison', check,
         lambda: ((), grower_keywords(LateGrower)),
         Raises(RuntimeError, 'dictionary changed size during iteration', check_entry('loop'))),
    # The check's copy is made from the caller's table on 2.7, and key by key,
    # hashing each again, on Python 3.
    on_generation(Case('keyword no longer found', check,
                       lambda: ((), {'a': True, DriftingKey('deriva'): 2.5}),
                       Raises(KeyError, "'deriva'", check_entry('compare'))),
                  Case('keyword found under its new hash', check,
                       lambda: ((), {'a': True, DriftingKey('deriva'): 2.5}),
                       Result(True))),
    Case('first traceback entry of the process', check,
         lambda: ((), {'a': Unequal()}),
         Raises(ValueError, 'not comparable', check_entry('membership')), fresh=True),
]

if PY3:
    CHECK_CASES.append(
        Case('dictionary keys replaced under the loop', check,
             lambda: ((), swapper_keywords()),
             Raises(RuntimeError, 'dictionary keys changed during iteration',
                    check_entry('loop'))))

CASES = [('lookup', case) for case in LOOKUP_CASES] + [('check', case) for case in CHECK_CASES]
CASES_BY_NAME = dict(('%s: %s' % (prefix, case.name), case) for prefix, case in CASES)
