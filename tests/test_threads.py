"""Both functions called from several threads at once, with the interpreter
switching threads as often as it can and the caller's code handing the lock
over in the middle of calls: every answer and every traceback line is the
one the same call gives on its own.  That the threads did interleave is
shown by what they see of each other (calls of other threads that began and
ended in the middle of their own), not by how many calls they made."""

import sys
import threading
import time
import unittest

import calculosVarios
from support import NUEVA_DEFINICION, ModuleTestCase, module_entries

lookup = calculosVarios.getDatosEconomicosMedidas
check = calculosVarios.comprobacionArgumentosBoolean
NO_MATCH = lookup()

THREADS = 8
# Each thread goes through every call this many times, and sees this many
# calls of other threads made in the middle of its own, before the threads stop.
PASSES = 4
OVERLAPS = 3
# Only a guard against a hang: the threads stop as soon as all have seen the
# others (under Wine the interpreter lock changes hands slowly).
GUARD_SECONDS = 300.0


class Boom(Exception):
    pass


class Switches(object):
    """The threads that the module called back, in turn: a callback on
    another thread than the one before is a switch seen."""
    last = None
    seen = 0

    @classmethod
    def note(cls):
        me = threading.current_thread()
        if cls.last is not None and cls.last is not me:
            cls.seen += 1
        cls.last = me


class Yielding(object):
    """Equal to `text` (or raising, when text is an exception); every
    comparison and conversion lets the other threads run first."""

    def __init__(self, text):
        self.text = text

    def answer(self, value):
        Switches.note()
        time.sleep(0)  # gives up the interpreter lock
        if isinstance(self.text, BaseException):
            raise self.text
        return value

    def __eq__(self, other):
        return self.answer(self.text == other)

    def __ne__(self, other):
        return self.answer(self.text != other)

    def __float__(self):
        return self.answer(float(self.text))


def switch_often():
    """Makes the interpreter hand its lock over as often as it can; gives
    what puts the old setting back."""
    if hasattr(sys, 'setswitchinterval'):
        interval = sys.getswitchinterval()
        sys.setswitchinterval(1e-6)
        return lambda: sys.setswitchinterval(interval)
    interval = sys.getcheckinterval()
    sys.setcheckinterval(1)
    return lambda: sys.setcheckinterval(interval)


class KindFailing(Yielding):
    """A row kind that differs from every text and fails to be compared equal."""

    def __ne__(self, other):
        time.sleep(0)
        return True


def row(medida, conjunto, kind, *values):
    return [medida, conjunto, kind] + list(values)


def generated(rows):
    for r in rows:
        time.sleep(0)
        yield r


def failing_rows():
    yield row(u'Z', u'B', u'X', 1, 2, 3)
    raise Boom('from the rows')


# (label, call): each call builds what must be fresh, shares what cannot change.
SHARED_ROWS = [row(u'Z', u'B', u'X', 1, 2, 3), row(Yielding(u'Y'), u'B', u'X', 4, 5, 6),
               row(u'A', Yielding(u'B'), u'X', u'7', Yielding(u'8'), Yielding(u'no')),
               row(u'Q', u'B', u'Instalaciones', 10, 11, 12)]
