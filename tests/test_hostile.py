"""Callers that turn the interpreter's own machinery against the module: a
garbage collection started by one of the module's allocations, a default
codec written in Python, a keyword dictionary that its caller keeps, an
exception left unnormalised by C code, a default codec without the
backslash escapes.  What may crash, or changes the default encoding, runs in
a child interpreter."""

import ast
import ctypes
import functools
import gc
import operator
import unittest

import calculosVarios
from support import (FREE_THREADED, LINE, LOOKUP_ENTRY, PY3, ModuleTestCase, formatted_cut,
                     raised_by, run_child, run_plain_child)

lookup = calculosVarios.getDatosEconomicosMedidas
check = calculosVarios.comprobacionArgumentosBoolean


def assertChildPrints(test, code, expected):
    """`code` runs to its end in a child and prints the lines `expected`."""
    rc, out, err = run_child(code)
    test.assertEqual((rc, out.splitlines()), (0, expected), err)


COLLECTION_CHILD = '''
import gc, marshal, weakref
import calculosVarios

kept, refs, taken = [], [], []


class Node(object):
    pass


def fresh(value):
    """`value` as a new object that only the row holds."""
    return marshal.loads(marshal.dumps(value))


def edits(row, fired):
    """A weakref callback that empties the values of `row`, read by then,
    and hands their memory to other floats."""
    def callback(ref):
        fired.append(True)
        row[3] = row[4] = row[5] = None
        taken.extend(float(i) - 1000.0 for i in range(20))
    return callback


class Trigger(object):
    """Unequal to everything.  Compared, on the row before the matching one,
    it leaves behind a cycle with a weakref callback and sets the collector
    to run at the next allocation of a tracked object; it takes every spare
    3-tuple the interpreter keeps, so that this allocation is the result
    triple's."""

    def __init__(self, callback):
        self.callback = callback

    def __eq__(self, other):
        gc.disable()
        kept.extend([(i, i, i) for i in range(3000)])
        node = Node()
        node.me = node
        refs.append(weakref.ref(node, self.callback))
        del node
        gc.set_threshold(1)
        gc.enable()
        return False


values, shape = %r
for round_ in range(3):
    fired = []
    match = [u'A', u'B', u'X'] + [fresh(v) for v in values]
    expected = tuple(float(v) for v in values)
    first = [Trigger(edits(match, fired)), u'B', u'X', 7, 8, 9]
    rows = [first, match]
    table = {'list': rows, 'tuple': tuple(rows), 'generator': (r for r in rows)}[shape]
    result = calculosVarios.getDatosEconomicosMedidas(table, u'A', u'B')
    gc.set_threshold(700, 10, 10)
    print('%%s %%s %%s' %% (bool(fired), result == expected,
                          list(map(type, result)) == [float] * 3))
'''


class CollectionDuringTheResult(unittest.TestCase):
    """The result triple holds the row's values as they were read, also when
    the collection that its allocation starts runs caller code that drops
    them from the row."""

    def test_table(self):
        # The free-threaded build's collector does not run at the threshold
        # that the child sets, during the call or after it: there the
        # callback never comes, and the results are checked alone.
        fired = not FREE_THREADED
        for values in [(1.25, 0.25, 0.5), (1234567, u'2.5', 4.75), (2.5, 10 ** 20, u'3')]:
            for shape in ['list', 'tuple', 'generator']:
                assertChildPrints(self, COLLECTION_CHILD % ((values, shape),),
                                  ['%s True True' % fired] * 3)


FIRST_ROW_COLLECTION_CHILD = '''
import gc, marshal, weakref
import calculosVarios

events, refs, taken = [], [], []


class Node(object):
    pass


class Noting(object):
    """Notes its own release."""

    def __del__(self):
        events.append('row released')


def fresh(value):
    return marshal.loads(marshal.dumps(value))


values, shape = %r
for round_ in range(3):
    del events[:]
    match = [u'A', u'B', u'X'] + [fresh(v) for v in values] + [Noting()]
    expected = tuple(float(v) for v in values)
    rows, held = [match], [match]
    table = {'list': rows, 'tuple': tuple(rows)}[shape]

    def callback(ref):
        # Empties the values of the row, drops the list's reference to it,
        # and hands the values' memory to other floats.
        events.append('collected')
        row = held.pop()
        row[3] = row[4] = row[5] = None
        del rows[:], row
        taken.extend(float(i) - 1000.0 for i in range(20))
        events.append('callback done')

    node = Node()
    node.me = node
    refs.append(weakref.ref(node, callback))
    del node, match
    arm('collectAtResult')
    result = calculosVarios.getDatosEconomicosMedidas(table, u'A', u'B')
    arm('')
    del table, refs[:]
    print('%%r %%s %%s' %% (events, result == expected, list(map(type, result)) == [float] * 3))
'''


