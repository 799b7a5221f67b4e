"""Caller code that runs inside a call and calls the module again: in
comparisons, truth values, float conversions and __del__ methods, with inner
calls that succeed, fail, walk the same list or change it.  The outer call
answers as it would without them, with its own traceback lines; the inner
calls answer as they would on their own."""

import sys
import unittest

import calculosVarios
from support import (CHECK_ENTRY, LINE, LOOKUP_ENTRY, NUEVA_DEFINICION, PY3, ModuleTestCase,
                     StringIO, builtins_module, module_entries, run_listing, run_plain_child)

lookup = calculosVarios.getDatosEconomicosMedidas
check = calculosVarios.comprobacionArgumentosBoolean
NO_MATCH = lookup()


def L(name):
    """The entry of getDatosEconomicosMedidas at its line `name`."""
    return (LINE[name], LOOKUP_ENTRY)


def C(name):
    return (LINE[name], CHECK_ENTRY)


class Boom(Exception):
    pass


class Raising(object):
    def __eq__(self, other):
        raise Boom('inner')


class RaisingBothWays(Raising):
    __ne__ = Raising.__eq__


# A text whose test against the module's constants fails: a byte string that
# the default encoding cannot decode, or (3.x, where no byte string is
# decoded) an object whose comparisons raise.
FAILING_TEXT = RaisingBothWays() if PY3 else b'\xff'
FAILING_TEXT_ERROR = Boom if PY3 else UnicodeDecodeError
RECURSION_ERROR = getattr(builtins_module, 'RecursionError', RuntimeError)


def row(medida, conjunto, kind, *values):
    return [medida, conjunto, kind] + list(values)


MATCH = row(u'A', u'B', u'X', 4, 5, 6)
MISS = row(u'Z', u'B', u'X', 1, 2, 3)

# Inner calls that fail, each with the entries it leaves on its own.
INNER_FAILURES = [
    (lambda: lookup(1, 2, 3, 4), [L('lookupDefinition')]),
    (lambda: lookup(None), [L('walk')]),
    (lambda: lookup([[1]]), [L('vidaUtil')]),
    (lambda: lookup([[u'', u'', u'X', 1, 2]]), [L('costeMantenimiento')]),
    (lambda: lookup([row(u'', u'', FAILING_TEXT, 1, 2, 3)]), [L('firstRule')]),
    (lambda: lookup([row(u'', u'', u'Instalaciones', 1, 2, 3)], FAILING_TEXT),
     [L('secondRule')]),
    (lambda: check(a=Raising()), [C('membership')]),
    (lambda: check(1), []),
]


def reenter(record):
    """Calls both functions again, notes in `record` whether each answered
    as on its own, and catches the failures."""
    record.append(lookup([MISS, MATCH], u'A', u'B') == (4.0, 5.0, 6.0))
    record.append(lookup([MISS], u'A', u'B') is NO_MATCH)
    record.append(check(a=0, b=True) is False)
    for call, entries in INNER_FAILURES:
        try:
            call()
            record.append(False)
        except Exception:
            record.append(module_entries(sys.exc_info()[2]) == entries)


def answer(answers):
    """The next of a list of answers (the last one stays); an exception is raised."""
    value = answers.pop(0) if len(answers) > 1 else answers[0]
    if isinstance(value, BaseException):
        raise value
    return value


class Reentering(object):
    """Compares as its answers say, after calling the module again."""

    def __init__(self, record, eq, ne=None):
        self.record, self.eq, self.ne = record, list(eq), [ne]

    def __eq__(self, other):
        reenter(self.record)
        return answer(self.eq)

    def __ne__(self, other):
        reenter(self.record)
        return answer(self.ne)


class Failing(object):
    """Compares as its answers say, then calls `inner` and lets it fail."""

    def __init__(self, inner, answers=()):
        self.inner, self.answers = inner, list(answers)

    def __eq__(self, other):
        if self.answers:
            return self.answers.pop(0)
        self.inner()
        return True

    __ne__ = __eq__

    def __float__(self):
        self.inner()
        return 1.0


class Converting(object):
    """A value whose float is the first value of an inner lookup."""

    def __float__(self):
        return lookup([MATCH], u'A', u'B')[0]


class Dying(object):
    """Runs `action` when released."""

    def __init__(self, action, truth=True):
        self.action, self.truth = action, truth

    def __del__(self):
        self.action()

    def __bool__(self):
        return answer([self.truth])

    __nonzero__ = __bool__

    def __float__(self):
        return 2.5


