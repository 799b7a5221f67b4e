"""The interpreter's total reference count stays flat across repeated calls of
every success and failure path of both functions, once warmed up: nothing the
module makes is left behind, not even what no caller can name (an exception
it made and dropped, a traceback entry's frame, a keyword copy).  Only a
debug interpreter keeps that total (sys.gettotalrefcount); elsewhere these
tests are skipped."""

import gc
import sys
import unittest
from decimal import Decimal

import calculosVarios
from support import LINE, NUEVA_DEFINICION, PY3, module_entries, run_child

lookup = calculosVarios.getDatosEconomicosMedidas
check = calculosVarios.comprobacionArgumentosBoolean

NO_TOTAL = ('needs a debug interpreter, which counts every reference '
            '(sys.gettotalrefcount); %s is a release build' % sys.executable)
debug_only = unittest.skipUnless(hasattr(sys, 'gettotalrefcount'), NO_TOTAL)

WARM_UP, ROUNDS, CALLS = 5, 4, 10


def growth(action):
    """The change of the total over each of ROUNDS rounds of CALLS calls of
    action, after WARM_UP calls (first-time work: the code cache, interned
    names, the interpreter's own caches)."""
    for _ in range(WARM_UP):
        action()
    # The first round also counts this loop's own variables coming to be.
    deltas = [0] * (ROUNDS + 1)
    gc.collect()
    before = after = sys.gettotalrefcount()
    for i in range(ROUNDS + 1):
        for _ in range(CALLS):
            action()
        gc.collect()
        after = sys.gettotalrefcount()
        deltas[i] = after - before
        before = after
    return deltas[1:]


# On 3.14 (its free-threaded debug build) the first run of the loop above
# moves the total by itself, whatever it calls, and the next ones do not: one
# run on nothing before any that counts.
if hasattr(sys, 'gettotalrefcount'):
    growth(lambda: None)


def outcome(function, make):
    """What one call with fresh arguments gives: ('returns', result) or the
    exception's class and the lines of the module's entries."""
    args, kwargs = make()
    try:
        return 'returns', function(*args, **kwargs)
    except BaseException:
        kind, _, tb = sys.exc_info()
        return kind, [line for line, _ in module_entries(tb)]


def calling(function, make):
    """An action that calls function with fresh arguments, whatever it gives."""
    def action():
        args, kwargs = make()
        try:
            function(*args, **kwargs)
        except BaseException:
            pass
    return action


# ---------------------------------------------------------------------------
# The caller's objects.

MEDIDA, CONJUNTO = u'Fachada', u'Norte'


def measure(kind, *values):
    return [MEDIDA, CONJUNTO, kind] + list(values)


def others():
    """Rows that miss MEDIDA and CONJUNTO, each in its own way."""
    return [[u'Cubierta', CONJUNTO, u'Mejora', 1.5, 2.5, 3.5],
            (MEDIDA, u'Sur', u'Mejora', u'4', 5, 6),
            [u'Otra', CONJUNTO, u'Instalaciones', 7, 8, 9]]


class Boom(Exception):
    pass


def rows(items, error=None):
    """A generator of the rows, raising `error` after them."""
    for item in items:
        yield item
    if error is not None:
        raise error


class Unequal(object):
    def __eq__(self, other):
        raise Boom('not comparable')

    __ne__ = __eq__


class NoFloat(object):
    """float() of it raises an exception made on the spot."""

    def __float__(self):
        raise Boom('no float')


class Other(Exception):
    pass


class Disguised(Exception):
    """An exception class whose instances are of another class."""

    def __new__(cls, *args):
        return Other(*args)


class RaisesDisguised(object):
    """float() of it raises the class, which the interpreter then makes."""

    def __float__(self):
        raise Disguised


class Untrue(object):
    """Its truth raises."""

    def __bool__(self):
        raise Boom('no truth')

    __nonzero__ = __bool__


class Answers(object):
    """== answers an object whose truth raises."""

    def __eq__(self, other):
        return Untrue()

    __ne__ = __eq__


class NotAFloat(object):
    def __float__(self):
        return 'seven'


