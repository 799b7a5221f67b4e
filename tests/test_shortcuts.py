# -*- coding: utf-8 -*-
"""The module's inline comparisons and conversions answer as the interpreter's
general operations do, in the cases where they could tell apart: the
recursion limit, byte strings against unicode, answers remembered across
caller code, and keyword dictionaries whose copy compares keys."""

import ast
import functools
import gc
import operator
import re
import sys
import threading
import unittest
import warnings

import calculosVarios
from support import (CHECK_ENTRY, LINE, LOOKUP_ENTRY, NUEVA_DEFINICION, PY3, ModuleTestCase,
                     builtins_module, module_entries, raised_by, run_listing, run_plain_child,
                     text_type)

lookup = calculosVarios.getDatosEconomicosMedidas
check = calculosVarios.comprobacionArgumentosBoolean
# The plain Python of both functions, run by this interpreter.
LISTING_FUNCTIONS = run_listing()
RECURSION_ERROR = getattr(builtins_module, 'RecursionError', RuntimeError)
LONG = int if PY3 else long  # noqa: F821


def at_recursion_limit(levels_up, function, *args, **kwargs):
    """Calls the module's `function` `levels_up` frames above the deepest one
    that the recursion limit allows, and there, after it, the interpreter's
    own comparison of two exact texts inside a call of a built-in function.
    Gives the outcome of each, ('returned', result) or (exception, module
    entries)."""
    # Near the limit every call of a built-in function and every rich
    # comparison may fail: the frames below only count down, assign and test
    # truth and identity.
    deepest, found = [None], [None, None]

    def probe(depth):
        try:
            probe(depth + 1)
        except RuntimeError:
            if deepest[0] is None:
                deepest[0] = depth

    def descend(remaining):
        if remaining:
            return descend(remaining - 1)
        try:
            found[0] = ('returned', function(*args, **kwargs))
        except Exception as error:
            found[0] = (error, error.__traceback__ if PY3 else sys.exc_info()[2])
        try:
            found[1] = ('returned', operator.eq(u'medida', u'medida'))
        except Exception as error:
            found[1] = (error, error.__traceback__ if PY3 else sys.exc_info()[2])
    old = sys.getrecursionlimit()
    sys.setrecursionlimit(200)
    try:
        probe(0)
        descend(deepest[0] - levels_up)
    finally:
        sys.setrecursionlimit(old)
    return [outcome if outcome[0] == 'returned' else (outcome[0], module_entries(outcome[1]))
            for outcome in found]


CALL_REFUSED = 'maximum recursion depth exceeded while calling a Python object'
IN_COMPARISON = 'maximum recursion depth exceeded in comparison'