class CollectionDuringTheFirstRowsResult(unittest.TestCase):
    """A first row that matches with plain numbers: the collection that the
    triple's allocation starts runs caller code that empties the row and
    drops the list's reference to it.  The triple holds the values as they
    were read, and the row lives on until the call ends, as the loop variable
    keeps it."""

    def test_table(self):
        events = ['collected', 'callback done', 'row released']
        for values in [(1.25, 0.25, 0.5), (1234567, u'25', 4.75), (2.5, 7, u'3.5')]:
            for shape in ['list', 'tuple']:
                assertChildPrints(self, FIRST_ROW_COLLECTION_CHILD % ((values, shape),),
                                  ['%r True True' % (events,)] * 3)


PYTHON_CODEC_CHILD = '''
import codecs, sys
import calculosVarios

caller = {}
taken = []


def decode(data, errors='strict'):
    """ASCII, which first empties the caller's keyword dictionary and hands
    the memory of its key and value to other objects."""
    if caller:
        caller.clear()
        taken.extend(tuple(range(k)) for k in range(12) for i in range(20))
    return codecs.ascii_decode(data, errors)


def search(name):
    if name == 'emptying':
        return codecs.CodecInfo(lambda text, errors='strict': codecs.ascii_encode(text, errors),
                                decode, name=name)

codecs.register(search)
reload(sys)
sys.setdefaultencoding('emptying')


class OddHash(unicode):
    """Not found by the parameter's hash: only the scan compares it."""

    def __hash__(self):
        return 7


row = [u'A', u'Bloque', u'X', 1, 2, 3]
for positional, key in %r:
    caller[OddHash(key)] = u''.join([u'Blo', u'que'])
    try:
        print(repr(calculosVarios.getDatosEconomicosMedidas(*[[row]] + positional, **caller)))
    except Exception as error:
        print('%%s: %%s' %% (type(error).__name__, error))
'''

NO_DEFAULT_ENCODING = '3.x compares and shows texts without a default encoding'


@unittest.skipIf(PY3, NO_DEFAULT_ENCODING)
class CodecEmptiesTheKeywords(unittest.TestCase):
    """The default codec, written in Python, runs while the binding compares
    a keyword with a parameter name, and empties the caller's ** dictionary:
    the key and the value read from it stay alive until the binding is done
    with them."""

    def test_table(self):
        cases = [([u'A'], u'nombreConjunto', '(1.0, 2.0, 3.0)'),
                 # the keyword of a name bound by position
                 ([u'A', u'Bloque'], u'nombreMedida',
                  "TypeError: getDatosEconomicosMedidas() got multiple values for keyword "
                  "argument 'nombreMedida'"),
                 ([u'A'], u'datosEconomicosMMCex',
                  "TypeError: getDatosEconomicosMedidas() got multiple values for keyword "
                  "argument 'datosEconomicosMMCex'")]
        assertChildPrints(self, PYTHON_CODEC_CHILD % [(p, key) for p, key, _ in cases],
                          [line for _, _, line in cases])


class Growing(object):
    """Unequal to everything; each comparison adds a key to the keyword
    dictionary that `holder` keeps, found afresh so that the holder's
    reference stays the only one."""

    holder = None

    def __eq__(self, other):
        for referent in gc.get_referents(Growing.holder):
            if type(referent) is dict:
                referent['added%d' % len(referent)] = None
        return False


class KeptKeywords(ModuleTestCase):
    """Callers that keep the keyword dictionary they hand over: the check
    answers from a copy, as Python does, whatever they do to theirs."""

    def test_table(self):
        for make, call in [
                (lambda: operator.methodcaller('comprobacionArgumentosBoolean', a=True,
                                               b=Growing()),
                 lambda holder: holder(calculosVarios)),
                (lambda: functools.partial(check, a=True, b=Growing()), lambda holder: holder())]:
            Growing.holder = holder = make()
            try:
                answer = call(holder)
            except RuntimeError as error:
                answer = error
            self.assertIs(answer, True, '%r: %r' % (holder, answer))


class Unnormalised(object):
    """Its float conversion fails as C code fails: the pending exception is
    the class `kind` with the text 'x' as its value, no instance yet."""

    set_object = ctypes.pythonapi.PyErr_SetObject
    set_object.argtypes = [ctypes.py_object, ctypes.py_object]
    set_object.restype = None

    def __init__(self, kind):
        self.kind = kind

    def __float__(self):
        self.set_object(self.kind, 'x')


