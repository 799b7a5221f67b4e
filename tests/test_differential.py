"""Randomized calls of both functions held against the plain-Python model:
the same result or the same exception, message and traceback lines, the same
calls into the caller's objects in the same order, the same warnings, the
caller's handled exception left in place and the same reference counts.

Each case is built from its own seed, once for the module and once for the
model, so that objects counting their calls start alike.  A mismatch names
its case seed; CALCULOSVARIOS_CASE_SEED=<seed> runs that case alone and
CALCULOSVARIOS_SEED=<n> draws another set of cases."""

import collections
import ctypes
import gc
import os
import random
import sys
import textwrap
import unittest
import warnings

import calculosVarios
import model
from support import NUEVA_DEFINICION, module_entries, run_child

lookup = calculosVarios.getDatosEconomicosMedidas
check = calculosVarios.comprobacionArgumentosBoolean
NO_MATCH = lookup()

CASES = 20000
BASE_SEED = int(os.environ.get('CALCULOSVARIOS_SEED', '20170612'))


class Boom(Exception):
    pass


class Marker(Exception):
    pass


class Text(unicode):
    pass


class Bytes(str):
    pass


class Real(float):
    pass


class Refusing(Exception):
    """An exception class that cannot be instantiated: its __init__ raises."""

    def __init__(self, *args):
        error = Boom('refused %s' % (args,))
        error.raised_while_taking = True
        raise error


class Hostile(object):
    """A caller's object that notes every call made into it in its case's log."""

    def __init__(self, case, kind):
        self.case, self.label = case, case.label(kind)
        case.tracked.append(self)

    def note(self, *event):
        self.case.log.append((self.label,) + event)


class Probe(Hostile):
    """An item, name or value whose comparisons answer as drawn: a value, an
    object of doubtful truth, an exception, or a change to the walked list."""

    def __init__(self, case, eq, ne):
        Hostile.__init__(self, case, 'probe')
        self.eq, self.ne = eq, ne

    def __eq__(self, other):
        self.note('==', type(other).__name__)
        return self.case.act(self.eq)

    def __ne__(self, other):
        self.note('!=', type(other).__name__)
        return self.case.act(self.ne)

    def __hash__(self):
        return 17


class Truth(Hostile):

    def __init__(self, case, answer):
        Hostile.__init__(self, case, 'truth')
        self.answer = answer

    def __nonzero__(self):
        self.note('truth')
        return self.case.act(self.answer)


class Number(Hostile):
    """A value whose float conversion answers as drawn."""

    def __init__(self, case, answer):
        Hostile.__init__(self, case, 'number')
        self.answer = answer

    def __float__(self):
        handled = sys.exc_info()[1]
        self.note('float', type(handled).__name__, handled is self.case.marker)
        if self.answer == 'refuse':
            # Leaves the exception pending as a bare class and argument.
            ctypes.pythonapi.PyErr_SetObject(ctypes.py_object(Refusing),
                                             ctypes.py_object(self.label))
        return self.case.act(self.answer)


class SeqRow(Hostile):
    """A row read through __getitem__, which may raise at some items."""

    def __init__(self, case, items, raising):
        Hostile.__init__(self, case, 'row')
        self.items, self.raising = items, raising

    def __getitem__(self, k):
        self.note('[]', k)
        if k in self.raising:
            raise self.case.boom(self.label)
        return self.items[k]


class OldRow:
    def __init__(self, items):
        self.items = items

    def __getitem__(self, k):
        return self.items[k]


class ListRow(list):
    pass


class Opaque(object):
    pass


class RowIterator(Hostile):
    """An iterator of rows that ends as drawn: StopIteration, a subclass of
    it, or an exception."""

    class Done(StopIteration):
        pass

    def __init__(self, case, rows, end):
        Hostile.__init__(self, case, 'iterator')
        self.rows, self.end, self.position = rows, end, 0

    def __iter__(self):
        return self

    def next(self):
        self.note('next')
        if self.position < len(self.rows):
            self.position += 1
            return self.rows[self.position - 1]
        raise {'stop': StopIteration, 'done': self.Done}.get(self.end) or self.case.boom('end')