class RecursionLimit(ModuleTestCase):
    """At the recursion limit the module's inline comparisons fail as the
    interpreter's own comparison of two exact texts does.  2.7 counts no
    level for a call of a built-in function: the module's comparisons fail
    in the deepest frame, as the interpreter's there.  3.8 to 3.11 count the
    call (3.8 where arguments are unpacked), and the calls that the module
    makes, as their own calls count: the deepest frames refuse the call
    itself, those above fail the comparison or the call inside, at its line.
    From 3.12 on calls and comparisons have a limit of their own, far below
    (3.12 and 3.13 count their levels; 3.14 meets the end of the machine
    stack: StackEnd below)."""

    def assertAsTheInterpreter(self, function, make, line, entry, calls_at=None):
        """`line`: where the comparison stands; `calls_at`: the line of a
        call that the function makes before it (3.x counts it)."""
        args, kwargs = make()
        normal = ('returned', function(*args, **kwargs))
        for levels_up in 0, 1, 2:
            args, kwargs = make()
            outcome, comparison = at_recursion_limit(levels_up, function, *args, **kwargs)
            case = (levels_up, args, kwargs)
            if not PY3:
                if comparison[0] == 'returned':
                    self.assertEqual(outcome, normal, case)
                else:
                    self.assertIs(type(outcome[0]), RuntimeError, case)
                    self.assertEqual((str(outcome[0]), outcome[1]),
                                     (str(comparison[0]), [(line, entry)]), case)
            elif outcome[0] == 'returned' or levels_up == 2:
                self.assertEqual(outcome, normal, case)
            else:
                self.assertIs(type(outcome[0]), RECURSION_ERROR, case)
                self.assertIn((str(outcome[0]), outcome[1]),
                              [(CALL_REFUSED, []), (IN_COMPARISON, [(line, entry)]),
                               (CALL_REFUSED, [(calls_at or line, entry)])], case)

    def test_comparisons_at_the_limit(self):
        row = [u'medida', u'conjunto', u'Envolvente', 1, 2, 3]
        installations = [u'x', u'conjunto', u'Instalaciones', 1, 2, 3]
        for make, line in [
                (lambda: ([row], u'medida', u'conjunto'), LINE['firstRule']),
                (lambda: ([row], b'medida', u'conjunto'), LINE['firstRule']),
                (lambda: ([tuple(row)], u'otra', u'conjunto'), LINE['firstRule']),
                (lambda: (iter([row]), u'otra', u'conjunto'), LINE['firstRule']),
                (lambda: ([installations], NUEVA_DEFINICION, u'conjunto'), LINE['secondRule'])]:
            self.assertAsTheInterpreter(lookup, lambda: (make(), {}), line, LOOKUP_ENTRY)

    def test_no_comparison_no_failure(self):
        # An installations row searched with another measure name is settled
        # by the module's own text test, which is no rich comparison.
        rows = [[u'x', u'conjunto', u'Instalaciones', 1, 2, 3]]
        for levels_up in 0, 1:
            outcome, _ = at_recursion_limit(levels_up, lookup, rows, u'otra', u'c')
            if PY3 and outcome[0] != 'returned':
                self.assertEqual((type(outcome[0]), str(outcome[0]), outcome[1]),
                                 (RECURSION_ERROR, CALL_REFUSED, []))
            else:
                self.assertEqual(outcome, ('returned', (None, None, None)))

    def test_check_at_the_limit(self):
        membership = LINE['membership']
        for kwargs, line in [({'a': 1}, membership), ({'a': None, 'b': 'x'}, membership),
                             ({'a': 0.0}, membership),
                             # False itself is found by identity, without a
                             # comparison; the loop's comparison is one.
                             ({'a': False}, LINE['compare'])]:
            # kwargs.values() is a call of a method on 3.x
            self.assertAsTheInterpreter(check, lambda: ((), dict(kwargs)), line, CHECK_ENTRY,
                                        membership)


# 3.14 counts no levels of C calls: a call or a comparison fails where the
# machine stack comes near its end.
STACK_MEASURED = sys.version_info >= (3, 14)


def at_stack_end(call):
    """Descends through calls of a built-in function, each level of which
    takes the machine stack, in a thread of a small stack, calling `call` at
    every level until it raises RecursionError or the descent itself meets
    the stack's end.  Gives (level, error) of each: 'call' and 'descent'."""
    found = {}

    def level(depth):
        if 'call' not in found:
            try:
                call()
            except RecursionError as error:
                found['call'] = (depth, error)
        try:
            list(map(level, [depth + 1]))
        except RecursionError as error:
            found.setdefault('descent', (depth + 1, error))
    old_limit, old_size = sys.getrecursionlimit(), threading.stack_size(512 * 1024)
    sys.setrecursionlimit(10 ** 6)
    try:
        thread = threading.Thread(target=level, args=(0,))
        thread.start()
        thread.join()
    finally:
        sys.setrecursionlimit(old_limit)
        threading.stack_size(old_size)
    return found