class FreshRow(object):
    """A row whose items are new objects on every read: after the module,
    nothing holds them.  `make` gives item k, or raises."""

    def __init__(self, make):
        self.make = make

    def __getitem__(self, k):
        return self.make(k)


class OwnIterable(object):
    """Hands out an iterator that only the walk holds, and runs `action`
    when the walk lets it go."""

    def __init__(self, rows, action):
        self.rows, self.action = rows, action

    def __iter__(self):
        return _Iterator(self.rows, self.action)


class _Iterator(Dying):

    def __init__(self, rows, action):
        Dying.__init__(self, action)
        self.rows = iter(rows)

    def __iter__(self):
        return self

    def __next__(self):
        return next(self.rows)

    next = __next__


class ReentrantTestCase(ModuleTestCase):

    def outer(self, func, *args, **kwargs):
        """Calls func from inside an except clause, which must stay in place:
        (result or None, exception or None, the module's entries)."""
        marker = Boom('handled by the caller')
        try:
            raise marker
        except Boom:
            outcome = self.attempt(func, *args, **kwargs)
            self.assertIs(sys.exc_info()[1], marker)
        return outcome

    @staticmethod
    def attempt(func, *args, **kwargs):
        try:
            return func(*args, **kwargs), None, []
        except Exception:
            return None, sys.exc_info()[1], module_entries(sys.exc_info()[2])

    def assertInnerCallsAnswered(self, record, calls=1):
        per_call = 3 + len(INNER_FAILURES)
        self.assertTrue(len(record) >= calls * per_call, len(record))
        self.assertEqual(record, [True] * len(record))


class ComparisonsCallTheModule(ReentrantTestCase):

    def test_outer_answers_unchanged(self):
        for make, expected in [
                (lambda r: lookup([row(Reentering(r, [True]), u'B', u'X', 1, 2, 3)], u'A', u'B'),
                 (1.0, 2.0, 3.0)),
                (lambda r: lookup([row(u'A', Reentering(r, [False]), u'X', 1, 2, 3), MATCH],
                                  u'A', u'B'), (4.0, 5.0, 6.0)),
                # a row kind asked both ways, as an installations row
                (lambda r: lookup([row(u'Z', u'B', Reentering(r, [True], False), 7, 8, 9)],
                                  NUEVA_DEFINICION, u'B'), (7.0, 8.0, 9.0)),
                (lambda r: lookup([MISS, MATCH], Reentering(r, [True]), u'B'), (1.0, 2.0, 3.0)),
                (lambda r: lookup([MATCH], u'A', Reentering(r, [False])), NO_MATCH),
                (lambda r: check(a=Reentering(r, [False]), b=Reentering(r, [False])), None),
                (lambda r: check(a=Reentering(r, [True])), False),
                (lambda r: check(a=Reentering(r, [False]), b=True), True)]:
            record = []
            result, error, entries = self.outer(make, record)
            self.assertEqual((result, error, entries), (expected, None, []))
            if expected is NO_MATCH or expected is None:
                self.assertIs(result, expected)
            self.assertInnerCallsAnswered(record)

    def test_outer_failure_keeps_its_own_line(self):
        # The inner failures move the module's error location; the outer
        # failure reports the line of its own statement all the same.
        late = Boom('outer')
        for make, expected, entries in [
                (lambda r: lookup([row(Reentering(r, [False]), u'B', u'X', 1, 2, 3),
                                   [u'A', u'B', u'X', 1, 2]], u'A', u'B'), IndexError,
                 [L('costeMantenimiento')]),
                (lambda r: lookup([row(u'A', u'B', Reentering(r, [False], late), 1, 2, 3)],
                                  u'A', u'B'), late, [L('firstRule')]),
                (lambda r: lookup([row(u'A', u'B', Reentering(r, [late], False), 1, 2, 3)],
                                  u'A', u'B'), late, [L('secondRule')]),
                (lambda r: check(a=Reentering(r, [late])), late, [C('membership')]),
                (lambda r: check(a=Reentering(r, [False, True, late])), late, [C('compare')])]:
            record = []
            # 3.x keeps an exception's traceback on it: raised again, it
            # would show the entries of the case before below its own.
            late.__traceback__ = None
            result, error, got = self.outer(make, record)
            self.assertTrue(error is expected or type(error) is expected, repr(error))
            self.assertEqual(got, entries)
            self.assertInnerCallsAnswered(record)

    def test_inner_failure_passes_through_the_outer_call(self):
        # Its entries lie below the outer call's, in the order of the calls.
        item = [u'', u'', FAILING_TEXT, 1, 2, 3]
        for make, exc_type, entries in [
                (lambda: lookup([row(Failing(lambda: lookup(None)), u'B', u'X', 1, 2, 3)],
                                u'A', u'B'), TypeError, [L('firstRule'), L('walk')]),
                (lambda: lookup([MATCH], u'A', Failing(lambda: lookup([[1]]))),
                 IndexError, [L('firstRule'), L('vidaUtil')]),
                (lambda: lookup([row(u'A', u'B', u'Instalaciones', 1, 2, 3)], NUEVA_DEFINICION,
                                Failing(lambda: check(a=Raising()))), Boom,
                 [L('secondRule'), C('membership')]),
                (lambda: check(a=Failing(lambda: lookup(1, 2, 3, 4))), TypeError,
                 [C('membership'), L('lookupDefinition')]),
                (lambda: check(a=Failing(lambda: lookup([item]), [False, True])),
                 FAILING_TEXT_ERROR, [C('compare'), L('firstRule')]),
                (lambda: check(a=Failing(lambda: check(b=Failing(lambda: lookup(None))))),
                 TypeError, [C('membership'), C('membership'), L('walk')])]:
            result, error, got = self.outer(make)
            self.assertIs(type(error), exc_type)
            self.assertEqual(got, entries)

    def test_deep_recursion_through_comparisons(self):
        # Every level fails at the line of its own comparison.
        class Recursive(object):
            def __eq__(self, other):
                return lookup([row(self, u'B', u'X', 1, 2, 3)], u'A', u'B')

        class RecursiveValue(object):
            def __eq__(self, other):
                return check(a=self)

        for make, line in [(lambda: lookup([row(Recursive(), u'B', u'X', 1, 2, 3)], u'A', u'B'),
                            L('firstRule')),
                           (lambda: check(a=RecursiveValue()), C('membership'))]:
            result, error, entries = self.outer(make)
            self.assertIs(type(error), RECURSION_ERROR)
            self.assertIn('maximum recursion depth exceeded', str(error))
            self.assertTrue(len(entries) > 10, entries)
            self.assertEqual(set(entries), set([line]))
        self.assertEqual(lookup([MATCH], u'A', u'B'), (4.0, 5.0, 6.0))