class BadIterable(Hostile):

    def __init__(self, case, answer):
        Hostile.__init__(self, case, 'iterable')
        self.answer = answer

    def __iter__(self):
        self.note('iter')
        return self.case.act(self.answer)


def generate_rows(case, rows, fail_at):
    for i, row in enumerate(rows):
        if i == fail_at:
            raise case.boom('generator')
        yield row


class Case(object):
    """One drawn call: which function, its arguments, the warnings action and
    whether it runs inside an except clause of the caller."""

    def __init__(self, seed, refusing=False):
        self.seed, self.refusing = seed, refusing
        self.random = random.Random(seed)
        self.log, self.tracked, self.floats, self.raised = [], [], [], []
        self.count, self.changes, self.datos, self.kw = 0, 0, None, None
        self.built = False
        self.marker = Marker('handled by the caller')
        self.in_except = self.chance(0.3)
        self.warnings = self.pick(['always', 'always', 'error'])
        if self.chance(0.2):
            self.function, self.args = check, ()
            self.kw = self.check_keywords()
        else:
            self.function = lookup
            self.args, self.kw = self.lookup_arguments()
        # objects of the case's own; not the shared None, empty tuple and small texts
        self.tracked.extend(a for a in self.args if a is not None and a is not ()
                            and not isinstance(a, (int, long, float, basestring)))
        if self.kw is not None:
            self.tracked.append(self.kw)

    # --- drawing -------------------------------------------------------------

    def chance(self, p):
        return self.random.random() < p

    def pick(self, options):
        return options[self.random.randrange(len(options))]

    def label(self, kind):
        self.count += 1
        return '%s%d' % (kind, self.count)

    def boom(self, where):
        error = Boom(where)
        self.raised.append(error)
        return error

    def act(self, answer):
        """What a hostile method gives back: an object, or `raise`, or a
        change to the walked list followed by an answer."""
        if isinstance(answer, tuple):
            change, row, answer = answer
            datos = self.datos
            self.changes += 1
            if self.changes > 3:
                pass  # a walk that grows the list on every row must end
            elif type(datos) is list:
                if change == 'append':
                    datos.append(row)
                elif change == 'insert':
                    datos.insert(0, row)
                elif change == 'pop' and datos:
                    datos.pop()
                elif change == 'clear':
                    del datos[:]
            elif change == 'grow':
                self.grow_check_copy(row)
        if answer == 'raise':
            raise self.boom('answer')
        if answer == 'refuse':
            return 1.0
        return answer

    def grow_check_copy(self, probe):
        # The copy of the keywords that the call owns: any dict holding the
        # probe but the caller's own.
        for holder in gc.get_referrers(probe):
            if type(holder) is dict and holder is not self.kw and any(
                    v is probe for v in holder.values()):
                holder['grown%d' % len(holder)] = 1

    def answer(self, depth=0):
        choice = self.random.randrange(12 if depth == 0 else 9)
        if choice < 8:
            return [True, False, None, 0, 1, '', 'x', NotImplemented][choice]
        if choice == 8:
            return 'raise'
        if choice == 9:
            return Truth(self, self.pick([True, False, 2, 'x', 'raise']))
        return (self.pick(['append', 'insert', 'pop', 'clear']), self.row(plain=True),
                self.answer(depth + 1))

    def probe(self):
        return Probe(self, self.answer(), self.answer())

    def fresh_float(self):
        value = float(self.pick(['1.5', '2', '-3.25', '0', 'nan', 'inf']))
        self.floats.append(value)
        self.tracked.append(value)
        return value

    # --- the lookup's arguments -------------------------------------------------

    def text(self, likely, others):
        if self.chance(0.8):
            return likely
        choice = self.pick(others + ['probe', 'text', 'bytes', None, 1, '\xff', u'\xe9', u''])
        if choice == 'probe':
            return self.probe()
        if choice == 'text':
            return Text(likely)
        if choice == 'bytes':
            return Bytes(likely.encode('utf-8'))
        return choice

    def kind(self):
        if self.chance(0.85):
            return self.pick([u'X', u'X', model.INSTALACIONES])
        choice = self.pick(['Instalaciones', 'text', None, '\xff', 3, 'Instalaci\xf3n',
                            u'instalaciones', 'bytes', 'probe'])
        if choice == 'text':
            return Text(model.INSTALACIONES)
        if choice == 'bytes':
            return Bytes('X')
        return self.probe() if choice == 'probe' else choice

    def value(self):
        choice = self.random.randrange(14)
        if choice < 4:
            return self.fresh_float()
        if choice == 4:
            return Number(self, self.pick([4.25, Real(0.5), 'x', 'raise', 3] + (
                ['refuse'] if self.refusing else [])))
        if choice == 5:
            return self.probe()
        return self.pick([Real(2.5), 7, 2L, True, u'12', ' 2.5 ', '1e3', u'1,5', u'', None,
                          u'\u0661', []])

    def row(self, plain=False):
        if plain:
            items = [u'A', u'B', u'X', self.fresh_float(), 1, 2]
        else:
            items = [self.text(u'A', [u'Z', 'A', NUEVA_DEFINICION]),
                     self.text(u'B', [u'C', 'B']), self.kind(),
                     self.value(), self.value(), self.value()]
            if self.chance(0.04):
                items = items[:self.random.randrange(6)]
        shape = self.random.randrange(40) if not plain else 0
        if shape < 22:
            row = items
        elif shape < 28:
            row = tuple(items)
        elif shape < 30:
            row = SeqRow(self, items, set(self.random.sample(range(6), self.random.randrange(2))))
        elif shape < 32:
            row = OldRow(items)
        elif shape < 34:
            row = ListRow(items)
        elif shape < 36:
            row = dict(enumerate(items))
        elif shape < 38:
            row = collections.deque(items)
        else:
            return self.pick([None, 5, Opaque(), u'AB' + u'X' * self.random.randrange(6),
                              'AB' + 'X' * self.random.randrange(6)])
        if not isinstance(row, tuple):
            self.tracked.append(row)
        return row

    def filler(self):
        """A row that surely misses: the bulk of a long table."""
        items = self.pick([[u'Z', u'B', u'X'], [u'A', u'C', u'X'], [u'A', u'B', model.INSTALACIONES],
                           ['Z', 'B', 'X'], [u'A', 'C', 'Instalaciones']])
        items = items + [self.fresh_float(), 1, u'2']
        if self.chance(0.3):
            return tuple(items)
        self.tracked.append(items)
        return items

    def measures(self):
        rows = [self.row() for _ in range(self.random.randrange(7))]
        if self.chance(0.1):
            for _ in range(self.random.randrange(10, 60)):
                rows.insert(self.random.randrange(len(rows) + 1), self.filler())
        shape = self.random.randrange(24)
        if shape < 12:
            datos = rows
        elif shape < 15:
            datos = tuple(rows)
        elif shape == 15:
            datos = generate_rows(self, rows, self.random.randrange(len(rows) + 2))
        elif shape == 16:
            datos = RowIterator(self, rows, self.pick(['stop', 'done', 'raise']))
        elif shape == 17:
            datos = ListRow(rows)
        elif shape == 18:
            datos = iter(rows)
        elif shape == 19:
            datos = OldRow(rows)  # iterated through __getitem__ up to its IndexError
        elif shape == 20:
            datos = BadIterable(self, self.pick(['raise', 5, iter(rows)]))
        elif shape == 21:
            datos = dict((tuple(r), i) for i, r in enumerate(rows) if type(r) in (list, tuple)
                         and all(isinstance(x, (basestring, int, float)) for x in r))
        else:
            datos = self.pick([None, 3, Opaque(), 'ABX123', u'', u'ABXyz'])
        self.datos = datos
        return datos

    def lookup_arguments(self):
        values = [self.measures(), self.text(u'A', [NUEVA_DEFINICION, 'A', NUEVA_DEFINICION
                                                     .encode('utf-8')]),
                  self.text(u'B', ['B'])]
        given = self.pick([0, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4])
        args = tuple(values[:given]) + ((Opaque(),) if given == 4 else ())
        kw = {}
        for i in range(min(given, 3), 3):
            spelling = self.random.randrange(6)
            name = model.PARAMETERS[i]
            if spelling < 3:
                kw[[name, unicode(name), Bytes(name)][spelling]] = values[i]
            elif spelling == 4:
                kw[OddHashText(name)] = values[i]
            elif spelling == 5:
                kw[Colliding(name, model.PARAMETERS[i - 1], self)] = values[i]
        if self.chance(0.08):
            wrong = self.pick(['nombremedida', u'medida\xe9', u'\u20ac', 'k' * 300, 'ab\0cd',
                               Text(u'bogus'), 1, 'impostor', u'x\0y' * 90, 'extra'] + (
                ['positional'] * given))
            if wrong == 'impostor':
                wrong = Impostor(self)
            elif wrong == 'positional':
                name = model.PARAMETERS[self.random.randrange(min(given, 3))]
                wrong = self.pick([name, unicode(name), Bytes(name), Text(name), OddHashText(name)])
            kw[wrong] = self.value()
        if not kw and self.chance(0.6):
            kw = None
        self.built = True
        return args, kw

    # --- the check's keywords ---------------------------------------------------

    def check_keywords(self):
        if self.chance(0.05):
            self.args = (self.pick([1, False, None]),)
        kw = {}
        for i in range(self.random.randrange(5)):
            key = self.pick(['a%d' % i, u'u%d' % i, Bytes('b%d' % i), u'\xe9%d' % i,
                             Text(u't%d' % i)]) if self.chance(0.95) else FickleKey('f%d' % i)
            choice = self.random.randrange(16)
            if choice < 11:
                value = [False, True, 0, 1, 0.0, 1.0, 0L, None, '', [], 2][choice]
            elif choice < 14:
                value = Probe(self, self.answer(1), self.answer(1))
            elif choice == 14:
                value = Truth(self, self.pick([True, False, 'raise']))
            else:
                value = Probe(self, None, None)
                value.eq = ('grow', value, False)
            kw[key] = value
        if self.chance(0.04):
            kw[self.pick([1, Impostor(self)])] = True
        if not kw and self.chance(0.5):
            return None
        self.kw = kw
        return kw

    # --- running it ---------------------------------------------------------------

    def invoke_module(self):
        if self.kw is None:
            return self.function(*self.args)
        return self.function(*self.args, **self.kw)

    def invoke_model(self):
        return (model.check if self.function is check else model.lookup)(self.args, self.kw)


