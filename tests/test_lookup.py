"""getDatosEconomicosMedidas: which row matches, what the triple holds, the
line of every failure, caller code running inside the walk, the caller's
handled exception, reference counts, and the faults only a child can meet."""

import gc
import os
import subprocess
import sys
import unittest
import warnings
from decimal import Decimal

import calculosVarios
import model
from support import (LINE, LOOKUP_ENTRY, NUEVA_DEFINICION, PY3, ModuleTestCase, as_bytes,
                     bytes_type, child_text, exc_clear, fresh, ignoring, long_type, module_entries,
                     of_kind, raised_by, run_child, run_listing, run_plain_child, text_type,
                     unichr_, wide_char, without_refs_line)

lookup = calculosVarios.getDatosEconomicosMedidas
# The plain Python of the function, run by this interpreter.
python_lookup = run_listing()['getDatosEconomicosMedidas']
NO_MATCH = lookup()
FOUND = (1.0, 2.0, 3.0)

Text = type('Text', (text_type,), {})
Real = type('Real', (float,), {})
ListRow = type('ListRow', (list,), {})


def entry(name):
    """The one entry of a failure at the line `name` of the line table."""
    return [(LINE[name], LOOKUP_ENTRY)]


def row(*values):
    """A row of measure A, set B and kind X with the given values."""
    return [u'A', u'B', u'X'] + list(values)


INSTALLATIONS = [u'A', u'B', u'Instalaciones', 7, 8, 9]


class Boom(Exception):
    pass


class Row(object):
    """A row that is not a list: items through __getitem__.  Where `special`
    holds an exception, reading the item raises it; where it holds a class,
    every read makes a new instance, which the module then holds alone."""

    def __init__(self, items, special=None):
        self.items, self.special = items, special or {}

    def __getitem__(self, k):
        special = self.special.get(k)
        if isinstance(special, BaseException):
            raise fresh(special)
        return self.items[k] if special is None else special()


class Answering(object):
    """== answers `eq`, != answers `ne`; an exception as the answer is raised."""

    def __init__(self, eq, ne=None):
        self.eq, self.ne = eq, ne

    @staticmethod
    def answer(value):
        if isinstance(value, BaseException):
            raise fresh(value)
        return value

    def __eq__(self, other):
        return self.answer(self.eq)

    def __ne__(self, other):
        return self.answer(self.ne)


def raising(exc):
    return Answering(exc, exc)


class Truthless(object):
    def __init__(self, exc):
        self.exc = exc

    def __bool__(self):
        raise fresh(self.exc)

    __nonzero__ = __bool__


def parts(datos, *names):
    """What a call must leave with its reference count: the arguments, the
    rows and items of a list or tuple (small integers aside, which the
    interpreter shares) and the no-match triple."""
    objects = [datos] + list(names)
    if type(datos) in (list, tuple):
        for r in datos:
            objects += [r] + (list(r) if type(r) in (list, tuple) else [])
    return [o for o in objects if type(o) not in (int, bool)] + [NO_MATCH]


class Matching(ModuleTestCase):
    """Which row matches, and the triple made from it; no reference count
    changes."""

    def test_table(self):
        obj = object()
        kinds = lambda kind: [[u'A', u'B', kind, 7, 8, 9]]

        class ending_with(object):
            # An iterator whose last step raises `stop`.
            def __init__(self, stop):
                self.rows, self.stop = [row(1, 2, 3)], stop

            def __iter__(self):
                return self

            def __next__(self):
                if self.rows:
                    return self.rows.pop()
                raise fresh(self.stop)
            next = __next__
        for datos, medida, conjunto, expected in [
                ([], u'A', u'B', NO_MATCH),
                ((), u'A', u'B', NO_MATCH),
                (iter([]), u'A', u'B', NO_MATCH),
                ([row(u'25', 1200, 3.5)], u'A', u'B', (25.0, 1200.0, 3.5)),
                ([row(1, 2, 3)], u'A', u'C', NO_MATCH),
                ([row(1, 2, 3)], u'Z', u'B', NO_MATCH),
                ([row(1, 2, 3)], 'A', 'B', FOUND),
                ((tuple(row(1, 2, 3)),), u'A', u'B', FOUND),
                ([Row(row(1, 2, 3))], u'A', u'B', FOUND),
                ([ListRow(row(1, 2, 3))], u'A', u'B', FOUND),
                ([dict(enumerate(row(1, 2, 3)))], u'A', u'B', FOUND),
                (iter([row(1, 2, 3)]), u'A', u'B', FOUND),
                (ending_with(StopIteration()), u'Z', u'B', NO_MATCH),
                (ending_with(type('Done', (StopIteration,), {})()), u'Z', u'B', NO_MATCH),
                # the first matching row wins; what follows is never read
                ([row(0, 0, 0), row(1, 2, 3), [1]], u'A', u'B', (0.0, 0.0, 0.0)),
                ([[u'Z', u'B', u'X', 0, 0, 0], [u'A', u'Z', u'X', 0, 0, 0], row(1, 2, 3), [1]],
                 u'A', u'B', FOUND),
                # installations rows: only through the fixed measure name, any item 0
                ([INSTALLATIONS], u'A', u'B', NO_MATCH),
                ([INSTALLATIONS], NUEVA_DEFINICION, u'B', (7.0, 8.0, 9.0)),
                ([[obj] + INSTALLATIONS[1:]], NUEVA_DEFINICION, u'B', (7.0, 8.0, 9.0)),
                ([INSTALLATIONS], NUEVA_DEFINICION, u'C', NO_MATCH),
                ([INSTALLATIONS], Text(NUEVA_DEFINICION), u'B', (7.0, 8.0, 9.0)),
                ([INSTALLATIONS], None, u'B', NO_MATCH),
                (kinds('Instalaciones'), u'A', u'B', NO_MATCH),
                (kinds('Instalaciones'), NUEVA_DEFINICION, u'B', (7.0, 8.0, 9.0)),
                (kinds(Text(u'Instalaciones')), u'A', u'B', NO_MATCH),
                (kinds(u'instalaciones'), u'A', u'B', (7.0, 8.0, 9.0)),
                (kinds('Envolvente'), u'A', u'B', (7.0, 8.0, 9.0)),
                (kinds('Instalacione'), u'A', u'B', (7.0, 8.0, 9.0)),
                (kinds(None), u'A', u'B', (7.0, 8.0, 9.0)),
                # other rows: through the fixed name only when it is their item 0
                ([row(1, 2, 3)], NUEVA_DEFINICION, u'B', NO_MATCH),
                ([[NUEVA_DEFINICION, u'B', u'X', 1, 2, 3]], NUEVA_DEFINICION, u'B', FOUND),
                # conversions: None in the place of each one that fails
                ([row(u'12', None, u'x')], u'A', u'B', (12.0, None, None)),
                ([row(u'', u'1,5', obj)], u'A', u'B', (None, None, None)),
                ([row(' 2.5 ', u'-1e3', long_type(2))], u'A', u'B', (2.5, -1000.0, 2.0)),
                ([row(True, Decimal('4.25'), Real(0.5))], u'A', u'B', (1.0, 4.25, 0.5)),
                ([row(raising(Boom()), [], {})], u'A', u'B', (None, None, None))]:
            result = lookup(datos, medida, conjunto)
            case = '%r %r %r' % (datos, medida, conjunto)
            self.assertEqual(result, expected, case)
            if expected is NO_MATCH:
                self.assertIs(result, NO_MATCH, case)
            else:
                self.assertIsNot(result, NO_MATCH, case)
                self.assertEqual(list(map(type, result)), list(map(type, expected)), case)
            self.assertNoLeaks(lambda: lookup(datos, medida, conjunto),
                               *parts(datos, medida, conjunto))

    def test_result_is_a_new_tuple_holding_exact_floats_as_they_are(self):
        exact = 3.5
        rows = [row(exact, Real(3.5), u'3.5')]
        first, second = lookup(rows, u'A', u'B'), lookup(rows, u'A', u'B')
        self.assertIsNot(first, second)
        self.assertIs(first[0], exact)
        self.assertIs(type(first[1]), float)
        self.assertEqual(first, (3.5, 3.5, 3.5))

    def test_every_exception_of_a_conversion_is_swallowed(self):
        class Stubborn(object):
            def __init__(self, exc):
                self.exc = exc

            def __float__(self):
                raise self.exc
        for exc in [ValueError('x'), Boom(), KeyboardInterrupt(), SystemExit(3), MemoryError()]:
            self.assertEqual(lookup([row(Stubborn(exc), 1, Stubborn(exc))], u'A', u'B'),
                             (None, 1.0, None))