class ConversionsCallTheModule(ReentrantTestCase):

    def test_conversions(self):
        # A failing inner call is one more failed conversion: None in its place.
        values = [Converting(), Failing(lambda: lookup(None)), Failing(lambda: check(a=Raising()))]
        result, error, entries = self.outer(lookup, [row(u'A', u'B', u'X', *values)], u'A', u'B')
        self.assertEqual((result, error, entries), ((4.0, None, None), None, []))


class CallsChangeTheWalkedList(ReentrantTestCase):

    def test_changes(self):
        def changing(change, answer=False):
            class Changer(object):
                done = False

                def __eq__(self, other):
                    if not self.done:
                        self.done = True
                        change()
                    return answer
            return Changer()

        inner = []
        datos = []
        walker = changing(lambda: (inner.append(lookup(datos, u'A', u'B')), datos.append(MATCH)))
        datos.append(row(walker, u'B', u'X', 1, 2, 3))
        # the inner walk of the same list meets the walker again, which
        # answers without changing anything, and finds no match
        self.assertEqual(self.outer(lookup, datos, u'A', u'B'), ((4.0, 5.0, 6.0), None, []))
        self.assertEqual(inner, [NO_MATCH])
        self.assertIs(inner[0], NO_MATCH)

        first = row(changing(lambda: datos.__delitem__(0)), u'B', u'X', 1, 2, 3)
        datos[:] = [first, row(u'A', u'B', u'X', 7, 8, 9), MATCH]
        # the row after the removed one slides into its place, and the walk
        # goes on from the next position
        self.assertEqual(self.outer(lookup, datos, u'A', u'B'), ((4.0, 5.0, 6.0), None, []))

        first = row(changing(lambda: datos.__delitem__(slice(None))), u'B', u'X', 1, 2, 3)
        datos[:] = [first, MATCH]
        count = sys.getrefcount(first)
        self.assertIs(self.outer(lookup, datos, u'A', u'B')[0], NO_MATCH)
        self.assertEqual(sys.getrefcount(first), count - 1)  # only the list let it go