class OddHashText(str):
    """A parameter name that the direct lookups cannot find."""

    def __hash__(self):
        return 7


class Colliding(str):
    """A parameter name whose hash is another one's, so that the direct
    lookup of the other meets it; once the call is under way its
    comparison fails."""

    def __new__(cls, name, other, case):
        self = str.__new__(cls, name)
        self.other, self.case = other, case
        return self

    def __hash__(self):
        return hash(self.other)

    def __eq__(self, other):
        if not self.case.built:
            return NotImplemented
        self.case.log.append(('colliding', str.__str__(self), str(other)))
        raise self.case.boom('colliding')


class FickleKey(str):
    """A keyword whose hash changes after the first time it is taken."""

    def __init__(self, text):
        self.hashes = 0

    def __hash__(self):
        self.hashes += 1
        return str.__hash__(self) if self.hashes == 1 else 12345


class Impostor(Hostile):
    """A keyword that is not a string but equals nombreMedida."""

    def __init__(self, case):
        Hostile.__init__(self, case, 'impostor')

    def __hash__(self):
        return hash('nombreMedida')

    def __eq__(self, other):
        self.note('==', repr(other))
        return other == 'nombreMedida'


def describe(case, returned, result, error, entries):
    if not returned:
        return ('raised', type(error).__name__, str(error),
                any(error is e for e in case.raised), entries)
    if result is NO_MATCH or result is model.NO_MATCH:
        return ('no match',)
    if not isinstance(result, tuple):
        return ('returned', repr(result))
    return ('returned', type(result).__name__,
            [(type(v).__name__, repr(v), any(v is f for f in case.floats)) for v in result])


