"""Both functions called from several threads at once, with the interpreter
switching threads as often as it can and the caller's code handing the lock
over in the middle of calls: every answer and every traceback line is the
one the same call gives on its own.  That the threads did interleave is
shown by what they see of each other (calls of other threads that began and
ended in the middle of their own), not by how many calls they made."""

import os
import subprocess
import sys
import threading
import time
import unittest

import calculosVarios
from support import (FREE_THREADED, NUEVA_DEFINICION, SOURCE_PATH, ModuleTestCase,
                     module_entries, without_refs_line)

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


# --- A table that other threads change while the calls walk it.

SHARED_THREADS = 3  # callers, and as many threads changing the tables
SHARED_CALLS = 1000  # calls of each kind that each caller makes
FIRST = (1000.0, 1000.5, 1000.0)


def priced(medida, conjunto, kind, number, as_tuple=False):
    """A row whose three values all tell its number: (n, n + 0.5, float(u'n'))."""
    values = (number, number + 0.5, u'%d' % number)
    made = (medida, conjunto, kind) + values
    return made if as_tuple else list(made)


def triple_of(number):
    return (float(number), number + 0.5, float(number))


class SharedTable(object):
    """Rows of a few kinds, shared by every table that the changing threads
    make: rows of the set u'B' that the searches may find (their names and
    kinds changed in place, which leaves their values as they are), and
    rows that no search finds.  Every table begins with the same row FIRST,
    which no thread moves or changes: the search for it always finds it."""

    def __init__(self):
        self.first = priced(u'A', u'B', u'X', 1000)
        self.found = [priced(u'A', u'B', u'X', n, as_tuple=n % 3 == 0) for n in range(1, 13)]
        self.installations = [priced(u'Q', u'B', u'Instalaciones', n) for n in range(20, 26)]
        self.toggled = [priced(u'A', u'B', u'X', n) for n in range(30, 36)]
        self.never = ([priced(u'A', u'C', u'X', n) for n in range(40, 46)]
                      + [priced(u'Z', u'B', u'X', n) for n in range(50, 56)]
                      + [priced(u'A', u'B', u'Otra', n, as_tuple=True) for n in range(60, 62)])
        self.pool = self.found + self.installations + self.toggled + self.never
        # What each search may give: the row FIRST, a row of its own rows, or
        # (where no row is of it) no match.
        self.may_find = {
            (u'A', u'B'): set([FIRST]),
            (NUEVA_DEFINICION, u'B'): set(triple_of(n) for n in range(20, 26))
            | set(triple_of(n) for n in range(30, 36)),
            (u'A', u'nowhere'): set(),
        }
        self.tables = []
        # The changing threads take turns, so that the first row stays; the
        # calls take no lock.
        self.changing = threading.Lock()

    def new_table(self, rng):
        return [self.first] + [rng.choice(self.pool) for _ in range(rng.randint(5, 40))]

    def change(self, rng):
        """One change that the listing could meet between any two of its reads."""
        with self.changing:
            self.change_alone(rng)

    def change_alone(self, rng):
        table = self.tables[0]
        what = rng.randint(0, 8)
        # The positions after the first row: the first one stays.
        if what == 0:
            self.tables[0] = self.new_table(rng)
        elif what == 1 and len(table) > 1:
            table[rng.randint(1, len(table) - 1)] = rng.choice(self.pool)
        elif what == 2 and len(table) < 60:
            table.append(rng.choice(self.pool))
        elif what == 3 and len(table) < 60:
            table.insert(rng.randint(1, len(table)), rng.choice(self.pool))
        elif what == 4 and len(table) > 2:
            del table[rng.randint(1, len(table) - 1)]
        elif what == 5 and len(table) > 2:
            table.pop()
        elif what == 6:
            # The second rule's rows become rows of the first and back.
            toggled = rng.choice(self.toggled)
            toggled[2] = u'X' if toggled[2] == u'Instalaciones' else u'Instalaciones'
        elif what == 7:
            toggled = rng.choice(self.toggled)
            toggled[0] = u'A' if toggled[0] != u'A' else u'%s' % (u'Z' * rng.randint(1, 3))
        else:
            table[1:] = [rng.choice(self.pool) for _ in range(rng.randint(0, 30))]


def random_source(seed):
    import random
    return random.Random(seed)


class KeywordsChanged(object):
    """A dictionary of keywords that other threads change in place, whose
    every state answers False: the key 'z' stays False, the others change."""

    VALUES = [True, 1, None, u'x', 2.5, 0, False, 1.0]

    def __init__(self):
        self.keywords = {'z': False, 'a': True}

    def change(self, rng):
        key = u'k%d' % rng.randint(0, 5)
        if rng.randint(0, 2) == 0:
            self.keywords.pop(str(key), None)
        else:
            self.keywords[str(key)] = rng.choice(self.VALUES)