class ByteStrings(ModuleTestCase):
    """Byte strings among the names and items: 2.7 decodes them strictly in
    the default encoding (ASCII) before comparing them with the module's
    texts; 3.x compares them with ==, unequal to every text."""

    def test_table(self):
        utf8 = NUEVA_DEFINICION.encode('utf-8')
        kind = lambda k: [[u'A', u'B', k, 7, 8, 9]]
        seven = (7.0, 8.0, 9.0)
        decode_error = lambda line: (UnicodeDecodeError, line)
        for datos, medida, conjunto, on_2_7, on_3 in [
                (kind(b'\xff'), u'A', u'B', decode_error('firstRule'), seven),
                (kind(b'Instalaci\xf3n'), NUEVA_DEFINICION, u'B', decode_error('firstRule'),
                 NO_MATCH),
                (kind(b'Instalaci\xf3nes'), u'A', u'B', decode_error('firstRule'), seven),
                (kind(b'Instalaciones'), u'A', u'B', NO_MATCH, seven),
                (kind(b'Instalaciones'), NUEVA_DEFINICION, u'B', seven, NO_MATCH),
                (kind(b'X'), u'A', u'B', seven, seven),
                ([INSTALLATIONS], utf8, u'B', decode_error('secondRule'), NO_MATCH),
                ([INSTALLATIONS], NUEVA_DEFINICION.encode('latin-1'), u'B',
                 decode_error('secondRule'), NO_MATCH),
                ([row(1, 2, 3)], b'A', b'B', FOUND, NO_MATCH),
                ([[b'A', b'B', u'X', 1, 2, 3]], u'A', u'B', FOUND, NO_MATCH),
                ([[b'A', b'B', b'X', 1, 2, 3]], b'A', b'B', FOUND, FOUND),
                ([[utf8, u'B', b'X', 1, 2, 3]], utf8, u'B', FOUND, FOUND),
                ([row(b'1.5', b' 2 ', b'x')], u'A', u'B', (1.5, 2.0, None), (1.5, 2.0, None))]:
            case = '%r %r %r' % (datos, medida, conjunto)
            expected = on_3 if PY3 else on_2_7
            if type(expected) is tuple and len(expected) == 2:
                self.assertFailsWith(expected[0], None, entry(expected[1]), lookup, datos,
                                     medida, conjunto)
            else:
                result = lookup(datos, medida, conjunto)
                self.assertEqual(result, expected, case)
                if expected is NO_MATCH:
                    self.assertIs(result, NO_MATCH, case)
            self.assertNoLeaks(ignoring(Exception)(lookup, datos, medida, conjunto),
                               *parts(datos, medida, conjunto))

    def test_bytes_warnings(self):
        # Under -b a comparison of bytes with a text warns, under -bb it
        # raises: a child interpreter holds the module against the listing
        # run there, warnings and all (2.7's -b has nothing to say here).
        for flag in ['-b', '-bb']:
            child = subprocess.Popen([sys.executable, flag, '-c', BYTES_CHILD],
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            out, err = child.communicate()
            out, err = child_text(out), without_refs_line(child_text(err))
            self.assertEqual((child.returncode, err), (0, ''), '%s: %s' % (flag, out))
            lines = out.splitlines()
            self.assertEqual([line for line in lines if not line.startswith('same ')], [],
                             flag)
            self.assertEqual(len(lines), len(BYTES_CASES), flag)
            if PY3:
                warned = [line for line in lines if 'BytesWarning' in line]
                self.assertTrue(warned, flag)

    def test_byte_string_subclasses_compare_as_they_say(self):
        # Only exact byte strings are decoded (2.7): a subclass compares with
        # the module's texts by its own equality, or as the interpreter
        # compares a byte string with a text, warning where it cannot decode.
        utf8 = NUEVA_DEFINICION.encode('utf-8')
        cases = []
        for kind, medida in [(Bytes(b'Instalaciones'), u'A'),
                             (Bytes(b'Instalaciones'), NUEVA_DEFINICION), (Bytes(b'\xff'), u'A'),
                             (Insisting(b'X'), u'A'), (Insisting(b'X'), NUEVA_DEFINICION),
                             (Denying(b'Instalaciones'), NUEVA_DEFINICION),
                             (u'Instalaciones', Bytes(utf8)), (u'Instalaciones', Insisting(b'x')),
                             (u'Instalaciones', Denying(NUEVA_DEFINICION.encode('latin-1'))),
                             (u'X', Bytes(b'A')), (u'X', Insisting(utf8))]:
            cases.append(([u'A', u'B', kind, 1, 2, 3], medida, u'B'))
        for name in [Bytes(b'A'), Bytes(b'\xff'), Insisting(b'\xff'), Denying(b'A')]:
            cases += [([name, u'B', u'X', 1, 2, 3], u'A', u'B'),
                      ([u'A', name, u'X', 1, 2, 3], u'A', u'B')]
        for trap, medida, conjunto in cases:
            # each table as it is, and an iterator of the row made afresh
            makers = [lambda rows=rows: rows for rows in tables(trap) + [[ListRow(trap)]]]
            for table in makers + [lambda: iter([trap])]:
                self.assertEqual(outcome(lambda: lookup(table(), medida, conjunto)),
                                 outcome(lambda: model.lookup((table(), medida, conjunto), None)),
                                 '%r %r %r' % (table(), medida, conjunto))

    @unittest.skipIf(PY3, '3.x has no default encoding: its byte strings never equal a text')
    def test_under_other_default_encodings(self):
        # 2.7 decodes a byte string with the default encoding wherever it
        # meets a text: in the rows, in the names searched for, in the
        # keyword names.  A child interpreter changes it between calls (as a
        # site module does with sys.setdefaultencoding), and holds the module
        # against the listing there, warnings and all.
        rc, out, err = run_plain_child(ENCODINGS_CHILD)
        self.assertEqual((rc, err), (0, ''), out)
        lines = out.splitlines()
        self.assertEqual([line for line in lines if not line.startswith('same ')], [])
        self.assertEqual(len(lines), len(DEFAULT_ENCODINGS) * len(ENCODING_CASES))

Bytes = type('Bytes', (bytes_type,), {})


class Insisting(bytes_type):
    """Equal to anything, by its own equality."""

    def __eq__(self, other):
        return True

    def __ne__(self, other):
        return False

    __hash__ = bytes_type.__hash__


class Denying(Insisting):
    """Unequal to anything, by its own equality."""

    def __eq__(self, other):
        return False

    def __ne__(self, other):
        return True


def outcome(call):
    """What a call of the module or of the model comes to: its result, or
    the exception's type, message and the module's entries; and the
    warnings it gave."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter('always')
        try:
            result = ('returned', call())
        except model.Raised as raised:
            result = ('raised', type(raised.error), str(raised.error), raised.entries)
        except Exception:
            kind, value, tb = sys.exc_info()
            result = ('raised', kind, str(value), module_entries(tb))
    return result, [(w.category, str(w.message)) for w in caught]

BYTES_CASES = [
    ([[u'A', u'B', b'Instalaciones', 7, 8, 9]], u'A', u'B'),
    ([[u'A', u'B', b'Instalaciones', 7, 8, 9]], NUEVA_DEFINICION, u'B'),
    ([[u'A', u'B', b'X', 7, 8, 9]], NUEVA_DEFINICION, u'B'),
    ([[b'A', u'B', u'X', 7, 8, 9]], u'A', u'B'),
    ([INSTALLATIONS], NUEVA_DEFINICION.encode('utf-8'), u'B'),
    ([[u'A', u'B', u'X', 7, 8, 9]], b'A', u'B'),
    ([[u'A', b'B', u'X', 7, 8, 9]], u'A', u'B'),
    # a table that the walk passes over in bulk, byte strings in it
    ([[u'Z', u'B', b'X', 0, 0, 0], [u'A', b'C', u'X', 0, 0, 0], [b'A', u'B', u'X', 0, 0, 0],
      (u'A', u'B', b'Instalaciones', 0, 0, 0), [u'A', u'B', u'X', 7, 8, 9]], u'A', u'B'),
    ([[u'Z', u'B', u'X', 0, 0, 0]] * 4 + [[u'A', u'B', b'Instalaciones', 7, 8, 9]],
     NUEVA_DEFINICION, u'B'),
]

BYTES_CHILD = '''
import sys, warnings
import model
from support import module_entries
from test_lookup import BYTES_CASES, lookup

def outcome(call):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter('always')
        try:
            result = ('returned', call())
        except model.Raised as raised:
            result = ('raised', type(raised.error).__name__, str(raised.error), raised.entries)
        except Exception:
            kind, value, tb = sys.exc_info()
            result = ('raised', kind.__name__, str(value), module_entries(tb))
    return result, [(w.category.__name__, str(w.message)) for w in caught]

for args in BYTES_CASES:
    got, wanted = outcome(lambda: lookup(*args)), outcome(lambda: model.lookup(args, None))
    print('%s %r' % ('same' if got == wanted else 'differs: module %r, listing' % (got,),
                     wanted))
'''


# The default encodings a caller may set, in the order the child sets them,
# ASCII first and again later: ASCII bytes mean other texts under cp037
# (EBCDIC, decoded by Python code), utf-7 and utf-16-le, the same ones under
# latin-1 and utf-8.
DEFAULT_ENCODINGS = ['ascii', 'cp037', 'ascii', 'utf-7', 'latin-1', 'utf-16-le', 'utf-8',
                     'cp037', 'ascii']
_A_IN = [b'A', b'\xc1', b'+AEE-', b'A\x00']  # u'A' in ascii, cp037, utf-7, utf-16-le
ENCODING_CASES = [
    # (rows, nombreMedida, nombreConjunto, keyword names or None)
    ([[a, u'B', u'X', 1, 2, 3]], u'A', u'B', None) for a in _A_IN] + [
    ([[u'Z', u'B', u'X', 0, 0, 0], [u'A', u'C', u'X', 0, 0, 0], [a, u'B', u'X', 1, 2, 3]],
     u'A', u'B', None) for a in _A_IN] + [
    ([[u'A', a, u'X', 1, 2, 3]], u'A', u'B', None) for a in _A_IN[:2]] + [
    ([[u'A', u'B', u'X', 1, 2, 3]], a, b'B', None) for a in _A_IN] + [
    ([[u'Z', u'B', u'X', 0, 0, 0], [u'A', u'B', u'X', 1, 2, 3]], a, u'B', None)
    for a in _A_IN] + [
    ([[b'A', b'B', u'X', 1, 2, 3]], a, u'B', None) for a in _A_IN] + [
    # the steps' own comparisons: rows of a list subclass, and an iterator
    ([ListRow([a, u'B', u'X', 1, 2, 3])], u'A', u'B', None) for a in _A_IN] + [
    (iter([[u'Z', u'B', u'X', 0, 0, 0], [a, u'B', u'X', 1, 2, 3]]), u'A', u'B', None)
    for a in _A_IN] + [
    # row kinds and the fixed name
    ([[u'A', u'B', b'Instalaciones', 1, 2, 3]], u'A', u'B', None),
    ([[u'A', u'B', b'Instalaciones', 1, 2, 3]], NUEVA_DEFINICION, u'B', None),
    ([[u'A', u'B', u'Instalaciones', 1, 2, 3]], b'Nueva definicion de las instalaciones',
     u'B', None),
    ([[u'Z', u'B', u'X', 0, 0, 0], [u'A', u'B', u'Instalaciones', 1, 2, 3]],
     NUEVA_DEFINICION.encode('utf-8'), u'B', None),
    ([[u'A', u'B', u'Instalaciones', 1, 2, 3]], NUEVA_DEFINICION.encode('latin-1'), u'B', None),
    ([[u'A', u'B', NUEVA_DEFINICION.encode('cp037'), 1, 2, 3]], u'A', u'B', None),
    ([[u'A', u'B', u'Instalaciones'.encode('cp037'), 1, 2, 3]], NUEVA_DEFINICION, u'B', None),
    ([[u'A', u'B', u'Instalaciones'.encode('utf-16-le'), 1, 2, 3]], NUEVA_DEFINICION, u'B',
     None),
    ([ListRow([u'A', u'B', b'Instalaciones', 1, 2, 3])], NUEVA_DEFINICION, u'B', None),
    # keyword names of unicode, compared with the parameter names' bytes
    ([[u'A', u'B', u'X', 1, 2, 3]], u'A', u'B', (u'datosEconomicosMMCex', u'nombreMedida',
                                                 u'nombreConjunto')),
    ([[u'A', u'B', u'X', 1, 2, 3]], u'A', u'B', ('datosEconomicosMMCex', u'nombreMedida',
                                                 'nombreConjunto')),
]

ENCODINGS_CHILD = '''
import sys, warnings
reload(sys)
import model
from support import module_entries
from test_lookup import DEFAULT_ENCODINGS, ENCODING_CASES, lookup

def outcome(call):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter('always')
        try:
            result = ('returned', call())
        except model.Raised as raised:
            result = ('raised', type(raised.error).__name__, raised.entries)
        except Exception:
            kind, value, tb = sys.exc_info()
            result = ('raised', kind.__name__, module_entries(tb))
    return result, [(w.category.__name__, str(w.message)) for w in caught]

def both(rows, walked_by_iterator, medida, conjunto, names):
    # each call gets its own iterator of the rows
    fresh = lambda: iter(list(rows)) if walked_by_iterator else rows
    if names is None:
        return (outcome(lambda: lookup(fresh(), medida, conjunto)),
                outcome(lambda: model.lookup((fresh(), medida, conjunto), None)))
    kw = lambda: dict(zip(names, (fresh(), medida, conjunto)))
    return outcome(lambda: lookup(**kw())), outcome(lambda: model.lookup((), kw()))

cases = [(list(case[0]), not isinstance(case[0], list)) + case[1:] for case in ENCODING_CASES]
for encoding in DEFAULT_ENCODINGS:
    sys.setdefaultencoding(encoding)
    for number, case in enumerate(cases):
        got, wanted = both(*case)
        print('%s %s case %d: module %r, listing %r' % (
            'same' if got == wanted else 'differs', encoding, number, got, wanted))
'''


class Numbers(ModuleTestCase):
    """Each value of a matching row converts to what float() gives on this
    interpreter, the type and every bit of it, or to None where float()
    raises, with the same warnings, on every path a row takes: the first
    row taken in place as a list or a tuple, a row that the pass reaches
    after others, a row of a list subclass (the walk's own conversions) and
    a row from an iterator, each against the listing run by this
    interpreter; the module's shortcuts for common values must not tell
    them apart."""

    @staticmethod
    def tables(value):
        match = row(value, value, value)
        miss = [u'Z', u'B', u'X', 0, 0, 0]
        return [lambda: [match], lambda: [tuple(match)], lambda: [miss, match],
                lambda: (tuple(miss), tuple(match)), lambda: [miss, ListRow(match)],
                lambda: [ListRow(match)], lambda: iter([match]), lambda: iter([miss, match])]

    def test_table(self):
        for value in number_values():
            expected = float_outcome(lambda: float(value))
            got = float_outcome(lambda: lookup([row(value, value, value)], u'A', u'B'))
            self.assertEqual(got, expected, repr(value))
            for make in self.tables(value):
                self.assertEqual(float_outcome(lambda: lookup(make(), u'A', u'B'), every=True),
                                 float_outcome(lambda: python_lookup(make(), u'A', u'B'),
                                               every=True),
                                 '%r in %r' % (value, make()))
            self.assertNoLeaks(lambda: lookup([row(value, 1, 2)], u'A', u'B'), value)


def float_outcome(convert, every=False):
    """(type and repr of each float, or None; the first warning, or
    `every` one) of `convert`, which gives one float or a row's triple."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter('always')
        try:
            values = convert()
        except Exception:
            values = None
    if not isinstance(values, tuple):
        values = (values,) * 3
    return ([None if v is None else (type(v).__name__, repr(v)) for v in values],
            [(w.category.__name__, str(w.message)) for w in caught][:None if every else 1])


class IndexOnly(object):
    """float() takes it through __index__ on 3.8 and later, not on 2.7."""

    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


class FloatLike(object):

    def __init__(self, value):
        self.value = value

    def __float__(self):
        return self.value


class TextWithFloat(text_type):
    def __float__(self):
        return 9.0


class IntWithFloat(int):
    def __float__(self):
        return 9.0


NUMBER_TEXTS = [
    u'0', u'7', u'-0', u'+0', u'00', u'0001', u'-12', u'+12', u'123456789012345',
    u'1234567890123456', u'9007199254740993', u'1' * 63, u'1' * 64, u'0' * 100 + u'1',
    u'1' + u'0' * 400, u'1.5', u'-1.5', u'.5', u'5.', u'.', u'1e5', u'1E5', u'1e+5', u'1e-5',
    u'1e400', u'-1e400', u'1e-400', u'2.5e-324', u'1.7976931348623157e308', u'1e' + u'9' * 20,
    u' 1.5', u'1.5 ', u'\t1.5\n', u'\x0b1.5\x0c', u'\x1c1.5\x1f', u'\x851.5', u'\xa01.5\xa0',
    u'1.5\x00', u'\x001.5', u'nan', u'NaN', u'-nan', u'+nan', u'inf', u'+inf', u'-inf', u'iNF',
    u'infinity', u'-iNfInItY', u'infinit', u'in', u'0x10', u'0x1p3', u'1_0', u'1__0', u'_10',
    u'10_', u'1_0e1_0', u'1.0_1', u'1_.0', u'1._0', u'1e_1', u'inf_', u'n_an', u'1_000.000_1',
    u'', u' ', u'+', u'-', u'e5', u'1,5', u'1.5.', u'--1', u'1e', u'1e+', u'\u0661\u0662',
    u'\u0661.\u0665', u'\u0661_\u0662', u'\uff11\uff12', u'\uff0e5', u'\u0967\u0966',
    u'\u2003 1.5\u2003', u'1.5\u3000', u'\u20281.5\u2029', u'\u0661,\u0665', u'\u00b2',
    u'\u00bd', u'\u2160',
    # whole numbers of ASCII digits alone, up to 15 and past them (19 digits
    # pass the 18 that always fit a 64-bit integer), and others
    u'-1', u'1e3', u'25', u'-1.0', u'1E-3', u'-Infinity', u' 12 ', u'\t7', u'12\n', u'1_000', u'\x00',
    u'1\x002', u'\uff11', u'\u0e51\u0e52', u'1' * 70, u'9' * 400, u'+.5e+2', u'1e999',
    u'007', u'999999999999999', u'00000000000000000001', u'9' * 19, u'18446744073709551617',
    u'\u0665', u'\U0001d7cf\U0001d7ce', u'1\U0001f600', u'\u2003 7 \u2003', u'\xa012',
    u'_1', u'1_', u'1_0.5_5', u'1e1_0', u'0x_1', u'-0.0']


def number_values():
    """Integers of every size, texts of every width (non-ASCII digits and
    blanks, and characters whose low byte is an ASCII one), byte strings,
    and objects with their own ways to a float."""
    ints = [0, 1, -1, 7, 2 ** 31 - 1, 2 ** 31, -2 ** 31 - 1, 2 ** 53, 2 ** 53 + 1, -2 ** 53 - 1,
            2 ** 62, 2 ** 63 - 1, 2 ** 63, -2 ** 63, -2 ** 63 - 1, 2 ** 64 + 1, 10 ** 20 + 1,
            2 ** 1023, 2 ** 1024 - 2 ** 970, 2 ** 1024 - 2 ** 971, 2 ** 1024, 10 ** 308, 10 ** 309,
            -10 ** 400, True, False, long_type(5), IntWithFloat(4), IntWithFloat(3), 2 ** 40,
            10 ** 30, -3, 3, 10 ** 400, 2 ** 64 - 1, 2 ** 64 + 2 ** 11]
    texts = list(NUMBER_TEXTS)
    for text in [u'1.5', u'12', u'1e5', u'inf', u'nan', u'1_0']:
        # The same text with one character moved up by 0x100 or 0x10000:
        # its low bits are those of the ASCII one.
        for width in [2, 4]:
            for at in range(len(text)):
                texts.append(text[:at] + of_kind(text[at:], width))
        texts += [text + wide_char(0x1d7ce), wide_char(0x1d7cf) + text, text + u'\u2003',
                  u'\u0100' + text]
    texts += [wide_char(0x1d7cf) + wide_char(0x1d7d0), wide_char(0x1d7cf) + u'.' +
              wide_char(0x1d7d3), u'\u0661' + wide_char(0x1d7d0), Text(u'2.5'), Text(u' 7 '),
              TextWithFloat(u'1.5'), TextWithFloat(u'25'), u'\u0130', u'\U00010031']
    others = [texts_as_bytes for texts_as_bytes in
              [b'1.5', b' 2 ', b'1_0', b'\xff', b'', b'inf', b'1e400', b'\xa01', b'25', b' 3 ',
               b'x']] + [
        bytearray(b'2.5'), memoryview(b'3.5'), IndexOnly(7), IndexOnly(10 ** 400),
        IndexOnly(2 ** 53 + 1), FloatLike(2.5), FloatLike(Real(0.25)), FloatLike(1),
        Decimal('1e500'), Decimal('nan'), Decimal('-0'), Real(-0.0), -0.0, float('nan'),
        None, [], object(), 1j, 2.5, Real(2.5), [1], 3j]
    return ints + texts + others


class TextWidths(ModuleTestCase):
    """Texts of every width (1, 2 or 4 bytes a character on 3.x) through the
    comparisons with the module's constant texts and between the names and
    a row's items: each answers as == does, even where a text's bytes, read
    at another width, would pass for the other's."""

    def test_row_kind_and_the_fixed_name(self):
        medidas = [u'A'] + text_variants(NUEVA_DEFINICION)
        for kind in text_variants(u'Instalaciones') + [u'X']:
            for medida in medidas:
                for rows in tables([u'A', u'B', kind, 7, 8, 9]):
                    self.assertEqual(lookup(rows, medida, u'B'),
                                     by_the_listing(rows, medida, u'B'), '%r %r' % (kind, medida))

    def test_names_and_items(self):
        for medida, item in text_pairs():
            for trap, conjunto in [([item, u'B', u'X', 1, 2, 3], u'B'),
                                   ([u'A', item, u'X', 1, 2, 3], medida)]:
                name = medida if conjunto is medida else u'A'
                for rows in tables(trap):
                    self.assertEqual(lookup(rows, name, conjunto),
                                     by_the_listing(rows, name, conjunto), '%r %r' % (medida, item))

    def test_one_unit_apart(self):
        # Names and items of every length up to some 40 units (so that the
        # text's bytes are anything from 1 to 160), each against itself and
        # against the same with one unit changed, at each place in turn; as
        # texts of each width, byte strings, and each against the other.
        # Each name is searched beside a short one and beside a long one of
        # its own type (the rows after the first are passed over otherwise
        # then), as nombreMedida and as nombreConjunto, the latter after a
        # matching nombreMedida and in an installations row.
        # The constants, likewise, against the row kind and nombreMedida.
        for length in list(range(1, 18)) + [20, 23, 24, 25, 28, 31, 32, 33, 36, 40, 41]:
            base = u''.join(unichr_(ord(u'a') + i % 26) for i in range(length))
            for at in range(length):
                other = base[:at] + u'Z' + base[at + 1:]
                pairs = [(of_kind(base, width), of_kind(text, width))
                         for width in [1, 2, 4] for text in [base, other]]
                pairs += [(left(base), right(text)) for text in [base, other]
                          for left, right in [(as_bytes, as_bytes), (as_bytes, text_type),
                                              (text_type, as_bytes)]]
                for medida, item in pairs:
                    long_name = u'Conjunto largo'
                    if isinstance(medida, bytes_type):
                        long_name = as_bytes(long_name)
                    for trap, names in [
                            ([item, u'B', u'X', 1, 2, 3], (medida, u'B')),
                            ([item, long_name, u'X', 1, 2, 3], (medida, long_name)),
                            ([long_name, item, u'X', 1, 2, 3], (long_name, medida)),
                            ([u'A', item, u'Instalaciones', 1, 2, 3], (NUEVA_DEFINICION, medida))]:
                        for rows in tables(trap) + [[ListRow(trap)]]:
                            self.assertEqual(lookup(rows, *names), python_lookup(rows, *names),
                                             '%r %r %r' % (names, item, rows))
                        self.assertEqual(lookup(iter([trap]), *names),
                                         python_lookup([trap], *names))
                    self.assertEqual(lookup([[u'A', item, u'X', 1, 2, 3]], u'A', medida),
                                     python_lookup([[u'A', item, u'X', 1, 2, 3]], u'A', medida))
        for constant in [u'Instalaciones', NUEVA_DEFINICION]:
            for at in range(len(constant)):
                for unit in [u'Z', unichr_(ord(constant[at]) + 0x100)]:
                    text = constant[:at] + unit + constant[at + 1:]
                    for kind, medida in [(text, NUEVA_DEFINICION), (u'Instalaciones', text)]:
                        for rows in tables([u'A', u'B', kind, 1, 2, 3]) + [
                                [ListRow([u'A', u'B', kind, 1, 2, 3])]]:
                            self.assertEqual(lookup(rows, medida, u'B'),
                                             python_lookup(rows, medida, u'B'),
                                             '%r %r' % (kind, medida))

    def test_narrow_names_against_the_bytes_of_wider_items(self):
        # A name of one width and an item of a wider one, of the same
        # length, whose first bytes are the name's: unequal as texts.
        wide = [(u'AB', u'\u4241\u0100'),
                (u'AB\x01\x00', wide_char(0x14241) + wide_char(0x10000) * 3),
                (u'\u4241\u0001', wide_char(0x14241) + wide_char(0x10000))]
        for name, item in wide:
            for medida, conjunto, trap in [(name, u'B', [item, u'B', u'X', 1, 2, 3]),
                                           (u'A', name, [u'A', item, u'X', 1, 2, 3])]:
                for rows in tables(trap) + [[ListRow(trap)], [Row(trap)]]:
                    self.assertEqual(lookup(rows, medida, conjunto),
                                     python_lookup(rows, medida, conjunto), '%r %r' % (name, item))
                self.assertEqual(lookup(iter([ListRow(trap)]), medida, conjunto), NO_MATCH)

def legacy_text(text):
    """A text equal to `text` made through the legacy API of 3.8 to 3.11 and
    not made ready yet: its units are kept apart, as wide characters, and its
    length reads 0 until the interpreter makes it ready (as a comparison of
    its own does); None where there is no such API."""
    if not (3, 8) <= sys.version_info[:2] <= (3, 11):
        return None
    import ctypes
    make = ctypes.pythonapi.PyUnicode_FromUnicode
    make.restype, make.argtypes = ctypes.py_object, [ctypes.c_void_p, ctypes.c_ssize_t]
    units_of = ctypes.pythonapi.PyUnicode_AsUnicode
    units_of.restype, units_of.argtypes = ctypes.c_void_p, [ctypes.py_object]
    units = ctypes.create_unicode_buffer(text, len(text))
    with warnings.catch_warnings():
        warnings.simplefilter('ignore', DeprecationWarning)
        made = make(None, len(text))
        ctypes.memmove(units_of(made), units, ctypes.sizeof(units))
    # The length field, after the object's head.
    length = ctypes.c_ssize_t.from_address(id(made) + ctypes.sizeof(ctypes.c_ssize_t) +
                                           ctypes.sizeof(ctypes.c_void_p))
    assert length.value == 0, 'made ready already'
    return made


class LegacyTexts(ModuleTestCase):
    """Texts not made ready yet (3.8 to 3.11) as names, items and row kinds,
    after rows that the walk passes over: each compares as == does."""

    def test_table(self):
        if legacy_text(u'A') is None:
            self.skipTest('every text is ready from the start here')
        long_medida, long_conjunto = u'Medida larga', u'Conjunto largo'
        misses = [[long_medida + u'Z', long_conjunto, u'X', 0, 0, 0],
                  (u'Z', u'C', u'Instalaciones', 0, 0, 0)] * 3
        for medida, conjunto in [(long_medida, long_conjunto), (long_medida, u'B'),
                                 (of_kind(long_medida, 2), of_kind(long_conjunto, 4)),
                                 (NUEVA_DEFINICION, long_conjunto)]:
            # The trap row and which of its items (or which names) are made
            # through the legacy API.
            for trap, legacy in [
                    ([medida, conjunto, u'X', 1, 2, 3], [0]),
                    ([medida, conjunto, u'X', 1, 2, 3], [1]),
                    ([medida, conjunto, u'Instalaciones', 1, 2, 3], [2]),
                    ([medida + u'Z', conjunto, u'X', 1, 2, 3], [0]),
                    ([u'A', conjunto, u'Instalaciones', 1, 2, 3], [1, 2]),
                    ([medida, conjunto, u'X', 1, 2, 3], ['medida', 'conjunto'])]:
                for as_tuples in [False, True]:
                    kind = tuple if as_tuples else list
                    expected = python_lookup(misses + [kind(trap)], medida, conjunto)
                    made = list(trap)
                    names = {'medida': medida, 'conjunto': conjunto}
                    for at in legacy:
                        if at in names:
                            names[at] = legacy_text(names[at])
                        else:
                            made[at] = legacy_text(made[at])
                    self.assertEqual(lookup(misses + [kind(made)], names['medida'],
                                            names['conjunto']),
                                     expected, '%r %r %r %r' % (medida, conjunto, trap, legacy))


def tables(trap):
    """The trap row alone, as a list and as a tuple, and after rows that
    surely miss, which the walk passes over in bulk."""
    misses = [[u'Z', u'C', u'X', 0, 0, 0], (u'Z', u'C', u'Instalaciones', 0, 0, 0)] * 3
    return [[trap], [tuple(trap)], misses + [trap], tuple(misses + [tuple(trap)]),
            misses + [trap, [u'A', u'B', u'X', 4, 5, 6]]]


def copy_of(text, hashed):
    """An equal text that is another object, its hash known or not."""
    copy = text[:1] + text[1:]
    if hashed:
        hash(copy)
    return copy


def text_variants(text):
    """Texts equal to `text` and texts of its length (or near it) that
    differ from it only where a comparison of bytes would miss it."""
    last = ord(text[-1])
    return [text, copy_of(text, False), copy_of(text, True), Text(text), of_kind(text, 2),
            of_kind(text, 4), text[:-1] + wide_char(last + 0x100),
            text[:-1] + wide_char(last + 0x10000), text[:1] + wide_char(0x100) + text[2:],
            text[:-1], text + u'\u0100', text.upper(), u'\u0100' * len(text)]


def text_pairs():
    """(name, item) of every width: equal, and unequal where the low bytes
    of their characters agree."""
    pairs = []
    for base in [u'A', u'AB', u'Medida', u'\xf3rden']:
        for width in [1, 2, 4]:
            text = of_kind(base, width)
            pairs += [(text, copy_of(text, False)), (text, copy_of(text, True)),
                      (copy_of(text, True), copy_of(text, True))]
            for other in [1, 2, 4]:
                if other != width:
                    pairs.append((text, of_kind(base, other)))
        wide = base[:-1] + wide_char(ord(base[-1]) + 0x100)
        wider = base[:-1] + wide_char(ord(base[-1]) + 0x200)
        widest = base[:-1] + wide_char(ord(base[-1]) + 0x10000)
        pairs += [(wide, wider), (wider, wide), (widest, base[:-1] + wide_char(ord(base[-1]) +
                                                                                0x20000)),
                  (widest, wide), (base, wide)]
    return pairs


def by_the_listing(rows, medida, conjunto):
    """What the listing answers for plain rows of plain texts and numbers."""
    for mm in rows:
        if (mm[2] != u'Instalaciones' and medida == mm[0] and conjunto == mm[1] or
                mm[2] == u'Instalaciones' and medida == NUEVA_DEFINICION and conjunto == mm[1]):
            return tuple(float(value) for value in mm[3:6])
    return NO_MATCH


class FailureLines(ModuleTestCase):
    """Every failure leaves the module with the exception raised, the
    caller's own object where it comes from the caller, and one entry at the
    line of the failing statement; no reference count changes."""

    def test_table(self):
        boom = Boom('from the caller')

        def failing_rows():
            yield row(1, 2, 3)
            raise fresh(boom)

        short, rows = [u'A', u'B', u'X'], [row(1, 2, 3)]
        installs = [INSTALLATIONS]
        for datos, medida, conjunto, exc, line in [
                (None, u'A', u'B', TypeError, 'walk'),
                (5, u'A', u'B', TypeError, 'walk'),
                (failing_rows(), u'Z', u'B', boom, 'walk'),
                ([short], u'A', u'B', IndexError, 'vidaUtil'),
                ([short + [1]], u'A', u'B', IndexError, 'inversion'),
                ([short + [1, 2]], u'A', u'B', IndexError, 'costeMantenimiento'),
                # a short row before the match fails, whatever its kind
                ([INSTALLATIONS[:5], row(1, 2, 3)], u'A', u'B', IndexError,
                 'costeMantenimiento'),
                ([5], u'A', u'B', TypeError, 'vidaUtil'),
                ([{0: u'A'}], u'A', u'B', KeyError, 'vidaUtil'),
                ([Row(row(1, 2, 3), {4: boom})], u'A', u'B', boom, 'inversion'),
                # first rule: item 2, item 0, item 1, their comparisons and truth
                ([Row(row(1, 2, 3), {2: boom})], u'A', u'B', boom, 'firstRule'),
                ([[u'A', u'B', raising(boom), 1, 2, 3]], u'A', u'B', boom, 'firstRule'),
                ([[u'A', u'B', Answering(False, Truthless(boom)), 1, 2, 3]], u'A', u'B', boom,
                 'firstRule'),
                ([[u'A', u'B', b'\xff'], [u'A', u'B', b'\xff', 1, 2, 3]], u'A', u'B',
                 IndexError, 'vidaUtil'),
                ([Row(row(1, 2, 3), {0: boom})], u'A', u'B', boom, 'firstRule'),
                (rows, raising(boom), u'B', boom, 'firstRule'),
                (rows, Answering(Truthless(boom)), u'B', boom, 'firstRule'),
                ([Row(row(1, 2, 3), {1: boom})], u'A', u'B', boom, 'firstRule'),
                (rows, u'A', raising(boom), boom, 'firstRule'),
                (rows, u'A', Answering(Truthless(boom)), boom, 'firstRule'),
                # second rule: item 2 again, the fixed name, item 1 and its comparison
                ([[u'A', u'B', Answering(boom, False), 1, 2, 3]], u'Z', u'B', boom,
                 'secondRule'),
                ([[u'A', u'B', Answering(Truthless(boom), False), 1, 2, 3]], u'Z', u'B', boom,
                 'secondRule'),
                (installs, raising(boom), u'B', boom, 'secondRule'),
                ([Row(INSTALLATIONS, {1: boom})], NUEVA_DEFINICION, u'B', boom, 'secondRule'),
                (installs, NUEVA_DEFINICION, raising(boom), boom, 'secondRule'),
                (installs, NUEVA_DEFINICION, Answering(Truthless(boom)), boom,
                 'secondRule')]:
            case = '%r %r %r' % (datos, medida, conjunto)
            value, entries = raised_by(lookup, datos, medida, conjunto)
            if isinstance(exc, BaseException):
                self.assertIs(value, exc, case)
            else:
                self.assertIs(type(value), exc, case)
            self.assertEqual(entries, entry(line), case)
            self.assertNoLeaks(ignoring(Exception)(lookup, datos, medida, conjunto),
                               boom, *parts(datos, medida, conjunto))

    def test_short_rows_after_rows_passed_over(self):
        # Rows of five items or fewer, of either type, after rows of either
        # type that surely miss: each fails at the read of its first missing
        # item, whether or not it would have matched, with the listing's
        # IndexError.
        for first in [list, tuple]:
            for short in [list, tuple]:
                for length in range(6):
                    for items in [[u'A', u'B', u'X', 1, 2], [u'Z', u'B', u'X', 1, 2],
                                  [u'A', u'B', u'Instalaciones', 1, 2]]:
                        for misses in [1, 3]:
                            rows = [first([u'Z', u'C', u'X', 0, 0, 0])] * misses + [
                                short(items[:length]), row(1, 2, 3)]
                            wanted, _ = raised_by(python_lookup, rows, u'A', u'B')
                            line = ['vidaUtil'] * 4 + ['inversion', 'costeMantenimiento']
                            raised = self.assertFailsWith(IndexError, str(wanted),
                                                          entry(line[length]), lookup, rows,
                                                          u'A', u'B')
                            self.assertIs(type(raised), type(wanted))

class Walk(ModuleTestCase):
    """The walk over what the caller passed, while caller code runs inside it."""

    def test_generator_is_consumed_up_to_the_match(self):
        taken = []

        def rows():
            for r in [[u'Z', u'B', u'X', 0, 0, 0], row(1, 2, 3), row(4, 5, 6)]:
                taken.append(r)
                yield r
        gen = rows()
        self.assertEqual(lookup(gen, u'A', u'B'), FOUND)
        self.assertEqual(len(taken), 2)
        self.assertEqual(next(gen), row(4, 5, 6))

    def test_list_changed_by_a_comparison_is_walked_to_its_length_of_the_moment(self):
        rows = []

        class Changing(object):
            def __init__(self, change):
                self.change = change

            def __eq__(self, other):
                self.change()
                return False
        late = row(1, 2, 3)
        for change, tail, expected in [
                (lambda: rows.append(late), [], FOUND),
                (lambda: rows.__delitem__(slice(1, None)), [late], NO_MATCH)]:
            rows[:] = [[Changing(change), u'B', u'X', 0, 0, 0]] + tail
            self.assertEqual(lookup(rows, u'A', u'B'), expected)

    def test_generator_that_raises_stop_iteration(self):
        # On 2.7 it ends the walk; on 3.x the generator turns it into a
        # RuntimeError, which fails the walk.
        for stop in [StopIteration(), type('Done', (StopIteration,), {})()]:
            def rows():
                yield row(1, 2, 3)
                raise stop
            if PY3:
                value = self.assertFailsWith(RuntimeError, 'generator raised StopIteration',
                                             entry('walk'), lookup, rows(), u'Z', u'B')
                self.assertIs(value.__cause__, stop)
            else:
                self.assertIs(lookup(rows(), u'Z', u'B'), NO_MATCH)

    def test_subclasses_are_walked_through_their_own_iterator(self):
        class Reversed(list):
            def __iter__(self):
                return iter(list(list.__iter__(self))[::-1])

        class ReversedTuple(tuple):
            def __iter__(self):
                return iter(tuple(tuple.__iter__(self))[::-1])
        rows = [row(1, 2, 3), row(4, 5, 6)]
        self.assertEqual(lookup(Reversed(rows), u'A', u'B'), (4.0, 5.0, 6.0))
        self.assertEqual(lookup(ReversedTuple(rows), u'A', u'B'), (4.0, 5.0, 6.0))

    def test_locals_released_as_the_listings_frame_releases_them(self):
        # On its way out, returning or failing, the walk lets go of the row
        # and values that it alone holds in the order of the listing's frame,
        # run by this interpreter (3.14 releases locals from the last one).
        released = []

        class Noted(object):
            def __init__(self, name):
                self.name = name

            def __del__(self):
                released.append(self.name)

        class NotedRow(object):
            """Items 3 to 5 each read a new object, which the walk holds
            alone; reading an item of `failing` raises, and leaves no
            reference to the row in the traceback."""

            def __init__(self, failing=()):
                self.failing = failing

            def __getitem__(self, k):
                if k < 3:
                    return [u'A', u'B', u'X'][k]
                fails = k in self.failing
                del self
                if fails:
                    raise Boom()
                return Noted(['vidaUtil', 'inversion', 'costeMantenimiento'][k - 3])

            def __del__(self):
                released.append('mm')
        cases = [
            # a row from an iterator, missed
            lambda: ((NotedRow() for _ in [0]), u'Z', u'B'),
            # a list's row, missed: the list keeps it
            lambda: ([NotedRow()], u'Z', u'B'),
            # failures at the maintenance cost and at the investment
            lambda: ((NotedRow([5]) for _ in [0]), u'A', u'B'),
            lambda: ((NotedRow([4]) for _ in [0]), u'A', u'B')]
        listing = run_listing()['getDatosEconomicosMedidas']
        for make in cases:
            orders = []
            for function in lookup, listing:
                args = make()
                del released[:]
                try:
                    function(*args)
                except Boom:
                    exc_clear()
                orders.append(list(released))
            self.assertEqual(orders[0], orders[1], orders)
            self.assertTrue(len(orders[0]) >= 2, orders)


class RowsOfAnyType(ModuleTestCase):
    """A row's items are read as mm[k] reads them: by subscription, which
    asks a type's mapping operation before its item operation.  An mmap's
    two differ on 3.x (mm[k] is an int, its item operation a byte string of
    one byte): names, kinds and values all come from subscription, in both
    walks; on 2.7 both give the byte string."""

    def test_mmap_rows(self):
        listing = run_listing()['getDatosEconomicosMedidas']

        def outcome(function, walked, medida, conjunto):
            try:
                return function(walked, medida, conjunto)
            except IndexError as error:
                return 'IndexError: %s' % error
        A, B = (65, 66) if PY3 else ('A', 'B')
        for contents, medida, conjunto in [
                (b'ABX567', A, B),
                (b'ABX567', u'A', u'B'),
                (b'AB' + b'Instalaciones', NUEVA_DEFINICION, B),
                (b'ABX5', A, B)]:
            row = mmap_of(contents)
            for walk in [list, iter]:
                case = (contents, medida, conjunto, walk)
                self.assertEqual(outcome(lookup, walk([row]), medida, conjunto),
                                 outcome(listing, walk([row]), medida, conjunto), case)
        self.assertEqual(lookup([mmap_of(b'ABX567')], A, B),
                         (53.0, 54.0, 55.0) if PY3 else (5.0, 6.0, 7.0))


def mmap_of(contents):
    """An anonymous mmap holding `contents`."""
    import mmap
    row = mmap.mmap(-1, len(contents))
    row.write(contents)
    return row


class OperandOrder(ModuleTestCase):
    """nombreMedida and nombreConjunto are the left operands of their
    comparisons; item 2 is the left operand of its own against the constant."""

    def test_names_are_asked_first(self):
        calls = []

        class Noting(object):
            def __init__(self, label, answer=True):
                self.label, self.answer = label, answer

            def __eq__(self, other):
                calls.append((self.label, getattr(other, 'label', other)))
                return self.answer

        i0, i1 = Noting('item 0'), Noting('item 1')
        plain, installations = [i0, i1, u'X', 1, 2, 3], [i0, i1, u'Instalaciones', 1, 2, 3]
        asked = [('medida', 'item 0'), ('conjunto', 'item 1')]
        for r, medida, conjunto, expected, result in [
                (plain, True, True, asked, FOUND),
                (plain, False, True, asked[:1], NO_MATCH),
                (plain, True, False, asked, NO_MATCH),
                (plain, NotImplemented, NotImplemented,
                 [asked[0], ('item 0', 'medida'), asked[1], ('item 1', 'conjunto')], FOUND),
                (installations, True, True, [('medida', NUEVA_DEFINICION), asked[1]], FOUND)]:
            del calls[:]
            self.assertEqual(lookup([r], Noting('medida', medida), Noting('conjunto', conjunto)),
                             result)
            self.assertEqual(calls, expected)
        self.assertIs(type(calls[0][1]), text_type)

    def test_row_kind_is_asked_for_difference_then_equality(self):
        calls = []

        class Kind(Answering):
            def __eq__(self, other):
                calls.append(('==', type(other), other))
                return self.eq

            def __ne__(self, other):
                calls.append(('!=', type(other), other))
                return self.ne
        ne, eq = ('!=', text_type, u'Instalaciones'), ('==', text_type, u'Instalaciones')
        for kind, medida, expected, result in [
                (Kind(False, True), u'A', [ne], FOUND),
                (Kind(True, False), NUEVA_DEFINICION, [ne, eq], FOUND),
                (Kind(False, False), u'A', [ne, eq], NO_MATCH)]:
            del calls[:]
            self.assertEqual(lookup([[u'A', u'B', kind, 1, 2, 3]], medida, u'B'), result)
            self.assertEqual(calls, expected)


class Via(object):
    """A property that calls the module: hasattr swallows what it raises
    without making it the handled exception, as an except clause would
    (every exception on 2.7, AttributeError alone on 3.x)."""

    def __init__(self, *args):
        self.args = args

    @property
    def answer(self):
        return lookup(*self.args)


def swallowed(via):
    """Whether via.answer raised, taken by hasattr where it takes every
    exception (2.7); on 3.x by an except clause, which puts the handled
    exception back as it ends."""
    if not PY3:
        return not hasattr(via, 'answer')
    try:
        via.answer
    except BaseException:
        return True
    return False


class Unwalkable(object):
    def __iter__(self):
        raise AttributeError('no rows')


class HandledException(ModuleTestCase):
    """sys.exc_info() after a call is what it was before it."""

    def test_inside_an_except_clause(self):
        obj = object()
        try:
            raise KeyError('outer')
        except KeyError:
            before = sys.exc_info()
            self.assertEqual(lookup([row(u'x', obj, 1)], u'A', u'B'), (None, None, 1.0))
            self.assertEqual(lookup([row(1, 2, 3)], u'A', u'B'), FOUND)
            self.assertIs(lookup([row(u'x', obj, 1)], u'Z', u'B'), NO_MATCH)
            for failing in [Via(Unwalkable()),
                            Via([Row(row(1, 2, 3), {4: AttributeError('item')})]),
                            Via([row(u'x', 1, 1)], raising(AttributeError('name')))]:
                self.assertFalse(hasattr(failing, 'answer'))
            after = sys.exc_info()
        for was, now in zip(before, after):
            self.assertIs(now, was)

    def test_with_no_exception_being_handled(self):
        exc_clear()
        self.assertEqual(lookup([row(u'x', u'y', u'z')], u'A', u'B'), (None, None, None))
        self.assertEqual(sys.exc_info(), (None, None, None))


# The methods below that raise drop `self` first: the traceback keeps their
# frame, and the module's reference must be the last one.


class Unconvertible(object):
    """Notes, when it is released, the exception being handled."""

    notes = []

    def __float__(self):
        del self
        raise Boom('no float')

    def __del__(self):
        kind, _, tb = sys.exc_info()
        self.notes.append((kind, module_entries(tb)))


class SwallowedConversionErrors(ModuleTestCase):
    """A failed conversion is caught as a bare except clause catches it: it
    gets an entry at the line of the conversion and is the handled exception
    while the value that None replaces is released."""

    def test_lines(self):
        for position, line in [(3, 'vidaUtilConversion'), (4, 'inversionConversion'),
                               (5, 'costeMantenimientoConversion')]:
            del Unconvertible.notes[:]
            expected = list(FOUND)
            expected[position - 3] = None
            self.assertEqual(lookup([Row(row(1, 2, 3), {position: Unconvertible})], u'A', u'B'),
                             tuple(expected))
            self.assertEqual(Unconvertible.notes, [(Boom, entry(line))])


class Reentering(object):
    """Makes the module fail at the line of item 5 when it is released, and notes that.
    As an item or value its comparisons raise, as a comparison's result its
    truth, as a row it has three items, as an iterator its next step raises."""

    notes = []

    def __del__(self):
        value, entries = raised_by(lookup, [(0, 1, 2, 3, 4)])
        self.notes.append((type(value), entries))

    def __eq__(self, *other):
        del self
        raise Boom()

    __ne__ = __nonzero__ = __bool__ = next = __next__ = __eq__

    def __getitem__(self, k):
        del self
        return [u'A', u'B', u'X'][k]


class SourceLineSurvivesRelease(ModuleTestCase):
    """A failure's entry shows its own line even when releasing what the
    failing step held, before or after the entry, makes the module fail at
    another line."""

    def test_table(self):
        class Iterable(object):
            def __iter__(self):
                return Reentering()

        class ResultReentering(object):
            def __eq__(self, other):
                return Reentering()
        for datos, medida, exc_type, line in [
                # item 0, released right after its comparison raised
                ([Row(row(1, 2, 3), {0: Reentering})], u'A', Boom, 'firstRule'),
                # item 2, released right after its inequality raised
                ([Row(row(1, 2, 3), {2: Reentering})], u'A', Boom, 'firstRule'),
                # the comparison's result, whose truth raised
                ([row(1, 2, 3)], ResultReentering(), Boom, 'firstRule'),
                # vidaUtil, released with the other locals after the entry
                ([Row(row(1), {3: Reentering})], u'A', IndexError, 'inversion'),
                # the row, yielded fresh and too short
                ((Reentering() for _ in [0]), u'A', IndexError, 'vidaUtil'),
                # the iterator, made fresh, whose next step raised
                (Iterable(), u'A', Boom, 'walk')]:
            # Garbage of an earlier case would make more notes when collected.
            gc.collect()
            del Reentering.notes[:]
            self.assertFailsWith(exc_type, None, entry(line), lookup, datos, medida, u'B')
            self.assertEqual(Reentering.notes, [(IndexError, entry('costeMantenimiento'))], line)


FAULT_CHILD = '''
import sys
from support import module_entries
from test_lookup import Via, row, swallowed

for fault, values in %r:
    via = Via([row(*values)], u'A', u'B')
    try:
        raise KeyError('outer')
    except KeyError:
        outer = sys.exc_info()
        arm(fault)
        print('%%s %%s' %% (swallowed(via), all(a is b for a, b in zip(outer, sys.exc_info()))))
        arm(fault)
        try:
            via.answer
        except BaseException:
            kind, value, tb = sys.exc_info()
            print('%%s|%%s|%%s' %% (kind.__name__, value, module_entries(tb)))
        arm('')
'''


class InjectedFaults(unittest.TestCase):
    """Failures that need a fault, in a child interpreter: the result triple
    cannot be made; normalising the caught exception of a conversion leaves
    another one pending."""

    def test_table(self):
        # Normalising leaves an exception pending, as a class check that
        # raises would: the except clause fails with it, which has no entry
        # of the conversion's, that entry being the caught exception's.
        normalising = 'RuntimeError|faultShim: normalising failed|%r'
        cases = [('resultTriple', [1, 2, 3], 'MemoryError||%r' % entry('result')),
                 ('normalizeLeavesError', [u'x', 2, 3], normalising % entry('vidaUtilExcept')),
                 ('normalizeLeavesError', [1, u'x', 3], normalising % entry('inversionExcept')),
                 ('normalizeLeavesError', [1, 2, u'x'],
                  normalising % entry('costeMantenimientoExcept'))]
        rc, out, err = run_child(FAULT_CHILD % [(fault, values) for fault, values, _ in cases])
        self.assertEqual(rc, 0, err)
        self.assertEqual(out.splitlines(), sum([['True True', line] for _, _, line in cases], []),
                         err)


# A table of rows that miss on their first name, and garbage whose freeing
# by a collection empties the table.  The next check of a
# comparison's recursion level that the interpreter makes for the module
# runs that collection, then fails as a stack probe does.
STACK_CHILD = '''
import gc, sys
import calculosVarios
from support import garbage_that_calls, module_entries

gc.set_threshold(100000)
for kind, rowKind, nombreMedida in %r:
    table = [eval(kind)([u'Z%%d' %% i, u'Z', rowKind, 1, 2, 3]) for i in range(5000)]
    gc.collect()
    watch = garbage_that_calls(lambda: table.__delitem__(slice(None)))
    arm('stackOverflow')
    try:
        outcome = calculosVarios.getDatosEconomicosMedidas(table, nombreMedida, u'B')
    except MemoryError:
        kind, value, tb = sys.exc_info()
        outcome = '%%s|%%s|%%s' %% (kind.__name__, value, module_entries(tb))
    arm('')
    print('%%s %%d' %% (outcome, len(table)))
    gc.collect()
'''


def built_with_stack_checks():
    """Whether this build folder's module was built as for an interpreter
    that probes its stack at every recursion level (-DCALCULOSVARIOS_STACKCHECK=ON)."""
    cache = os.path.join(os.environ.get('CALCULOSVARIOS_BUILD_DIR', ''), 'CMakeCache.txt')
    return os.path.exists(cache) and 'CALCULOSVARIOS_STACKCHECK:BOOL=ON' in open(cache).read()


class StackOverflowInAComparison(unittest.TestCase):
    """A comparison's recursion level that fails as the stack probe fails,
    after a collection that empties the table: the call fails at the line of
    the rule whose comparison it was (the first rule's for a row of another
    kind, the second's for an installations row searched for by the new
    definition's name), and never reads the rows the table no longer has (the
    row pass of a build that probes the stack meets it for exact rows; every
    build meets it in the steps for rows of a list subclass, on 3.9 and
    later, whose level check is a call the fault stands in front of).  Where
    no probe meets it, the walk misses every row and the table stays."""

    # (the rows' type, their kind, nombreMedida, the line of the failure)
    CASES = [('list', u'X', u'A', 'firstRule'),
             ('ListRow', u'X', u'A', 'firstRule'),
             ('list', u'Instalaciones', NUEVA_DEFINICION, 'secondRule'),
             ('ListRow', u'Instalaciones', NUEVA_DEFINICION, 'secondRule')]

    def test_table(self):
        calls = [case[:3] for case in self.CASES]
        rc, out, err = run_child('ListRow = type("ListRow", (list,), {})\n'
                                 + STACK_CHILD % calls)
        self.assertEqual(rc, 0, err)
        missed = '%r 5000' % (NO_MATCH,)
        outcomes = out.splitlines()
        self.assertEqual(len(outcomes), len(self.CASES), err)
        for (kind, _, _, line), outcome in zip(self.CASES, outcomes):
            failed = 'MemoryError|Stack overflow|%r 0' % entry(line)
            self.assertIn(outcome, [failed, missed], (kind, line))
            if kind == 'list' and built_with_stack_checks():
                self.assertEqual(outcome, failed, (kind, line))
            if kind == 'ListRow' and sys.version_info >= (3, 9):
                self.assertEqual(outcome, failed, (kind, line))


if __name__ == '__main__':
    unittest.main()