class ReadsChangeTheWalkedList(unittest.TestCase):
    """Caller code that the reads run, through a row's own item operation or
    the release of the row before's values, changes the walked list or the
    row: the rules still judge the row that was read, as the loop variable
    holds it, and what the walk alone holds goes when the loop would let it
    go."""

    def test_table(self):
        def leaving(change):
            return FreshRow(lambda k: (change(), 4)[1] if k == 3 else MATCH[k])
        for change in [lambda: datos.pop(), lambda: datos.__setitem__(1, MISS),
                       lambda: datos.__setitem__(1, [u'A', u'B', u'X', 7, 8, 9])]:
            datos = [MISS, None]
            datos[1] = leaving(change)
            self.assertEqual(lookup(datos, u'A', u'B'), (4.0, 5.0, 6.0))
            datos = [None, MATCH]
            datos[0] = leaving(change)
            self.assertEqual(lookup(datos, u'A', u'B'), (4.0, 5.0, 6.0))

    def test_value_left_to_the_walk_alone(self):
        # Reading row 1 releases row 0's inversion, whose __del__ takes row
        # 1's first value out of the row: the walk alone holds that value
        # then, and releases it as it reads row 2, adding a matching row.
        datos = []

        def orphan():
            datos[1][3] = None
        datos[:] = [FreshRow(lambda k: Dying(orphan) if k == 4 else MISS[k]),
                    row(u'Z', u'B', u'X', Dying(lambda: datos.append(MATCH)), 2, 3), MISS]
        self.assertEqual(lookup(datos, u'A', u'B'), (4.0, 5.0, 6.0))


class OneValueInSeveralLocals(unittest.TestCase):
    """Row 1 holds one object X at two or three of its value items.  Reading
    row 1's maintenance cost releases row 0's, whose __del__ takes X out of
    row 1: then only the locals hold X, once for each item it stood at.  X
    goes as the last of them takes row 2's value, and its __del__ changes
    row 2 before the rules judge it, or before its remaining values are read."""

    def walk(self, positions, change):
        datos = []

        def orphan():
            for k in positions:
                datos[1][k] = None
        values = [1, 2, 3]
        lonely = Dying(lambda: change(datos[2]))
        datos[:] = [FreshRow(lambda k: Dying(orphan) if k == 5 else MISS[k]),
                    row(u'Z', u'B', u'X', *[lonely if k in positions else values[k - 3]
                                            for k in (3, 4, 5)]),
                    None]
        del lonely
        return datos

    def test_table(self):
        def rename(mm):
            mm[0] = u'Z'

        def make_match(mm):
            mm[0] = u'A'

        def empty(mm):
            del mm[:]
        for positions in [(3, 4), (3, 5), (4, 5), (3, 4, 5)]:
            last = max(positions)
            for change, second, outcome in [
                    (rename, u'A', NO_MATCH),
                    (make_match, u'Z', (7.0, 8.0, 9.0)),
                    # the reads after X's release, or the rules, meet the empty row
                    (empty, u'A', IndexError('list index out of range', L(
                        'costeMantenimiento' if last == 4 else 'firstRule')))]:
                datos = self.walk(positions, change)
                datos[2] = row(second, u'B', u'X', 7, 8, 9)
                case = (positions, change.__name__)
                if isinstance(outcome, Exception):
                    try:
                        answer = lookup(datos, u'A', u'B')
                    except IndexError as error:
                        self.assertEqual(str(error), outcome.args[0], case)
                        self.assertEqual(module_entries(sys.exc_info()[2]), [outcome.args[1]],
                                         case)
                    else:
                        self.fail('%r: %r returned' % (case, answer))
                else:
                    self.assertEqual(lookup(datos, u'A', u'B'), outcome, case)