@unittest.skipUnless(STACK_MEASURED, 'the recursion limit above counts the levels')
class StackEnd(ModuleTestCase):
    """Near the end of the machine stack the module's inline comparisons
    fail as the interpreter's comparisons do there: by the interpreter's own
    test, with its message, at the line of the comparison.  Where the end
    falls between the call's own test and the comparison's depends on the
    frames on the way: each call is made in several ways, each of which
    takes its own stack before the module runs; in some the interpreter
    refuses the call itself (no entry of the module's)."""

    WAYS = [lambda f: f(), lambda f: functools.partial(f)(),
            lambda f: sorted([0], key=lambda _: f()), lambda f: min([0], key=lambda _: f()),
            lambda f: list(map(lambda _: f(), [0])), lambda f: list(filter(lambda _: f(), [0]))]

    def test_comparisons_at_the_stack_end(self):
        row = [u'medida', u'conjunto', u'Envolvente', 1, 2, 3]
        for call, line, entry, where in [
                (lambda: lookup([row], u'medida', u'conjunto'), 'firstRule', LOOKUP_ENTRY,
                 ' in comparison'),
                # rows that surely miss, for the pass over them
                (lambda: lookup([tuple(row)] * 3, u'otra', u'conjunto'), 'firstRule',
                 LOOKUP_ENTRY, ' in comparison'),
                # kwargs.values() is a call of a method, which fails first;
                # so close to the check's own call that no way may meet it
                (lambda: check(a=1, b=u'x'), 'membership', CHECK_ENTRY,
                 ' while calling a Python object')]:
            failed_inside = 0
            for way in self.WAYS:
                found = at_stack_end(lambda: way(call))
                self.assertIn('descent', found, line)
                (end, descent) = found['descent']
                if 'call' not in found:
                    continue
                depth, error = found['call']
                # "Stack overflow (used N kB)", and where
                overflow = re.sub(r'\d+', 'N', re.match(r'.*\(.*?\)', str(descent)).group(0))
                shown = re.sub(r'\d+', 'N', str(error))
                entries = module_entries(error.__traceback__)
                self.assertTrue(end - 8 <= depth <= end, (depth, end, line))
                if entries:
                    self.assertEqual((shown, entries), (overflow + where, [(LINE[line], entry)]))
                    failed_inside += 1
                else:
                    self.assertTrue(shown.startswith(overflow), (shown, line))
            self.assertTrue(failed_inside or entry == CHECK_ENTRY, line)


class BytesAgainstUnicode(unittest.TestCase):
    """Names compared with items of the other text type as the interpreter
    compares them: 2.7 decodes the byte string with the default encoding,
    with its warning when that fails; 3.x finds them unequal (and warns only
    under -b, below)."""

    PAIRS = [
        (u'medida', b'medida'), (b'medida', u'medida'), (u'medida', b'medidb'),
        (u'medida', b'medid'), (u'caf\xe9', b'caf\xc3\xa9'), (b'caf\xc3\xa9', u'caf\xe9'),
        (u'medida', b'medid\xe1'), (b'medid\xe1', u'x'), (u'', b''), (b'', u''),
        (u'\u20ac', b'\x80'), (b'm' * 40, u'm' * 40), (u'm' * 39 + u'\xe9', b'm' * 40),
    ]

    def assertComparesAsTheInterpreter(self, name, item):
        rows = [[item, u'c', u'Envolvente', 1, 2, 3]]
        with warnings.catch_warnings(record=True) as expected_warnings:
            warnings.simplefilter('always')
            expected = (1.0, 2.0, 3.0) if (name == item) else (None, None, None)
        with warnings.catch_warnings(record=True) as got_warnings:
            warnings.simplefilter('always')
            got = lookup(rows, name, u'c')
        self.assertEqual(got, expected, (name, item))
        self.assertEqual([str(w.message) for w in got_warnings],
                         [str(w.message) for w in expected_warnings], (name, item))

    def test_equality_and_warnings_as_the_interpreter(self):
        for name, item in self.PAIRS:
            self.assertComparesAsTheInterpreter(name, item)

    def test_a_byte_above_127_anywhere(self):
        # Byte strings are checked for ASCII a word of eight bytes at a time,
        # then byte by byte: one byte above 127 at each place of a word, in
        # the first words and in the bytes after the last whole word.  The
        # unicode text of the same code units would be equal, were the byte
        # taken for ASCII.
        for size in [1, 7, 8, 9, 13, 16, 24, 29]:
            for position in range(size):
                item = b'm' * position + b'\xe9' + b'm' * (size - position - 1)
                text = item.decode('latin-1')
                self.assertComparesAsTheInterpreter(text, item)
                self.assertComparesAsTheInterpreter(item, text)
                rows = [[u'A', u'B', item, 1, 2, 3]]
                if PY3:
                    # as a row kind it differs from the installations kind
                    self.assertEqual(lookup(rows, u'A', u'B'),
                                     LISTING_FUNCTIONS['getDatosEconomicosMedidas'](
                                         rows, u'A', u'B'))
                    continue
                # as a row kind, the byte string cannot be decoded at all
                error, entries = raised_by(lookup, rows, u'A', u'B')
                self.assertIs(type(error), UnicodeDecodeError, (item, error))
                self.assertEqual(entries, [(LINE['firstRule'], LOOKUP_ENTRY)])

    def test_warning_turned_into_an_error(self):
        rows = [[b'medid\xe1', u'c', u'Envolvente', 1, 2, 3]]
        with warnings.catch_warnings():
            warnings.simplefilter('error')
            if PY3:
                # no warning without -b
                self.assertIs(lookup(rows, u'medida', u'c'), lookup())
                return
            error, entries = raised_by(lookup, rows, u'medida', u'c')
        self.assertIs(type(error), UnicodeWarning)
        self.assertEqual(entries, [(LINE['firstRule'], LOOKUP_ENTRY)])