class ChangedMeanwhile(ModuleTestCase):
    """Callers walk a table that other threads change at the same time: its
    rows replaced, added, inserted and removed, the rows' names and kinds
    changed in place, the whole table replaced, and the keywords of
    comprobacionArgumentosBoolean changed.  Every answer is one that some
    state of the table gives; without the interpreter's lock (the
    free-threaded build) this is also where a race would crash or leak."""

    def test_answers_of_some_state(self):
        shared = SharedTable()
        keywords = KeywordsChanged()
        before = [sys.getrefcount(r) for r in shared.pool + [shared.first]]
        shared.tables.append(shared.new_table(random_source(0)))
        stop = threading.Event()
        wrong = []

        def call_each_way(rng):
            table = shared.tables[0]
            search = rng.choice(sorted(shared.may_find))
            allowed = shared.may_find[search]
            medida, conjunto = search
            for how, call in [
                    ('positions', lambda: lookup(table, medida, conjunto)),
                    ('keywords', lambda: lookup(nombreConjunto=conjunto, nombreMedida=medida,
                                                datosEconomicosMMCex=table)),
                    ('iterator', lambda: lookup(iter(table), medida, conjunto))]:
                got = call()
                if got is NO_MATCH and search != (u'A', u'B'):
                    continue
                if type(got) is not tuple or got not in allowed:
                    wrong.append((how, search, got))
            got = check(**keywords.keywords)
            if got is not False:
                wrong.append(('check', dict(keywords.keywords), got))

        def caller(index):
            rng = random_source(100 + index)
            for _ in range(SHARED_CALLS):
                call_each_way(rng)

        def changer(index):
            rng = random_source(200 + index)
            while not stop.is_set():
                shared.change(rng)
                keywords.change(rng)
                if rng.randint(0, 15) == 0:
                    time.sleep(0)

        changers = [threading.Thread(target=changer, args=(i,)) for i in range(SHARED_THREADS)]
        callers = [threading.Thread(target=caller, args=(i,)) for i in range(SHARED_THREADS)]
        for thread in changers + callers:
            thread.start()
        for thread in callers:
            thread.join()
        stop.set()
        for thread in changers:
            thread.join()
        self.assertEqual(wrong[:5], [], '%d answers of no state' % len(wrong))
        # The calls keep nothing: once the tables go, each row is held as
        # before by the pool alone.
        del shared.tables[:]
        after = [sys.getrefcount(r) for r in shared.pool + [shared.first]]
        self.assertEqual(after, before)


# A fresh interpreter, in which no entry has been added yet: threads started
# together each fail once at the same line, then once more.  The code object
# that the second entries share must be one that a first entry used, and of
# the code objects that threads made at once only that one stays alive.
FIRST_ENTRIES = r'''
import gc, sys, threading, weakref
import calculosVarios
SOURCE_PATH = %r
THREADS = %d


class Boom(Exception):
    pass


class Raising(object):
    def __eq__(self, other):
        raise Boom()


CALLS = [
    (lambda: calculosVarios.getDatosEconomicosMedidas([[1]]), IndexError),
    (lambda: calculosVarios.comprobacionArgumentosBoolean(a=Raising()), Boom),
]


def code_of(call, error):
    try:
        call()
    except error:
        tb = sys.exc_info()[2]
        while tb.tb_frame.f_code.co_filename != SOURCE_PATH:
            tb = tb.tb_next
        return tb.tb_frame.f_code


for call, error in CALLS:
    start = threading.Event()
    firsts = []

    def fail():
        start.wait()
        firsts.append(weakref.ref(code_of(call, error)))

    threads = [threading.Thread(target=fail) for _ in range(THREADS)]
    for thread in threads:
        thread.start()
    start.set()
    for thread in threads:
        thread.join()
    gc.collect()
    kept = code_of(call, error)
    alive = [ref() for ref in firsts if ref() is not None]
    print("%%d %%s" %% (len(firsts), all(code is kept for code in alive) and len(alive) > 0))
'''


class FirstEntries(ModuleTestCase):
    """Threads that fail at one line at once, before its code object is
    made, may each make one: one is kept for every later entry, and the
    others go with their tracebacks."""

    def test_one_code_object_kept(self):
        child = subprocess.Popen(
            [sys.executable, '-c', FIRST_ENTRIES % (SOURCE_PATH, THREADS)],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        out, err = child.communicate()
        self.assertEqual((child.returncode, out.decode().splitlines(),
                          without_refs_line(err.decode())),
                         (0, ['%d True' % THREADS] * 2, ''))


@unittest.skipUnless(FREE_THREADED,
                     'the interpreter has its lock: only a free-threaded build runs without it')
class WithoutTheLock(ModuleTestCase):
    """On the free-threaded build the module says that it needs no lock:
    importing it leaves the interpreter without one, and warns of nothing."""

    def test_import_leaves_the_lock_off(self):
        environment = dict(os.environ)
        environment.pop('PYTHON_GIL', None)
        child = subprocess.Popen(
            [sys.executable, '-W', 'error', '-c',
             'import sys, calculosVarios; print(sys._is_gil_enabled())'],
            env=environment, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        out, err = child.communicate()
        self.assertEqual((child.returncode, out.decode().strip(), without_refs_line(err.decode())),
                         (0, 'False', ''))


if __name__ == '__main__':
    unittest.main()