class Grower(object):
    """A keyword value whose equality adds a keyword to the function's own
    copy of the keywords (the only dictionary holding it that is not the
    caller's)."""

    def __init__(self, callers):
        self.callers = callers

    def __eq__(self, other):
        for holder in gc.get_referrers(self):
            if type(holder) is dict and all(holder is not d for d in self.callers):
                holder['added%d' % len(holder)] = 0
        return False

    __ne__ = __eq__


def growing():
    keywords = {'a': True}
    keywords['b'] = Grower([keywords])
    return (), keywords


class DriftingKey(str):
    """A keyword whose hash changes once a dictionary holds it."""

    def __hash__(self):
        if getattr(self, 'stored', False):
            return 6
        self.stored = True
        return 5


def table(*values):
    """Positional arguments: one matching row with these values."""
    return lambda: (([measure(u'Mejora', *values)], MEDIDA, CONJUNTO), {})


# (name, function, fresh arguments, expected outcome: a result, or the
# exception's class and the names of the lines of the module's entries)
CASES = [
    ('lookup: no arguments', lookup, lambda: ((), {}), (None, None, None)),
    ('lookup: no match', lookup, lambda: ((others(), MEDIDA, CONJUNTO), {}),
     (None, None, None)),
    ('lookup: match of exact and plain numbers', lookup,
     table(2, u'2.5', 3.5), (2.0, 2.5, 3.5)),
    ('lookup: match of numbers that take float()', lookup,
     table(10 ** 20, Decimal('1.5'), u'\u0663.5'), (1e20, 1.5, 3.5)),
    ('lookup: match in a generator of tuples', lookup,
     lambda: ((rows(others() + [tuple(measure(u'Mejora', 1, 2, 3))]), MEDIDA, CONJUNTO), {}),
     (1.0, 2.0, 3.0)),
    ('lookup: installations row, arguments by keyword', lookup,
     lambda: ((), {'datosEconomicosMMCex': [[u'Otra', CONJUNTO, u'Instalaciones', 4, 5, 6]],
                   'nombreMedida': NUEVA_DEFINICION, 'nombreConjunto': CONJUNTO}),
     (4.0, 5.0, 6.0)),
    ('lookup: keywords named in unicode', lookup,
     lambda: (([measure(u'Mejora', 1, 2, 3)],),
              {u'nombreMedida': MEDIDA, u'nombreConjunto': CONJUNTO}),
     (1.0, 2.0, 3.0)),
    ('lookup: conversions fail in every way', lookup,
     table(u'x', NoFloat(), NotAFloat()), (None, None, None)),
    ('lookup: conversions of caller objects fail', lookup,
     table(object(), [], u'1,5'), (None, None, None)),
    ('lookup: conversion raises an exception class made of another', lookup,
     table(RaisesDisguised(), 2, 3), (None, 2.0, 3.0)),
    ('lookup: too many positional arguments', lookup,
     lambda: (([], MEDIDA, CONJUNTO, u'cuarto'), {}), (TypeError, ['lookupDefinition'])),
    # 3.9 and later refuse it before the call, with no entry of the module
    ('lookup: keyword that is not a string', lookup,
     lambda: ((), {'nombreMedida': MEDIDA, 7: CONJUNTO}),
     (TypeError, [] if sys.version_info >= (3, 9) else ['lookupDefinition'])),
    ('lookup: keyword for a positional argument', lookup,
     lambda: (([],), {'datosEconomicosMMCex': []}), (TypeError, ['lookupDefinition'])),
    ('lookup: unexpected keyword', lookup,
     lambda: (([],), {'nombremedida': MEDIDA}), (TypeError, ['lookupDefinition'])),
    ('lookup: unexpected non-ASCII unicode keyword', lookup,
     lambda: (([],), {u'medici\xf3n': MEDIDA}), (TypeError, ['lookupDefinition'])),
    ('lookup: table not iterable', lookup,
     lambda: ((7.5, MEDIDA, CONJUNTO), {}), (TypeError, ['walk'])),
    ('lookup: generator raises', lookup,
     lambda: ((rows(others(), Boom('broken table')), MEDIDA, CONJUNTO), {}),
     (Boom, ['walk'])),
    ('lookup: row not subscriptable', lookup,
     lambda: (([7], MEDIDA, CONJUNTO), {}), (TypeError, ['vidaUtil'])),
    ('lookup: row without inversion', lookup,
     lambda: (([measure(u'Mejora', 1)], MEDIDA, CONJUNTO), {}), (IndexError, ['inversion'])),
    ('lookup: row without costeMantenimiento', lookup,
     lambda: (([measure(u'Mejora', 1, 2)], MEDIDA, CONJUNTO), {}),
     (IndexError, ['costeMantenimiento'])),
    # 3.x decodes no byte string: it differs from every text
    ('lookup: row kind that cannot be decoded', lookup,
     lambda: (([measure(b'Instalaci\xf3nes', 1, 2, 3)], MEDIDA, CONJUNTO), {}),
     (1.0, 2.0, 3.0) if PY3 else (UnicodeDecodeError, ['firstRule'])),
    ('lookup: measure name whose equality raises', lookup,
     lambda: ((others(), Unequal(), CONJUNTO), {}), (Boom, ['firstRule'])),
    ('lookup: truth of a comparison raises', lookup,
     lambda: (([measure(u'Mejora', 1, 2, 3)], Answers(), CONJUNTO), {}), (Boom, ['firstRule'])),
    ('lookup: measure name that cannot be decoded', lookup,
     lambda: (([[u'Otra', CONJUNTO, u'Instalaciones', 1, 2, 3]],
               NUEVA_DEFINICION.encode('utf-8'), CONJUNTO), {}),
     (None, None, None) if PY3 else (UnicodeDecodeError, ['secondRule'])),
    ('check: no keywords', check, lambda: ((), {}), None),
    ('check: answers None', check, lambda: ((), {'a': 2.5, 'b': u'falso', 'c': None}), None),
    ('check: answers False', check, lambda: ((), {'a': True, 'b': 0.0, 'c': u'x'}), False),
    ('check: answers True', check, lambda: ((), {'a': 1.0, u'b': [], 'c': u'x y'}), True),
    ('check: positional argument', check, lambda: ((True,), {'a': True}), (TypeError, [])),
    ('check: keyword that is not a string', check,
     lambda: ((), {'a': True, 3.5: False}), (TypeError, [])),
    ('check: value whose equality raises', check,
     lambda: ((), {'a': Unequal()}), (Boom, ['membership'])),
    # 3.x searches the live view of the values, which sees the growth first
    ('check: dictionary grows while a value is compared', check, growing,
     (RuntimeError, ['membership'] if PY3 else ['loop'])),
    # 3.x makes the copy key by key, which hashes the key afresh
    ('check: keyword no longer found', check,
     lambda: ((), {'a': True, DriftingKey('deriva'): 2.5}),
     True if PY3 else (KeyError, ['compare'])),
]