BYTES_WARNING_CHILD = '''
import sys, traceback, warnings
import calculosVarios
from support import LISTING, module_entries, run_listing

listing = run_listing()
INSTALLATIONS = u'Instalaciones'
NUEVA = u'Nueva definici\\xf3n de las instalaciones'


def outcome(function, args, kwargs, lines):
    with warnings.catch_warnings(record=True) as caught:
        if sys.flags.bytes_warning < 2:
            warnings.simplefilter('always')
        try:
            answer = ('returned', repr(function(*args, **kwargs)))
        except Exception as error:
            answer = ('raised', type(error).__name__, str(error), lines(error.__traceback__))
    return answer + ([(w.category.__name__, str(w.message)) for w in caught],)


def module_lines(tb):
    return [line for line, _ in module_entries(tb)]


def listing_lines(tb):
    return [line for path, line, _, _ in traceback.extract_tb(tb) if path == LISTING]


def row(*items):
    return list(items) + [1, 2, 3]


class Bytes(bytes):
    pass

cases = [
    ('lookup', [row(u'A', u'B', u'X')], b'A', u'B'),
    ('lookup', [row(b'A', u'B', u'X')], u'A', u'B'),
    ('lookup', [row(u'A', b'B', u'X')], u'A', u'B'),
    ('lookup', [row(u'A', u'B', b'Instalaciones')], u'A', u'B'),
    ('lookup', [tuple(row(u'Z', u'B', b'Instalaciones'))], NUEVA, u'B'),
    ('lookup', [row(u'Z', u'B', INSTALLATIONS)], NUEVA.encode('utf-8'), u'B'),
    ('lookup', 'an iterator', NUEVA, b'B'),
    ('lookup', [row(b'A', b'B', b'X')], b'A', b'B'),
    ('lookup', [row(b'Z', u'B', u'X')] * 3 + [row(u'A', u'B', u'X')], u'A', u'B'),
    ('lookup', [row(bytearray(b'A'), u'B', u'X')], u'A', u'B'),
    ('lookup', [row(b'A', u'B', u'X'), row(7, u'B', u'X')], 7, u'B'),
    ('lookup', [row(7, u'B', u'X')] * 2, b'A', u'B'),
    ('lookup', [row(u'A', u'B', 0)], u'A', u'B'),
    ('check', dict(a=b'x', b=True)),
    ('check', dict(a=True, b=b'')),
    ('check', dict(a=u'x', b=None)),
    ('check', dict(a=bytearray(b'x'), b=0)),
    ('check', dict(a=Bytes(b'x'))),
]


def arguments(case):
    if case[1] == 'an iterator':
        return (iter([row(u'Z', u'B', INSTALLATIONS)]),) + case[2:]
    return case[1:]

for case in cases:
    if case[0] == 'lookup':
        module = outcome(calculosVarios.getDatosEconomicosMedidas, arguments(case), {},
                         module_lines)
        plain = outcome(listing['getDatosEconomicosMedidas'], arguments(case), {},
                        listing_lines)
    else:
        module = outcome(calculosVarios.comprobacionArgumentosBoolean, (), case[1], module_lines)
        plain = outcome(listing['comprobacionArgumentosBoolean'], (), case[1], listing_lines)
    print(repr((case[0], module, plain)))
print('done')
'''