CALLS = [
    ('match', lambda: lookup(SHARED_ROWS, u'A', u'B')),
    ('match through the fixed name', lambda: lookup(SHARED_ROWS, NUEVA_DEFINICION, u'B')),
    ('match from a generator', lambda: lookup(generated(SHARED_ROWS), u'A', u'B')),
    ('missing', lambda: lookup(SHARED_ROWS, u'A', u'C')),
    ('missing, keywords', lambda: lookup(nombreConjunto=u'C', datosEconomicosMMCex=SHARED_ROWS)),
    ('empty', lambda: lookup()),
    ('too many', lambda: lookup(1, 2, 3, 4)),
    ('unexpected keyword', lambda: lookup(SHARED_ROWS, nombremedida=u'A')),
    ('not iterable', lambda: lookup(None, u'A', u'B')),
    ('rows raise', lambda: lookup(failing_rows(), u'A', u'B')),
    ('short row', lambda: lookup(SHARED_ROWS[:1] + [[u'A', u'B', u'X', 1]], u'A', u'B')),
    ('comparison raises', lambda: lookup(SHARED_ROWS[:1] + [row(Yielding(Boom('eq')), u'B',
                                                                 u'X', 1, 2, 3)], u'A', u'B')),
    ('kind raises in the second rule', lambda: lookup([row(u'A', u'B', KindFailing(Boom('kind')), 1,
                                                           2, 3)], u'Z', u'B')),
    # a byte string of a row kind: a decoding error, or (3.x) unequal to every text
    ('byte string kind', lambda: lookup(SHARED_ROWS[:1] + [row(u'A', u'B', b'\xff', 1, 2, 3)],
                                        u'A', u'B')),
    ('check: False', lambda: check(a=Yielding(False), b=True)),
    ('check: True', lambda: check(a=Yielding(None), b=1.0)),
    ('check: None', lambda: check(a=Yielding(u'x'), b=[])),
    ('check: membership raises', lambda: check(a=Yielding(Boom('member')))),
    ('check: positional', lambda: check(1, a=True)),
    # the module's refusal, or (3.9 and later) the interpreter's before the call
    ('check: key type', lambda: check(**{1: True})),
]


def attempt(call):
    try:
        result = call()
    except BaseException:
        error = sys.exc_info()[1]
        return ('raised', type(error).__name__, str(error), module_entries(sys.exc_info()[2]))
    return ('no match',) if result is NO_MATCH else ('returned', repr(result))


def outcome(call):
    """What a call gives, in plain terms; the caller's handled exception
    must be in place afterwards, whatever the call did in between."""
    marker = Boom('handled by the caller')
    try:
        raise marker
    except Boom:
        answer = attempt(call)
        if sys.exc_info()[1] is not marker:
            answer += ('handled exception lost',)
    return answer


class ManyThreads(ModuleTestCase):

    def setUp(self):
        self.addCleanup(switch_often())

    def test_answers_and_lines_as_on_one_thread(self):
        expected = [outcome(call) for _, call in CALLS]
        self.assertIn(('returned', '(7.0, 8.0, None)'), expected)
        mismatches = []
        # Calls each thread finished, and calls of other threads that
        # finished while one of its own was under way.
        finished, overlapped = [0] * THREADS, [0] * THREADS
        start = threading.Event()
        deadline = time.time() + GUARD_SECONDS
        Switches.seen = 0

        def satisfied(index):
            return finished[index] >= PASSES * len(CALLS) and overlapped[index] >= OVERLAPS

        def work(index):
            start.wait()
            round_ = 0
            while not all(satisfied(i) for i in range(THREADS)) and time.time() < deadline:
                which = (index * 7 + round_) % len(CALLS)
                round_ += 1
                others_before = sum(finished) - finished[index]
                got = outcome(CALLS[which][1])
                if sum(finished) - finished[index] > others_before:
                    overlapped[index] += 1
                finished[index] += 1
                if got != expected[which]:
                    mismatches.append((CALLS[which][0], got, expected[which]))

        threads = [threading.Thread(target=work, args=(i,)) for i in range(THREADS)]
        for thread in threads:
            thread.start()
        start.set()
        for thread in threads:
            thread.join()
        self.assertEqual(mismatches[:5], [], '%d mismatches' % len(mismatches))
        # Every thread went through every call and saw the others' calls in
        # the middle of its own, the module calling back on one thread and
        # then on another.
        self.assertTrue(all(satisfied(i) for i in range(THREADS)),
                        'after %.0f s: calls %r, calls of others inside them %r'
                        % (GUARD_SECONDS, finished, overlapped))
        self.assertGreater(Switches.seen, 0)
        sys.stderr.write('(%d calls in %d threads, %d of them with calls of other threads '
                         'inside, %d switches between callbacks) '
                         % (sum(finished), THREADS, sum(overlapped), Switches.seen))

if __name__ == '__main__':
    unittest.main()