def expected_outcome(expected):
    if isinstance(expected, tuple) and len(expected) == 2 and isinstance(expected[0], type):
        kind, names = expected
        return kind, [LINE[name] for name in names]
    return 'returns', expected


@debug_only
class TotalReferenceCount(unittest.TestCase):

    def test_every_path_of_both_functions(self):
        for name, function, make, expected in CASES:
            self.assertEqual(outcome(function, make), expected_outcome(expected), name)
            deltas = growth(calling(function, make))
            self.assertEqual(deltas, [0] * ROUNDS, '%s: the total grew by %r' % (name, deltas))


# Paths that need a fault: in a child interpreter with the fault shim.
FAULT_CHILD = '''
from test_totalRefcount import growth, lookup, table

def faulted(fault, make):
    def action():
        arm(fault)
        args, kwargs = make()
        try:
            lookup(*args, **kwargs)
        except BaseException:
            pass
        arm('')
    return action

for fault, values in %r:
    print('%%s %%r' %% (fault, growth(faulted(fault, table(*values)))))
'''


@debug_only
class TotalReferenceCountUnderFaults(unittest.TestCase):
    """The result triple cannot be made; taking a conversion's exception
    fails, at each of the three."""

    def test_table(self):
        cases = [('resultTriple', [1, 2, 3]), ('normalizeLeavesError', [u'x', 2, 3]),
                 ('normalizeLeavesError', [1, u'x', 3]), ('normalizeLeavesError', [1, 2, u'x'])]
        rc, out, err = run_child(FAULT_CHILD % cases)
        self.assertEqual(rc, 0, err)
        self.assertEqual(out.splitlines(),
                         ['%s %r' % (fault, [0] * ROUNDS) for fault, _ in cases], err)


if __name__ == '__main__':
    unittest.main()