@unittest.skipUnless(PY3, '2.7 decodes a byte string against a text, whatever -b says')
class BytesWarnings(unittest.TestCase):
    """Under -b a byte string compared with a text (or a number) warns, under
    -bb the warning is an error: the module's comparisons warn and fail as
    many times and where the plain Python's do."""

    def assertAsPlainPython(self, kind, warns):
        for option in '-b', '-bb':
            rc, out, err = run_plain_child(BYTES_WARNING_CHILD, [option])
            self.assertEqual(rc, 0, err)
            lines = out.splitlines()
            self.assertEqual(lines[-1:], ['done'], out + err)
            for line in lines[:-1]:
                function, module, plain = ast.literal_eval(line)
                if function == kind:
                    self.assertEqual(module, plain, option)
            self.assertIn(warns if option == '-b' else "'raised', 'BytesWarning', '%s'" % warns,
                          out)

    def test_lookup(self):
        self.assertAsPlainPython('lookup', 'Comparison between bytes and string')

    def test_check(self):
        self.assertAsPlainPython('check', 'Comparison between bytes and int')


class StaleAnswers(unittest.TestCase):
    """Caller code that frees an object lets another take its address: no
    answer about the first may serve the second."""

    def test_row_kind_freed_and_replaced(self):
        kind = u'Envolvente'[:]
        rows = [[u'a', u'c', u''.join([u'Envol', u'vente']), 1, 2, 3],
                [None, u'c', u'Envolvente', 4, 5, 6],
                [u'x', u'c', None, 7, 8, 9]]

        class Replacer(object):
            def __eq__(self, other):
                # Free the first row's kind and make an installations kind,
                # which the allocator tends to put at the same address.
                rows[0][2] = None
                rows[2][2] = u''.join([u'Instala', u'ciones'])
                return False
        rows[1][0] = Replacer()
        del kind
        self.assertEqual(lookup(rows, u'zzz', u'c'), (None, None, None))
        rows[0][2] = u''.join([u'Envol', u'vente'])
        rows[2][2] = None
        rows[1][0] = Replacer()
        self.assertEqual(lookup(rows, NUEVA_DEFINICION, u'c'), (7.0, 8.0, 9.0))


# The conversions of a row's values on every path: test_lookup.Numbers.


# comprobacionArgumentosBoolean as the module's plain Python: called with
# keywords, the interpreter makes its kwargs as the module's copy is made, one
# key after another in the order of the call's dictionary.
python_check = LISTING_FUNCTIONS['comprobacionArgumentosBoolean']
COMPARED = []


def logged(base):
    """A keyword name of type `base` with one hash for all: each comparison
    of two of them, in a dictionary's lookup, is noted in COMPARED."""
    class Logged(base):
        def __hash__(self):
            return 1

        def __eq__(self, other):
            COMPARED.append((base(self), base(other)))
            return base.__eq__(self, other)
    return Logged


class Holders(object):
    """Unequal to everything; notes how many dictionaries hold it at each
    comparison."""

    def __eq__(self, other):
        COMPARED.append(len([d for d in gc.get_referrers(self) if type(d) is dict]))
        return False