class Refusing(Exception):
    """Its instance cannot be made from 'x': making it raises a new one."""

    def __init__(self, *args):
        if args == ('x',):
            raise Refusing('made instead')
        Exception.__init__(self, *args)


class RefusingOtherwise(Exception):

    def __init__(self, *args):
        raise KeyError('made instead')


class Accepting(Exception):
    pass


class Boom(Exception):
    pass


class CheckingClass(type):
    """An exception class whose subclass check raises."""

    def __subclasscheck__(cls, subclass):
        raise Boom('class check')


Unchecked = CheckingClass('Unchecked', (Exception,), {})


class UnnormalisedAs(Unnormalised):
    """Fails with the class `kind` and an instance of another class as its
    value: normalising asks whether that class is a subclass of `kind`."""

    def __float__(self):
        self.set_object(self.kind, ValueError('x'))


def as_plain_python(value):
    try:
        value = float(value)
    except:
        value = None
    return value


class UnnormalisedConversionErrors(ModuleTestCase):
    """A conversion's exception is caught as an except clause catches it:
    normalised, where making its instance may raise another one, which is the
    one caught.  Only where normalising leaves an exception pending (a class
    check that raises, on 2.7) does the except clause fail, with that
    exception; 3.x takes the class check's exception in the caught one's
    place (from 3.12 on the interpreter normalises as the error is set)."""

    def test_caught_as_plain_python_catches_it(self):
        for kind in Refusing, RefusingOtherwise, Accepting:
            self.assertIs(as_plain_python(Unnormalised(kind)), None)
            for position in 3, 4, 5:
                row = [u'A', u'B', u'X', 1, 2, 3]
                row[position] = Unnormalised(kind)
                expected = [1.0, 2.0, 3.0]
                expected[position - 3] = None
                self.assertEqual(lookup([row], u'A', u'B'), tuple(expected), (kind, position))

    def test_normalising_that_leaves_an_exception_pending(self):
        for position, line in [(3, LINE['vidaUtilExcept']), (4, LINE['inversionExcept']),
                               (5, LINE['costeMantenimientoExcept'])]:
            row = [u'A', u'B', u'X', 1, 2, 3]
            row[position] = UnnormalisedAs(Unchecked)
            if PY3:
                self.assertIs(as_plain_python(UnnormalisedAs(Unchecked)), None)
                expected = [1.0, 2.0, 3.0]
                expected[position - 3] = None
                self.assertEqual(lookup([row], u'A', u'B'), tuple(expected))
                continue
            self.assertFailsWith(Boom, 'class check', [(line, LOOKUP_ENTRY)],
                                 lookup, [row], u'A', u'B')


ENCODING_CHILD = '''
import codecs, sys


def refuse(text, errors='strict'):
    raise UnicodeEncodeError('decodeonly', text, 0, len(text), 'decodes only')


def search(name):
    if name == 'decodeonly':
        return codecs.CodecInfo(refuse, codecs.ascii_decode, name=name)

codecs.register(search)
reload(sys)
sys.setdefaultencoding(%r)
import calculosVarios

for positional, key in %r:
    try:
        calculosVarios.getDatosEconomicosMedidas(*positional, **{key: 1})
    except Exception as error:
        print('%%s: %%s' %% (type(error).__name__, error))
'''

UNEXPECTED = "TypeError: getDatosEconomicosMedidas() got an unexpected keyword argument '%s'"
MULTIPLE = "TypeError: getDatosEconomicosMedidas() got multiple values for keyword argument '%s'"


@unittest.skipIf(PY3, NO_DEFAULT_ENCODING)
class KeywordTextWithoutEscapes(unittest.TestCase):
    """Under a default encoding whose codec knows no backslash escapes, a
    keyword in a call error is named by its encoding, and by ASCII escapes
    only where the encoding fails; so under one that cannot encode at all."""

    def assertKeywordTexts(self, encoding, cases):
        assertChildPrints(self, ENCODING_CHILD % (encoding, [(p, key) for p, key, _ in cases]),
                          [line for _, _, line in cases])

    def test_idna(self):
        self.assertKeywordTexts('idna', [
            ((), u'bogus', UNEXPECTED % 'bogus'),
            ((), u'b\xf6gus', UNEXPECTED % 'xn--bgus-5qa'),
            # labels of more than 63 characters cannot be encoded
            ((), u'x' * 64, UNEXPECTED % ('x' * 64)),
            ((), u'\xf6' * 64, UNEXPECTED % ('\\xf6' * 50)),
            (([],), u'datosEconomicosMMCex', MULTIPLE % 'datosEconomicosMMCex')])

    def test_a_codec_that_decodes_only(self):
        # The keys still compare with the parameter names, which decode.
        self.assertKeywordTexts('decodeonly', [
            ((), u'bogus', UNEXPECTED % 'bogus'),
            ((), u'b\xf6gus', UNEXPECTED % 'b\\xf6gus'),
            (([],), u'datosEconomicosMMCex', MULTIPLE % 'datosEconomicosMMCex'),
            (([], u'A'), u'nombreMedida', MULTIPLE % 'nombreMedida'),
            (([],), 'datosEconomicosMMCex', MULTIPLE % 'datosEconomicosMMCex')])