class ReleasesCallTheModule(ReentrantTestCase):
    """__del__ methods of objects that the call releases."""

    def test_release_during_the_walk(self):
        # The old useful life goes when the next row's is read: its __del__
        # calls the module and adds a matching row, which the walk reaches.
        record = []
        datos = []

        def released():
            reenter(record)
            datos.append(MATCH)

        def items(k):
            return Dying(released) if k == 3 else [u'Z', u'B', u'X', 0, 1, 2][k]

        datos[:] = [FreshRow(items), MISS]
        self.assertEqual(self.outer(lookup, datos, u'A', u'B'), ((4.0, 5.0, 6.0), None, []))
        self.assertEqual(datos[-1], MATCH)
        self.assertInnerCallsAnswered(record)

    def test_releases_on_the_way_out_of_a_failure(self):
        # The iterator and the row's values are let go around the outer
        # failure's traceback entry; their inner failures do not move its line.
        record, released = [], []
        late = Boom('item 4')

        def note(what):
            def action():
                reenter(record)
                released.append(what)
            return action

        def items(k):
            if k == 4:
                raise late
            return Dying(note('value')) if k == 3 else u'A'

        result, error, entries = self.outer(lookup, OwnIterable([FreshRow(items)],
                                                                note('iterator')), u'A', u'B')
        self.assertIs(error, late)
        self.assertEqual(entries, [L('inversion')])
        self.assertEqual(sorted(released), ['iterator', 'value'])
        self.assertInnerCallsAnswered(record, calls=2)

    def test_comparison_results_released(self):
        # Each comparison's result is let go within its step; one whose truth
        # fails is let go before the failure is reported.
        record = []
        late = Boom('truth')

        class Returning(object):
            def __init__(self, *answers):
                self.answers = list(answers)

            def __eq__(self, other):
                value = self.answers.pop(0) if len(self.answers) > 1 else self.answers[0]
                return value()

        def result(truth):
            return lambda: Dying(lambda: reenter(record), truth)

        for make, expected, entries in [
                (lambda: lookup([row(Returning(result(True)), u'B', u'X', 1, 2, 3)], u'A', u'B'),
                 (1.0, 2.0, 3.0), []),
                (lambda: lookup([row(Returning(result(late)), u'B', u'X', 1, 2, 3)], u'A', u'B'),
                 None, [L('firstRule')]),
                (lambda: check(a=Returning(result(True))), False, []),
                (lambda: check(a=Returning(result(late))), None, [C('membership')]),
                (lambda: check(a=Returning(lambda: False, lambda: True, result(late))), None,
                 [C('compare')])]:
            del record[:]
            late.__traceback__ = None
            got, error, got_entries = self.outer(make)
            self.assertEqual((got, got_entries), (expected, entries))
            self.assertIs(error, late if entries else None)
            if PY3 and error is not None:
                # 3.x keeps the traceback on the exception, and in it the
                # frame of the result's failed truth, which holds the result
                # as in plain Python: it goes with the traceback.
                self.assertEqual(record, [])
                late.__traceback__ = error = None
            self.assertInnerCallsAnswered(record)

    def test_failing_del_is_reported_as_ignored(self):
        def released():
            lookup(None)  # fails, and the interpreter can only report it

        def items(k):
            return Dying(released) if k == 3 else [u'Z', u'B', u'X', 0, 1, 2][k]

        stderr, sys.stderr = sys.stderr, StringIO()
        try:
            outcome = self.outer(lookup, [FreshRow(items), MATCH], u'A', u'B')
            report = sys.stderr.getvalue()
        finally:
            sys.stderr = stderr
        self.assertEqual(outcome, ((4.0, 5.0, 6.0), None, []))
        self.assertIn('TypeError', report)
        self.assertIn('ignored', report)


class Seeing(object):
    """A value whose conversion notes the handled exception it finds, then
    gives `then` (raised, when it is an exception)."""

    def __init__(self, seen, then):
        self.seen, self.then = seen, then

    def __float__(self):
        self.seen.append(sys.exc_info()[1])
        if isinstance(self.then, BaseException):
            raise self.then
        return self.then


def cleared():
    """2.7 keeps the last exception that a finished except clause of this
    frame or its callers took; 3.x has none outside an except clause."""
    if hasattr(sys, 'exc_clear'):
        sys.exc_clear()


def plainly(call, marker):
    cleared()
    return call(), sys.exc_info()[1]


def in_except_clause(call, marker):
    try:
        raise marker
    except Boom:
        return call(), sys.exc_info()[1]


def in_generator(call, marker):
    if sys.exc_info()[1] is not marker:
        cleared()

    def steps():
        yield call(), sys.exc_info()[1]
    return next(steps())


def in_generator_except_clause(call, marker):
    def steps():
        try:
            raise marker
        except Boom:
            yield call(), sys.exc_info()[1]
    return next(steps())