class KeywordCopies(unittest.TestCase):
    """The check works on a copy of the keywords that the interpreter hands
    over, also of a dictionary that only the call holds (explicit keywords
    beside **): the comparisons of keys, the warnings and what the values
    see are those of Python's own function."""

    @staticmethod
    def outcome(function, make):
        """The answer of function(x=explicit, **keywords) for the fresh
        (explicit, keywords) that make() gives, with the comparisons and the
        warning messages that the call made."""
        del COMPARED[:]
        explicit, keywords = make()
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter('always')
            answer = function(x=explicit, **keywords)
        return answer, COMPARED[:], [str(w.message) for w in caught]

    def assertAsPython(self, make):
        # From 3.12 on the interpreter lets go of the dictionary that it
        # merges for a call before a function of plain Python runs, not
        # before a built-in one: plain Python called through a built-in
        # callable meets the call as the module does.
        plain = functools.partial(python_check) if sys.version_info >= (3, 12) else python_check
        expected = self.outcome(plain, make)
        self.assertTrue(expected[1] or expected[2], expected)
        self.assertEqual(self.outcome(check, make), expected)

    def test_keys_whose_comparisons_show(self):
        Name, Text = logged(str), logged(text_type)
        for make in [
                lambda: (3, {Name('a'): 1, Name('b'): 2}),
                lambda: (3, {Name('a'): 0, Name('b'): 2, Name('c'): True}),
                lambda: (None, {Text(u'a'): 1, Text(u'b'): 2}),
                lambda: (True, {Text(u'a'): None, Name('b'): 2, u'c': [], 'd': 'x'})]:
            self.assertAsPython(make)

    def test_values_whose_comparisons_run_caller_code(self):
        for make in [
                lambda: (Holders(), {'b': True}),
                lambda: (True, {'b': Holders(), 'c': 1}),
                lambda: (True, {u'b': Holders(), u'c': 1}),
                lambda: (True, {'b': Holders(), u'c': 1})]:
            self.assertAsPython(make)

    @unittest.skipIf(PY3, 'one text type: a byte string is no keyword')
    def test_colliding_str_and_unicode_keys_warn_as_python(self):
        # A str and a unicode key of the same code units hash alike; the copy
        # compares them, and warns when the str cannot be decoded.
        for text in [u'caf\xe9', u'\xf1', u'medida\xff']:
            for size in range(2, 6):
                keys = [text.encode('latin-1'), text] + ['k%d' % i for i in range(size - 2)]

                def make():
                    d = {}
                    with warnings.catch_warnings(record=True):
                        warnings.simplefilter('always')
                        for i, key in enumerate(keys):
                            d[key] = i + 2
                    return None, d
                self.assertAsPython(make)

    def test_order_of_explicit_keywords(self):
        seen = []

        class Probe(object):
            def __init__(self, name):
                self.name = name

            def __eq__(self, other):
                seen.append((self.name, other))
                return False
        d = dict(a=Probe('a'), b=Probe('b'), c=Probe('c'), d=Probe('d'), e=Probe('e'))
        expected_order = [value.name for value in d.values()]
        check(a=d['a'], b=d['b'], c=d['c'], d=d['d'], e=d['e'])
        self.assertEqual([name for name, other in seen if other is False], expected_order)