@unittest.skipUnless(PY3, '2.7 shows a key in its default encoding (above)')
class KeywordTextOnPython3(unittest.TestCase):
    """3.x names a keyword in a call error by its UTF-8, cut at 200 bytes (a
    character cut in two shown as the interpreter's own messages show it) or
    at a NUL; a key that UTF-8 cannot hold, by ASCII with backslash escapes."""

    def test_table(self):
        for key, shown in [
                (u'bogus', u'bogus'), (u'b\xf6gus', u'b\xf6gus'), (u'\U0001f600', u'\U0001f600'),
                (u'x' * 250, u'x' * 200), (u'\xf6' * 150, u'\xf6' * 100),
                (u'x' + u'\xf6' * 150, formatted_cut(b'x' + b'\xc3\xb6' * 100)),
                (u'ab\x00cd', u'ab'), (u'\x00', u''),
                (u'b\udcffgus', u'b\\udcffgus'), (u'\udcff' * 70, u'\\udcff' * 33 + u'\\u')]:
            error, entries = raised_by(lookup, **{key: 1})
            self.assertEqual((type(error), str(error), entries),
                             (TypeError, UNEXPECTED[len('TypeError: '):] % shown,
                              [(LINE['lookupDefinition'], LOOKUP_ENTRY)]), repr(key))