def generator_in_except_clause(call, marker):
    try:
        raise marker
    except Boom:
        return in_generator(call, marker)


class HandledException(unittest.TestCase):
    """Each conversion finds the caller's handled exception, whatever the
    conversions before it raised and their except clauses took, and the call
    leaves it in place: plainly, inside an except clause, inside a generator
    and inside an except clause of a generator."""

    CONTEXTS = [(plainly, False), (in_except_clause, True), (in_generator, False),
                (in_generator_except_clause, True), (generator_in_except_clause, True)]

    def outcomes(self, function, context, failing):
        """(result, the handled exception after the call, what each
        conversion found) of the matching row whose values at `failing`
        raise, the handled exception given as 'marker' or None."""
        marker = Boom('handled by the caller')
        seen = []
        values = [Seeing(seen, Boom('value %d' % k) if k in failing else float(k))
                  for k in (3, 4, 5)]
        call = lambda: function([row(u'A', u'B', u'X', *values)], u'A', u'B')
        result, after = context(call, marker)
        name = lambda e: 'marker' if e is marker else e
        return result, name(after), [name(e) for e in seen]

    def test_table(self):
        listing = run_listing()['getDatosEconomicosMedidas']
        for context, handles in self.CONTEXTS:
            handled = 'marker' if handles else None
            for failing in [(), (3,), (4,), (3, 4), (3, 5), (3, 4, 5)]:
                expected = (tuple(None if k in failing else float(k) for k in (3, 4, 5)),
                            handled, [handled] * 3)
                case = (context.__name__, failing)
                self.assertEqual(self.outcomes(lookup, context, failing), expected, case)
                # Python 3's except clauses put the handled exception back as
                # they end; 2.7's leave theirs in place until the function
                # returns, so the plain Python shows it to the next conversion.
                if PY3:
                    self.assertEqual(self.outcomes(listing, context, failing), expected, case)
                elif failing[:1] == (3,):
                    self.assertNotEqual(self.outcomes(listing, context, failing), expected, case)


# Garbage whose freeing by the next collection puts a row that never matches
# in the first row's place; the collection falls where the gen0
# threshold makes it, swept over the call's allocations.  The first row
# matches, and its value at `failing` is no number: inside the caller's except
# clause, 3.8 to 3.11 chain that conversion's error to the handled exception,
# which allocates.  {answer: [thresholds]}.
COLLECTION_SWEEP = '''
import gc
from support import garbage_that_calls

def sweep(function, failing, kind):
    answers = {}
    for threshold in range(1, 40):
        values = [3.5 if k != failing else u'x' for k in (3, 4, 5)]
        table = [kind([u'A', u'B', u'X'] + values)]
        gc.collect()
        watch = garbage_that_calls(lambda: table.__setitem__(0, [u'Z', u'Z', u'X', 1, 2, 3]))
        old = gc.get_threshold()
        gc.set_threshold(threshold)
        try:
            raise KeyError('handled by the caller')
        except KeyError:
            answer = function(table, u'A', u'B')
        finally:
            gc.set_threshold(*old)
        answers.setdefault(answer, []).append(threshold)
    return answers

CASES = [(failing, kind) for failing in (3, 4, 5) for kind in (list, tuple)]
'''


class CollectionWhileTheFirstRowConverts(unittest.TestCase):
    """Wherever the collection falls, the call answers as the listing does
    for some place of it: the values that the row gave stay the call's once
    read, and the row replaced is never read for them, even after it is
    freed (in a child under the debug allocator, which fills freed memory)."""

    def test_sweep(self):
        names = {}
        exec(COLLECTION_SWEEP, names)
        listing = run_listing()['getDatosEconomicosMedidas']
        for failing, kind in names['CASES']:
            expected = set(names['sweep'](listing, failing, kind))
            got = names['sweep'](lookup, failing, kind)
            self.assertTrue(set(got) <= expected, (failing, kind, got, expected))

    def test_sweep_under_the_debug_allocator(self):
        code = COLLECTION_SWEEP + (
            'import calculosVarios\n'
            'for case in CASES:\n'
            '    print(sweep(calculosVarios.getDatosEconomicosMedidas, *case))\n')
        rc, out, err = run_plain_child(code, environment={'PYTHONMALLOC': 'debug'})
        self.assertEqual((rc, len(out.splitlines())), (0, 6), err)


if __name__ == '__main__':
    unittest.main()