class ParameterNamesByIdentity(unittest.TestCase):
    """The direct lookups of the parameter names take the interpreter's own
    keywords by identity; a key that the dictionary would compare with a name
    is left to the dictionary, which compares it as Python does."""

    ROWS = [[u'a', u'b', u'k', 1, 2, 3]]

    def test_names_spelled_at_run_time(self):
        medida, conjunto = ''.join(['nombre', 'Medida']), ''.join(['nombre', 'Conjunto'])
        self.assertIsNot(medida, 'nombreMedida')
        self.assertEqual(lookup(self.ROWS, **{medida: u'a', conjunto: u'b'}), (1.0, 2.0, 3.0))

    def test_a_key_of_the_same_hash_is_compared(self):
        class Colliding(str):
            def __hash__(self):
                return hash('nombreMedida')

            def __eq__(self, other):
                COMPARED.append(str(self))
                return str.__eq__(self, other)
        for key, expected in [(Colliding('nombreMedida'), (1.0, 2.0, 3.0)),
                              (Colliding('otro'), None)]:
            keywords = {key: u'a', 'nombreConjunto': u'b'}
            del COMPARED[:]
            try:
                got = lookup(self.ROWS, **keywords)
            except TypeError:
                got = None
            module_compared = list(COMPARED)
            del COMPARED[:]
            if not PY3:
                keywords.get('nombreMedida')
            self.assertEqual(got, expected, key)
            # 2.7: the dictionary's own lookup compares the key once; the
            # scan of a key left over compares none (it checks the bytes).
            # 3.x hands the keywords over as names beside their values, with
            # no dictionary to look them up in: the key's text decides.
            self.assertEqual(module_compared, COMPARED, key)

    def test_a_dictionary_of_a_subclass(self):
        class Keywords(dict):
            def __getitem__(self, key):
                raise AssertionError('the binding reads the table, as PyDict_GetItem does')
        self.assertEqual(lookup(self.ROWS, **Keywords(nombreMedida=u'a', nombreConjunto=u'b')),
                         (1.0, 2.0, 3.0))


class FilledDefaultList(unittest.TestCase):
    """A call without arguments answers at once only while the default list
    is empty: caller code that finds the list and fills it gets its rows
    walked."""

    def test_rows_put_into_the_default_list(self):
        row = [u'', u'', u'Envolvente', 1, 2, 3]
        found = None
        # The module's own empty lists: no Python object refers to them but
        # this list of candidates and this frame.
        candidates = [o for o in gc.get_objects() if type(o) is list and not o]
        for candidate in candidates:
            if [r for r in gc.get_referrers(candidate)
                    if r is not candidates and type(r) is not type(sys._getframe())]:
                continue
            candidate.append(row)
            try:
                if lookup() == (1.0, 2.0, 3.0):
                    found = candidate
                    break
            finally:
                del candidate[:]
        self.assertIsNotNone(found, 'the default list was not found')
        found.append(row)
        try:
            self.assertEqual(lookup(), (1.0, 2.0, 3.0))
            self.assertEqual(lookup(nombreMedida=u'x'), (None, None, None))
        finally:
            del found[:]
        self.assertIs(lookup(), lookup(nombreMedida=u'x'))


class PlainKeywordsInOneReading(unittest.TestCase):
    """Keywords of one key type with values of the plain types are answered
    from one reading of the caller's dictionary; every other set goes the
    general way.  Both answer as the plain Python of the function does."""

    def test_answers_as_python(self):
        nan = float('nan')
        for keywords in [{}, {'a': None}, {u'a': 0}, {u'a': 1.0, u'b': None}, {'a': -0.0},
                         {'a': nan, 'b': 1}, {'a': 2, 'b': -1, 'c': 'x', 'd': u'y'},
                         {'a': True, 'b': False}, {'a': LONG(1)}, {'a': LONG(0), 'b': True},
                         {'a': 1, u'b': 0},
                         dict(('k%d' % i, i % 2 + 2) for i in range(12)),
                         dict([('k%d' % i, 2) for i in range(7)], k7=0),
                         dict([('k%d' % i, 2) for i in range(9)], k9=1)]:
            self.assertIs(check(**keywords), python_check(**keywords), keywords)

    def test_subclass_values_compare_as_they_say(self):
        class Zero(int):
            def __eq__(self, other):
                COMPARED.append(other)
                return int(self) == other
        del COMPARED[:]
        self.assertIs(check(a=Zero(0)), False)
        module_compared = list(COMPARED)
        del COMPARED[:]
        python_check(a=Zero(0))
        self.assertEqual(module_compared, COMPARED)


if __name__ == '__main__':
    unittest.main()