KEYWORDS_CHILD = '''
import gc, marshal, sys, traceback
import calculosVarios
from support import LISTING, module_entries, run_listing

listing = run_listing()
module = {'lookup': calculosVarios.getDatosEconomicosMedidas,
          'check': calculosVarios.comprobacionArgumentosBoolean}
plain = {'lookup': listing['getDatosEconomicosMedidas'],
         'check': listing['comprobacionArgumentosBoolean']}
caller, taken, armed = {}, [], [False]


def fresh(value):
    """`value` as a new object that only its holder holds."""
    return marshal.loads(marshal.dumps(value))


def churn():
    """Empties the caller's keywords and hands their memory to other objects."""
    caller.clear()
    taken.extend(fresh(float(i) + 0.5) for i in range(300))
    taken.extend(fresh(u'Z%d' % i) for i in range(300))


class Emptying(object):
    """Unequal to everything; compared, it empties the caller's keywords."""

    def __eq__(self, other):
        if armed[0]:
            armed[0] = False
            churn()
        return False

    __ne__ = __eq__


class HashEmptying(str):
    """A keyword whose hashing, once armed, empties the caller's keywords."""

    def __hash__(self):
        if armed[0]:
            armed[0] = False
            churn()
        return str.__hash__(self)


class Colliding(str):
    """Keywords of one hash, whose comparison, once armed, empties the
    caller's keywords."""

    def __hash__(self):
        return 11

    def __eq__(self, other):
        if armed[0]:
            armed[0] = False
            churn()
        return str.__eq__(self, other)


class OwnCopyGrowing(str):
    """Keywords of one hash whose comparison adds a key to every other
    dictionary that holds the one compared with (the function's own)."""

    def __hash__(self):
        return 13

    def __eq__(self, other):
        if armed[0]:
            for holder in gc.get_referrers(other):
                if type(holder) is dict and holder is not caller and len(holder) < 8:
                    armed[0] = False
                    holder['added'] = 0
        return str.__eq__(self, other)


class KeySwapping(object):
    """Unequal to everything; at its third comparison once armed (the loop's,
    after the two searches), it replaces its own key 'a' in every dictionary
    but the caller's that holds it: the same size, another key ahead."""

    def __init__(self):
        self.compared = 0

    def __eq__(self, other):
        self.compared += armed[0]
        if self.compared == 3:
            for holder in gc.get_referrers(self):
                if type(holder) is dict and holder is not caller and 'a' in holder:
                    del holder['a']
                    holder['swapped'] = 0
        return False

    __ne__ = __eq__


class Drifting(str):
    """A keyword whose hash changes once a dictionary holds it."""

    def __hash__(self):
        if getattr(self, 'stored', False):
            return 6
        self.stored = True
        return 5


class Unhashable(str):
    def __hash__(self):
        if armed[0]:
            raise ZeroDivisionError('no hash')
        return str.__hash__(self)


def setups():
    """name: (function, positional, keywords, rows to walk or None); made anew for each call."""
    rows = lambda: [[u'A', Emptying(), u'X', 1, 2, 3], [u'A', u'B', u'X', 4, 5, 6]]
    return [
        ('lookup: a row empties the keywords', 'lookup',
         lambda: ((rows(),), {'nombreMedida': fresh(u'A'), 'nombreConjunto': fresh(u'B')})),
        ('lookup: a row empties the keywords, a name by position', 'lookup',
         lambda: ((rows(), fresh(u'A')), {'nombreConjunto': fresh(u'B')})),
        ('check: hashing a key empties the keywords', 'check',
         lambda: ((), dict([(HashEmptying('a'), fresh(2.5)), ('b', fresh(0.0)),
                            ('c', fresh(u'x'))]))),
        ('check: hashing a key empties the keywords, one of them True', 'check',
         lambda: ((), dict([(HashEmptying('a'), fresh(2.5)), ('b', fresh(1.0)),
                            ('c', fresh(3.5))]))),
        ('check: comparing keys empties the keywords', 'check',
         lambda: ((), dict([(Colliding('a'), fresh(2.5)), (Colliding('b'), fresh(1.0)),
                            (Colliding('c'), fresh(0.0))]))),
        ('check: comparing keys adds one to the copy', 'check',
         lambda: ((), dict([(OwnCopyGrowing('a'), True), (OwnCopyGrowing('b'), 2.5)]))),
        ('check: a value empties the keywords', 'check',
         lambda: ((), {'a': fresh(2.5), 'b': Emptying(), 'c': True})),
        ('check: a value replaces a key of the copy', 'check',
         lambda: ((), {'a': KeySwapping(), 'b': True, 'c': 2.5})),
        ('check: a key whose hash changed', 'check',
         lambda: ((), dict([('a', True), (Drifting('deriva'), 2.5)]))),
        ('check: a key whose hashing fails', 'check',
         lambda: ((), dict([('a', True), (Unhashable('b'), 2.5)]))),
    ]


def outcome(function, args, kwargs, lines):
    armed[0] = True
    try:
        answer = ('returned', repr(function(*args, **kwargs)))
    except Exception:
        error, tb = sys.exc_info()[1:]
        answer = ('raised', type(error).__name__, str(error), lines(tb))
    armed[0] = False
    return answer


def module_lines(tb):
    return [line for line, _ in module_entries(tb)]


def listing_lines(tb):
    return [line for path, line, _, _ in traceback.extract_tb(tb) if path == LISTING]

for name, function, make in setups():
    args, kwargs = make()
    caller.clear()
    caller.update(kwargs)
    del kwargs
    got = outcome(module[function], args, caller, module_lines)
    args, kwargs = make()
    caller.clear()
    caller.update(kwargs)
    del kwargs
    expected = outcome(plain[function], args, caller, listing_lines)
    print(repr((name, got, expected)))
print('done')
'''


class KeywordsThatRunCallerCode(unittest.TestCase):
    """Keywords whose hashing or comparison, a value's comparison, or a row's
    runs caller code that empties the caller's dictionary (handing its memory
    to other objects), grows the function's own copy, or changes a key's
    hash: the module answers as the plain Python of the function does, where
    2.7's check works on a copy of the caller's table (which keeps each key's
    hash and hashes nothing)."""

    # What 2.7's copy of the table answers where plain Python would hash the
    # keys afresh into a dictionary of its own.
    COPIED_TABLE = {
        'check: a key whose hash changed': ('raised', 'KeyError', repr('deriva'),
                                            [LINE['compare']]),
        'check: a key whose hashing fails': ('raised', 'ZeroDivisionError', 'no hash',
                                             [LINE['compare']]),
    }

    def test_table(self):
        rc, out, err = run_plain_child(KEYWORDS_CHILD)
        self.assertEqual(rc, 0, err)
        lines = out.splitlines()
        self.assertEqual(lines[-1:], ['done'], out + err)
        for line in lines[:-1]:
            name, got, expected = ast.literal_eval(line)
            if not PY3 and name in self.COPIED_TABLE:
                expected = self.COPIED_TABLE[name]
            self.assertEqual(got, expected, name)


if __name__ == '__main__':
    unittest.main()