def attempt(case, of_module):
    try:
        result = case.invoke_module() if of_module else case.invoke_model()
    except model.Raised as raised:
        if of_module:
            raise
        return describe(case, False, None, raised.error, raised.entries)
    except BaseException:
        if not of_module:
            raise
        # not the traceback in a local: it holds this frame
        return describe(case, False, None, sys.exc_info()[1], module_entries(sys.exc_info()[2]))
    return describe(case, True, result, None, None)


def call_in_place(case, of_module):
    """The outcome, the warnings and whether the handled exception is as it was."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter(case.warnings)
        if case.in_except:
            try:
                raise case.marker
            except Marker:
                outcome = attempt(case, of_module)
                kept = sys.exc_info()[1] is case.marker
        else:
            before = sys.exc_info()
            outcome = attempt(case, of_module)
            kept = sys.exc_info() == before
    return outcome, [(w.category.__name__, str(w.message)) for w in caught], kept


def observe(seed, of_module, refusing=False):
    case = Case(seed, refusing)
    # A collection in the middle would free the cycles of one run and not
    # of the other; the counts of both must see the same objects.
    gc.disable()
    try:
        before = [sys.getrefcount(o) for o in case.tracked]
        outcome, caught, kept = call_in_place(case, of_module)
        after = [sys.getrefcount(o) for o in case.tracked]
    finally:
        gc.enable()
    return {'outcome': outcome, 'calls into the caller': case.log, 'warnings': caught,
            'handled exception kept': kept,
            'reference counts changed': [b - a for a, b in zip(before, after)]}


def mismatch(seed, refusing=False):
    """None, or a description of where module and model part ways."""
    try:
        got, wanted = observe(seed, True, refusing), observe(seed, False, refusing)
    except Exception as error:
        return 'case seed %d: the case itself failed: %r' % (seed, error)
    for aspect in sorted(got):
        if got[aspect] != wanted[aspect]:
            return ('case seed %d (replay: CALCULOSVARIOS_CASE_SEED=%d): %s\n  module: %r\n'
                    '  model:  %r' % (seed, seed, aspect, got[aspect], wanted[aspect]))
    return None


def run_cases(count, base=BASE_SEED, refusing=False):
    """The mismatches of `count` cases drawn from `base`."""
    if 'CALCULOSVARIOS_CASE_SEED' in os.environ:
        seeds = [int(os.environ['CALCULOSVARIOS_CASE_SEED'])]
    else:
        seeds = [base * 100000 + i for i in range(count)]
    found = []
    for seed in seeds:
        problem = mismatch(seed, refusing)
        if problem:
            found.append(problem)
    return found


class AgainstModel(unittest.TestCase):

    def assertNoMismatch(self, found, cases):
        self.assertEqual(found, [], '%d of %d cases differ; the first ones:\n%s'
                         % (len(found), cases, '\n'.join(found[:5])))

    def test_random_calls(self):
        self.assertNoMismatch(run_cases(CASES), CASES)

    def test_random_calls_under_other_default_encodings(self):
        # The default encoding decides how byte strings compare with texts
        # and how keys show in messages; a child interpreter can change it.
        for encoding in ['latin-1', 'utf-8']:
            code = textwrap.dedent('''
                import sys, test_differential
                width = 'UCS4' if sys.maxunicode > 0xffff else 'UCS2'
                getattr(ctypes.pythonapi, 'PyUnicode' + width + '_SetDefaultEncoding')(%r)
                assert sys.getdefaultencoding() == %r
                for problem in test_differential.run_cases(%d):
                    print(problem)
                ''') % (encoding, encoding, CASES // 6)
            rc, out, err = run_child(code)
            self.assertEqual((rc, err), (0, ''), err)
            self.assertEqual(out, '', '%s:\n%s' % (encoding, out[:3000]))

    def test_random_calls_with_exceptions_that_cannot_be_taken(self):
        found = run_cases(CASES // 6, BASE_SEED + 1, refusing=True)
        self.assertNoMismatch(found, CASES // 6)


if __name__ == '__main__':
    unittest.main()
