"""Randomized calls of both functions held against the plain-Python model:
the same result or the same exception, message and traceback lines, the same
calls into the caller's objects in the same order, the same warnings, the
caller's handled exception left in place and the same reference counts.

Some cases run caller code inside the call where a caller can put it: a
garbage-collection storm (weakref callbacks and __del__ at every allocation
of a tracked object), a default codec written in Python that edits the
table, the rows and the keywords while it decodes, a methodcaller or partial
that keeps the keyword dictionary, exceptions left unnormalised by C code
whose instantiation raises, and values that only the rows hold, some at
several places of a row, whose release (a __del__ or a weakref callback)
edits the rows after theirs once a comparison or another release has left
them to the walk alone.

On 2.7 the cases are drawn as they always were.  On 3.x they also hold texts
of every width (1, 2 or 4 bytes a character) and numbers that 3.x's float()
takes its own way; the runs under other default encodings, which 2.7 alone
has, are skipped there.

Each case is built from its own seed, once for the module and once for the
model, so that objects counting their calls start alike.  A mismatch names
its case seed; CALCULOSVARIOS_CASE_SEED=<seed> runs that case alone and
CALCULOSVARIOS_SEED=<n> draws another set of cases."""

import collections
import ctypes
import functools
import gc
import operator
import os
import random
import sys
import textwrap
import unittest
import warnings
import weakref

import calculosVarios
import model
from hostileObjects import (CODEC_RUNS, POISON, THRESHOLDS, Boom, Refusing, SelfRefusing,
                            Unmatched, call_again, raise_unnormalised, same_copy)
from hostileObjects import FixedHashStr as OddHashText, FixedHashText as OddHashUnicode
from support import (METHODCALLER_HANDS_ANY_KEY, NUEVA_DEFINICION, PARTIAL_HANDS_ANY_KEY, PY3,
                     as_bytes, bytes_type, integer_types, long_type, module_entries, of_kind,
                     run_child, string_types, text_type, wide_char)

lookup = calculosVarios.getDatosEconomicosMedidas
check = calculosVarios.comprobacionArgumentosBoolean
NO_MATCH = lookup()

CASES = 20000
EMPTY_TUPLE = ()  # the interpreter's one empty tuple
# 3.8 hands a call's unpacking the caller's own dictionary of f(**kw).
CALLER_DICT_UNPACKED = sys.version_info[:2] == (3, 8)
BASE_SEED = int(os.environ.get('CALCULOSVARIOS_SEED', '20170612'))


class Marker(Exception):
    pass


# Texts and byte strings, whichever type each is on this generation.
STRINGS = string_types + (bytes_type,)


class Text(text_type):
    pass


class Bytes(bytes_type):
    pass


class Real(float):
    pass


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

    home = None  # the id of the row that holds it, for the changes to its own row

    def __eq__(self, other):
        self.note('==', type(other).__name__)
        return self.case.act(self.eq, self)

    def __ne__(self, other):
        self.note('!=', type(other).__name__)
        return self.case.act(self.ne, self)

    def __hash__(self):
        return 17


class Truth(Hostile):

    def __init__(self, case, answer):
        Hostile.__init__(self, case, 'truth')
        self.answer = answer

    def __bool__(self):
        self.note('truth')
        return self.case.act(self.answer)

    __nonzero__ = __bool__


class Number(Hostile):
    """A value whose float conversion answers as drawn."""

    def __init__(self, case, answer):
        Hostile.__init__(self, case, 'number')
        self.answer = answer

    def __float__(self):
        handled = sys.exc_info()[1]
        self.note('float', type(handled).__name__, handled is self.case.marker)
        if self.answer in ('refuse', 'refuse itself'):
            # Leaves the exception pending as a bare class and argument.
            raise_unnormalised(Refusing if self.answer == 'refuse' else SelfRefusing, self.label)
        elif self.answer == 'unjudgeable':
            # A class with an instance of another one for its value.
            raise_unnormalised(Unmatched, Marker(self.label))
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

    __next__ = next


class BadIterable(Hostile):

    def __init__(self, case, answer):
        Hostile.__init__(self, case, 'iterable')
        self.answer = answer

    def __iter__(self):
        self.note('iter')
        return self.case.act(self.answer)


class Release(object):
    """What the release of a dying value does to the rows while the call
    runs (see released()): to the row `offset` after its home, the row that
    holds it as the case is built, or to the table."""

    def __init__(self, case, kind, action, offset):
        self.case = weakref.ref(case)  # a cycle would keep the value from dying
        self.label, self.action, self.offset = case.label(kind), action, offset
        self.home = None

    def __call__(self, *ignored):
        released(self.case(), self.label, self.action, self.home, self.offset)


class Dying(object):
    """A value that only the rows hold, whose __del__ edits the table: the
    module must release it where the listing's statements do, and judge the
    rows after as they are then."""

    def __init__(self, case, action, offset):
        self.release = Release(case, 'dying', action, offset)

    def __del__(self):
        self.release()


class Fading(object):
    """The same through a weakref callback, the weakref kept by the case."""

    def __init__(self, case, action, offset):
        self.release = Release(case, 'fading', action, offset)
        case.callbacks.append(weakref.ref(self, self.release))


RELEASE_ACTIONS = ['drop'] * 9 + ['rename', 'match'] * 2 + ['empty'] * 4 + ['short'] * 2 + [
    'append', 'pop', 'clear']


def drop_dying(row):
    """The row's references to its dying values go: what the walk holds of
    them, only the walk holds now."""
    for k in range(3, 6):
        # Each release may change the row in its turn.
        if k < len(row) and isinstance(row[k], (Dying, Fading)):
            row[k] = None


def released(case, label, action, home, offset):
    """What a dying value does to the rows while the call runs: to the row
    `offset` after its home (the row of id `home`), or to the table."""
    if case is None or not case.calling:
        return
    case.log.append((label, 'released'))
    datos = case.datos
    if type(datos) not in (list, tuple):
        return
    if action in ('append', 'pop', 'clear'):
        if type(datos) is list:
            if action == 'append':
                datos.append([u'A', u'B', u'X', 4.5, 5, u'6'])
            elif action == 'pop' and datos:
                datos.pop()
            elif action == 'clear':
                del datos[:]
        return
    position = [i for i, row in enumerate(datos) if id(row) == home][:1] or [0]
    position = position[0] + offset
    row = datos[position] if 0 <= position < len(datos) else None
    if type(row) is not list:
        return
    if action == 'drop':
        drop_dying(row)
    elif action == 'rename':
        row[0:2] = [u'Z', u'C']
    elif action == 'match':
        row[0:3] = [u'A', u'B', u'X']
    elif action == 'empty':
        del row[:]
    elif action == 'short':
        del row[4:]


def _widths(text):
    """Texts of `text`'s length whose characters take 2 or 4 bytes on 3.x,
    some with the low bits of its own."""
    return [of_kind(text, 2), of_kind(text, 4), text[:-1] + wide_char(ord(text[-1]) + 0x100),
            text[:-1] + wide_char(ord(text[-1]) + 0x10000)]


# What 3.x adds to the draws (2.7 draws as it always has): texts of every
# width, and the numbers that only 3.x's float() takes or refuses as it does.
if PY3:
    TEXTS_OF_EVERY_WIDTH = dict((text, _widths(text) + [text + u'\u0100', u'\U0001f600'])
                                for text in (u'A', u'B'))
    KINDS_OF_3 = _widths(u'Instalaciones') + [u'Instalaciones'[:-1], u'\u0130nstalaciones']
    NUMBERS_OF_3 = [u'1_000', u'1__0', u'_1', u'\u0661\u0662', u'\uff11.5', wide_char(0x1d7cf),
                    u'\u2003 2.5\u2003', u'\u0131.5', u'1' * 70, 10 ** 400, -2 ** 63, 2 ** 64 + 1,
                    b'1_0', b'\xa02', bytearray(b'3.5'), u'inf', u'-nan', u'1e400']
else:
    TEXTS_OF_EVERY_WIDTH = {u'A': [], u'B': []}
    KINDS_OF_3 = NUMBERS_OF_3 = []


def generate_rows(case, rows, fail_at):
    for i, row in enumerate(rows):
        if i == fail_at:
            raise case.boom('generator')
        yield row


class Case(object):
    """One drawn call: which function, its arguments, the warnings action and
    whether it runs inside an except clause of the caller."""

    def __init__(self, seed, refusing=False, codec=False, releasing=False):
        self.seed, self.refusing = seed, refusing
        self.random = random.Random(seed)
        self.log, self.tracked, self.floats, self.raised = [], [], [], []
        # Values that only the rows hold, whose release edits the rows after:
        # drawn apart too.  The rows that hold them are emptied after the
        # call, so that none is left in a cycle of the case.
        self.releases = random.Random(seed ^ 0x2545f491)
        self.dying_rows, self.callbacks, self.homes = [], [], {}
        self.count, self.changes, self.datos, self.kw = 0, 0, None, None
        self.built = self.calling = False
        # The caller code that runs inside the call, drawn apart so that the
        # other draws stay as they were.
        hostile = self.hostile = random.Random(seed ^ 0x5bd1e995)
        self.storm = Storm(self) if hostile.random() < 0.06 else None
        self.holder_kind = (hostile.choice(['methodcaller', 'partial'])
                            if hostile.random() < 0.06 else None)
        self.holder = None
        self.codec_edits = [edit for edit in ('clear', 'rows', 'again')
                            if codec and hostile.random() < 0.4]
        self.codec_left = 3
        self.marker = Marker('handled by the caller')
        self.in_except = self.chance(0.3)
        self.warnings = self.pick(['always', 'always', 'error'])
        if self.chance(0.2):
            self.function, self.args = check, ()
            self.kw = self.check_keywords()
        elif releasing:
            self.function, self.kw = lookup, None
            self.args = self.releasing_arguments()
        else:
            self.function = lookup
            self.args, self.kw = self.lookup_arguments()
        # objects of the case's own; not the shared None, empty tuple and small texts
        self.tracked.extend(a for a in self.args if a is not None and a is not EMPTY_TUPLE
                            and not isinstance(a, integer_types + (float,) + STRINGS))
        if self.kw is not None:
            self.tracked.append(self.kw)
        # A loose storm also empties the caller's keywords and the rows'
        # values, with effects that depend on where it meets the call.
        self.allowed = None
        if self.storm is not None and hostile.random() < 0.4:
            self.allowed = self.values_as_drawn()
            self.storm.loose = self.allowed is not None

    def values_as_drawn(self):
        """For a lookup over rows of plain values: at each place of the
        result, what the conversion of a value there can give (the shorts
        of rows that caller code appends included); None otherwise."""
        if self.function is not lookup or type(self.datos) not in (list, tuple):
            return None
        plain = integer_types + (float, type(None)) + STRINGS
        allowed = [set(['None']) for _ in range(3)]
        for row in list(self.datos) + [[None, None, None, v, 1, 2] for v in
                                       ('1.5', '2', '-3.25', '0', 'nan', 'inf')]:
            if type(row) not in (list, tuple):
                return None
            for k, value in enumerate(row[3:6]):
                if type(value) not in plain:
                    return None
                try:
                    allowed[k].add(repr(float(value)))
                except (TypeError, ValueError, OverflowError):
                    pass
        return allowed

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

    def act(self, answer, probe=None):
        """What a hostile method gives back: an object, or `raise`, or a
        change to the walked list (or to the probe's own row) followed by an
        answer."""
        if isinstance(answer, tuple):
            change, row, answer = answer
            datos = self.datos
            self.changes += 1
            if self.changes > 3:
                pass  # a walk that grows the list on every row must end
            elif change in ('drop', 'drop dying'):
                # The values of the probe's row are left to the walk.
                home = self.homes.get(getattr(probe, 'home', None))
                if home is not None and change == 'drop dying':
                    drop_dying(home)
                elif home is not None and len(home) >= 6:
                    home[3:6] = [None, None, None]
            elif type(datos) is list:
                if change == 'append':
                    datos.append(row)
                elif change == 'insert':
                    datos.insert(0, row)
                elif change == 'pop' and datos:
                    datos.pop()
                elif change == 'clear':
                    del datos[:]
            elif change in ('grow', 'replace'):
                self.grow_check_copy(row, change == 'replace')
        if answer == 'raise':
            raise self.boom('answer')
        if answer in ('refuse', 'refuse itself', 'unjudgeable'):
            return 1.0
        return answer

    def grow_check_copy(self, probe, replacing=False):
        """A key added to the check's copy of the keywords, or (replacing)
        its first key replaced by another, at the same size."""
        def change(d):
            if replacing and d:
                del d[next(iter(d))]
            d['grown%d' % len(d)] = 1
        # Called through a methodcaller or partial, the dictionary that it
        # keeps: a copy must not see that.
        if self.holder is not None:
            held = held_keywords(self.holder)
            if held is not None:
                change(held)
            return
        # The copy of the keywords that the call owns: any dict holding the
        # probe but the caller's own.
        holder, holders = None, gc.get_referrers(probe)  # this frame among them
        for holder in holders:
            if type(holder) is dict and holder is not self.kw and any(
                    v is probe for v in holder.values()):
                change(holder)
        del holders, holder

    def answer(self, depth=0):
        choice = self.random.randrange(12 if depth == 0 else 9)
        if choice < 8:
            return [True, False, None, 0, 1, '', 'x', NotImplemented][choice]
        if choice == 8:
            return 'raise'
        if choice == 9:
            return Truth(self, self.pick([True, False, 2, 'x', 'raise']))
        change = self.pick(['append', 'insert', 'pop', 'clear'])
        if self.releases.random() < 0.15:
            change = 'drop'
        return (change, self.row(plain=True), self.answer(depth + 1))

    def probe(self):
        return Probe(self, self.answer(), self.answer())

    def fresh_float(self):
        value = float(self.pick(['1.5', '2', '-3.25', '0', 'nan', 'inf']))
        if self.storm is None:
            self.floats.append(value)
            self.tracked.append(value)
        # else only the row holds it, which the storm edits
        return value

    # --- the lookup's arguments -------------------------------------------------

    def text(self, likely, others):
        if self.chance(0.8):
            return likely
        choice = self.pick(others + ['probe', 'text', 'bytes', None, 1, b'\xff', u'\xe9', u''] +
                           TEXTS_OF_EVERY_WIDTH[likely])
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
        choice = self.pick([b'Instalaciones', 'text', None, b'\xff', 3, b'Instalaci\xf3n',
                            u'instalaciones', 'bytes', 'probe'] + KINDS_OF_3)
        if choice == 'text':
            return Text(model.INSTALACIONES)
        if choice == 'bytes':
            return Bytes(b'X')
        return self.probe() if choice == 'probe' else choice

    def value(self):
        choice = self.random.randrange(14)
        if choice < 4:
            return self.fresh_float()
        if choice == 4:
            return Number(self, self.pick([4.25, Real(0.5), 'x', 'raise', 3] + (
                ['refuse', 'refuse itself', 'unjudgeable'] if self.refusing else [])))
        if choice == 5:
            return self.probe()
        return self.pick([Real(2.5), 7, long_type(2), True, u'12', b' 2.5 ', b'1e3', u'1,5', u'',
                          None, u'\u0661', []] + NUMBERS_OF_3)

    def row(self, plain=False):
        if plain:
            items = [u'A', u'B', u'X', self.fresh_float(), 1, 2]
        else:
            items = [self.text(u'A', [u'Z', b'A', NUEVA_DEFINICION]),
                     self.text(u'B', [u'C', b'B']), self.kind(),
                     self.value(), self.value(), self.value()]
            if self.chance(0.04):
                items = items[:self.random.randrange(6)]
        shape = self.random.randrange(40) if not plain else 0
        if shape < 22:
            row = items
            if not plain and len(items) == 6 and self.releases.random() < 0.08:
                self.place_dying(items)
            self.make_home(items)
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
                              b'AB' + b'X' * self.random.randrange(6)])
        if not isinstance(row, tuple):
            self.tracked.append(row)
        return row

    def dying(self, action=None):
        """A value that only the rows will hold, and what its release does."""
        action = action or self.releases.choice(RELEASE_ACTIONS)
        offset = self.releases.choice([1, 1, 1, 1, 2])
        return (Fading if self.releases.random() < 0.25 else Dying)(self, action, offset)

    def place_dying(self, items, places=None, action=None):
        """One dying value at one or more of the row's value places."""
        places = places or self.releases.choice([[3], [4], [5], [3, 4], [3, 4], [3, 4], [3, 4],
                                                 [3, 5], [4, 5], [3, 4, 5], [3, 4, 5]])
        value = self.dying(action)
        for k in places:
            items[k] = value
        self.dying_rows.append(items)

    def make_home(self, items):
        """The row's probes and dying values know it, by its id (the case
        holds it)."""
        self.homes[id(items)] = items
        for item in items:
            if isinstance(item, Probe):
                item.home = id(items)
            elif isinstance(item, (Dying, Fading)):
                item.release.home = id(items)

    def releasing_row(self, name=None, dying=True, places=None, action=None):
        draw = self.releases
        if name is None and draw.random() < 0.45:
            name = self.dropping_probe()
        elif name is None:
            name = draw.choice([u'A', u'A', u'Z'])
        kind = model.INSTALACIONES if draw.random() < 0.1 else u'X'
        items = [name, u'B' if draw.random() < 0.85 else u'C', kind,
                 self.fresh_float(), draw.choice([1, 2.5, u'3']), self.fresh_float()]
        if dying:
            self.place_dying(items, places, action)
        self.make_home(items)
        self.tracked.append(items)
        return items

    def dropping_probe(self):
        """A name whose comparison leaves its row's values to the walk."""
        draw = self.releases
        return Probe(self, (draw.choice(['drop', 'drop dying']), None, draw.random() < 0.4),
                     False)

    def releasing_arguments(self):
        """A short table of list rows whose values are dying ones, some at
        several places of a row, and whose name may be a probe that leaves
        the row's values to the walk.  Half of the tables hold a chain: a
        row whose probe leaves its dying value to the walk, whose release
        (as the walk reads the next row) drops that row's references to
        its own dying value, held at several places; its release edits the
        rows after."""
        draw = self.releases
        rows = [self.releasing_row(dying=draw.random() < 0.75)
                for _ in range(draw.randrange(1, 6))]
        if draw.random() < 0.5:
            at = draw.randrange(len(rows) + 1)
            rows[at:at] = [
                self.releasing_row(self.dropping_probe(), places=draw.choice([[3, 4], [3, 4, 5]]),
                                   action='drop'),
                self.releasing_row(draw.choice([u'A', u'Z']),
                                   places=draw.choice([[3, 4], [3, 4], [3, 5], [4, 5], [3, 4, 5]]),
                                   action=draw.choice([a for a in RELEASE_ACTIONS if a != 'drop']))]
        self.datos = rows if draw.random() < 0.8 else tuple(rows)
        medida = NUEVA_DEFINICION if draw.random() < 0.1 else u'A'
        self.built = True
        return (self.datos, medida, u'B')

    def filler(self):
        """A row that surely misses: the bulk of a long table."""
        items = self.pick([[u'Z', u'B', u'X'], [u'A', u'C', u'X'], [u'A', u'B', model.INSTALACIONES],
                           [b'Z', b'B', b'X'], [u'A', b'C', b'Instalaciones']])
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
                         and all(isinstance(x, STRINGS + (int, float)) for x in r))
        else:
            datos = self.pick([None, 3, Opaque(), b'ABX123', u'', u'ABXyz'])
        self.datos = datos
        return datos

    def lookup_arguments(self):
        values = [self.measures(), self.text(u'A', [NUEVA_DEFINICION, b'A', NUEVA_DEFINICION
                                                     .encode('utf-8')]),
                  self.text(u'B', [b'B'])]
        given = self.pick([0, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4])
        args = tuple(values[:given]) + ((Opaque(),) if given == 4 else ())
        kw = {}
        for i in range(min(given, 3), 3):
            spelling = self.random.randrange(6)
            name = model.PARAMETERS[i]
            if spelling < 3:
                kw[[name, text_type(name), Bytes(as_bytes(name))][spelling]] = values[i]
            elif spelling == 4:
                # The scan compares a unicode one through the default codec.
                odd = OddHashUnicode if self.hostile.random() < 0.5 else OddHashText
                kw[odd(name)] = values[i]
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
                wrong = self.pick([name, text_type(name), Bytes(as_bytes(name)), Text(name),
                                   OddHashText(name)])
            kw[wrong] = self.value()
        if self.hostile.random() < 0.03:
            # Its equality interrupts the direct lookup of nombreMedida, which
            # counts it as not found.
            kw[Colliding('medida', 'nombreMedida', self, KeyboardInterrupt)] = self.value()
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
            key = self.pick(['a%d' % i, u'u%d' % i, Bytes(as_bytes('b%d' % i)), u'\xe9%d' % i,
                             Text(u't%d' % i)]) if self.chance(0.95) else FickleKey('f%d' % i)
            choice = self.random.randrange(16)
            if choice < 11:
                value = [False, True, 0, 1, 0.0, 1.0, long_type(0), None, '', [], 2][choice]
            elif choice < 14:
                value = Probe(self, self.answer(1), self.answer(1))
            elif choice == 14:
                value = Truth(self, self.pick([True, False, 'raise']))
            else:
                value = Probe(self, None, None)
                # 3.x's dictionary iterator also sees keys replaced at the
                # same size.
                change = self.hostile.choice(['grow', 'replace']) if PY3 else 'grow'
                value.eq = (change, value, False)
            kw[key] = value
        if self.chance(0.04):
            kw[self.pick([1, Impostor(self)])] = True
        if not kw and self.chance(0.5):
            return None
        self.kw = kw
        return kw

    # --- running it ---------------------------------------------------------------

    def make_holder(self):
        """A methodcaller or partial of the call, whose keyword dictionary
        only it holds; the keys' equality keeps quiet while it is made, as
        while the case is built."""
        self.built = False
        try:
            if self.holder_kind == 'methodcaller':
                self.holder = operator.methodcaller(self.function.__name__, *self.args,
                                                    **dict(self.kw or {}))
            else:
                self.holder = functools.partial(self.function, *self.args,
                                                **dict(self.kw or {}))
        finally:
            self.built = True

    def invoke_module(self):
        if self.holder_kind is not None:
            self.make_holder()
            if self.holder_kind == 'methodcaller':
                return self.holder(calculosVarios)
            return self.holder()
        if self.kw is None:
            return self.function(*self.args)
        return self.function(*self.args, **self.kw)

    def invoke_model(self):
        """The model gets the dictionary that the module's function gets:
        the methodcaller's own, a copy of the partial's, or the caller's."""
        kw = self.kw
        refused = model.REFUSED_BEFORE_THE_CALL
        if self.holder_kind is not None:
            self.make_holder()
            held = held_keywords(self.holder)
            if self.holder_kind == 'methodcaller':
                kw = held
                refused = refused and not METHODCALLER_HANDS_ANY_KEY
            elif held is not None:
                # partial hands its function a copy of its keywords, which
                # compares keys that collide
                refused = refused and not PARTIAL_HANDS_ANY_KEY
                try:
                    kw = dict.copy(held)
                except BaseException as error:
                    raise model.Raised(error, [], [])
            else:
                kw = None
        elif PY3 and kw is not None and not CALLER_DICT_UNPACKED:
            # Before the function runs, 3.x's call site merges **kw into a
            # dictionary of its own (from 3.9), comparing keys that collide:
            # the same call site, of a function that keeps the dictionary it
            # gets, makes the same calls.
            try:
                kw = functools.partial(_keywords_as_given, *self.args, **kw).keywords
            except BaseException as error:
                raise model.Raised(error, [], [])
        return (model.check if self.function is check else model.lookup)(self.args, kw, refused)

    # --- caller code inside the call ------------------------------------------------

    def codec_ran(self, what):
        """The default codec written in Python decodes or encodes: the same
        edits at the same points for the module and the model."""
        self.log.append(('codec', what))
        if self.codec_left <= 0:
            return
        self.codec_left -= 1
        if 'clear' in self.codec_edits:
            for kept in (self.kw, held_keywords(self.holder)):
                if kept is not None:
                    kept.clear()
        if 'rows' in self.codec_edits and type(self.datos) is list:
            for row in self.datos:
                if type(row) is list and len(row) >= 6:
                    row[3:6] = [None, None, None]
            if self.datos:
                self.datos.pop()
        if 'again' in self.codec_edits:
            call_again()


def _keywords_as_given(*args, **kw):
    """Never called: functools.partial keeps the keywords of its own call."""


def held_keywords(holder):
    """The keyword dictionary that a methodcaller or partial keeps."""
    if isinstance(holder, functools.partial):
        return holder.keywords
    for held in gc.get_referents(holder) if holder is not None else ():
        if type(held) is dict:
            return held
    return None


class Storm(object):
    """A garbage-collection storm during the module's call: with threshold
    1, every allocation of a tracked object starts a collection, which frees
    one link (a cycle) of a chain; its weakref callback and the __del__ of
    what it held edit the rows and call the module again, and plant the next
    link.  The edits replace the rows' plain items by equal new ones: their
    effect on the outcome is nil wherever they run, so the model, which
    meets the storm after its call, must agree; the items replaced are freed
    (only the row holds them), and made floats take their memory at once, so
    a freed item that the module still uses shows as another value."""

    LINKS = 12

    class Link(object):
        pass

    class Deleted(object):

        def __init__(self, storm):
            self.storm = storm

        def __del__(self):
            self.storm.edits()
            self.storm.take_spares(32)

    def __init__(self, case):
        self.case = case
        self.loose = False
        self.left = self.pending = 0
        self.refs, self.spares = [], []

    def begin(self, during_call):
        self.left = self.LINKS
        gc.disable()
        # Links are made where no collection runs (here, and inside the
        # collection that frees the last), so they stay in the youngest
        # generation, which those collections free.
        self.take_spares(2000)
        self.plant()
        if during_call:
            gc.set_threshold(1)
            gc.enable()

    def end(self):
        gc.disable()
        gc.set_threshold(*THRESHOLDS)
        # The links left are young: collecting the youngest generation frees
        # them, and costs little.
        for generation in [0] * (2 * self.LINKS) + [2, 2]:
            if self.pending <= 0 and self.left <= 0:
                break
            gc.collect(generation)
        del self.spares[:], self.refs[:]

    def take_spares(self, count):
        """Keeps objects of the kinds whose spares the interpreter reuses
        without allocating (3-tuples, as the result is, and lists): new ones
        are allocated then, and they outnumber the threshold."""
        self.spares.extend(tuple([self, self, self]) for _ in range(count))
        self.spares.extend([self] for _ in range(count // 4))

    def plant(self):
        if self.left <= 0:
            return
        self.left -= 1
        self.pending += 1
        first, second = self.Link(), self.Link()
        first.other, second.other = second, first
        first.deleted = self.Deleted(self)
        self.refs.append(weakref.ref(first, self.collected))

    def collected(self, reference):
        self.pending -= 1
        self.edits()
        self.plant()
        self.take_spares(32)

    def edits(self):
        try:
            if type(self.case.datos) in (list, tuple):
                for row in self.case.datos:
                    if type(row) is list:
                        row[:] = [same_copy(item) for item in row]
            if self.loose:
                self.drop()
            self.spares.extend(same_copy(POISON) for _ in range(8))
            call_again()
        except Exception:
            pass

    def drop(self):
        """The loose storm's edits: the caller's keywords emptied, the rows'
        values set to None."""
        case = self.case
        for kept in (case.kw, held_keywords(case.holder)):
            # 3.8 unpacks the caller's own dictionary into the call's names
            # and values, and a collection that its allocation starts may
            # run this: the names it hands the function are then cut short,
            # with no names in their place (the interpreter's fault).
            if kept is not None and not (kept is case.kw and CALLER_DICT_UNPACKED):
                kept.clear()
        for row in case.datos:
            if type(row) is list and len(row) >= 6:
                row[3:6] = [None, None, None]


# The default codec written in Python (hostileObjects' cvedits) lets the case
# being called edit while it runs.
CODEC_CASES = []


def _codec_ran(where):
    if CODEC_CASES and CODEC_CASES[-1].calling:
        CODEC_CASES[-1].codec_ran(where)


CODEC_RUNS.append(_codec_ran)


class Colliding(str):
    """A parameter name whose hash is another one's, so that the direct
    lookup of the other meets it; once the call is under way its
    comparison fails."""

    def __new__(cls, name, other, case, error=Boom):
        self = str.__new__(cls, name)
        self.other, self.case, self.error = other, case, error
        return self

    def __hash__(self):
        return hash(self.other)

    def __eq__(self, other):
        if not self.case.built:
            return NotImplemented
        self.case.log.append(('colliding', str.__str__(self), str(other)))
        error = self.error('colliding')
        self.case.raised.append(error)
        raise error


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

    def __repr__(self):
        return '<%s>' % self.label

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
    """The outcome of the call, with the caller code that runs inside it."""
    if case.storm is not None:
        case.storm.begin(during_call=of_module)
    case.calling = True
    CODEC_CASES.append(case)
    try:
        return attempt_call(case, of_module)
    finally:
        CODEC_CASES.pop()
        case.calling = False
        if case.storm is not None:
            case.storm.end()


# Called with an error pending, a function of ctypes.pythonapi raises it.
_error_occurred = ctypes.pythonapi.PyErr_Occurred
_error_occurred.restype, _error_occurred.argtypes = ctypes.c_void_p, []


def error_left_set():
    """The error that the module's call left set beside its result, or None."""
    try:
        _error_occurred()
    except BaseException as error:
        return error
    return None


def attempt_call(case, of_module):
    try:
        result = case.invoke_module() if of_module else case.invoke_model()
        left = error_left_set() if of_module else None
        if left is not None:
            return ('returned with an exception set', type(left).__name__, str(left),
                    describe(case, True, result, None, None))
    except model.Raised as raised:
        if of_module:
            raise
        outcome = describe(case, False, None, raised.error, raised.entries)
        forget_tracebacks([raised.error])
        return outcome
    except BaseException:
        if not of_module:
            raise
        # not the traceback in a local: it holds this frame
        outcome = describe(case, False, None, sys.exc_info()[1],
                           module_entries(sys.exc_info()[2]))
        forget_tracebacks([sys.exc_info()[1]])
        return outcome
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


def forget_tracebacks(errors):
    """3.x keeps on each exception the traceback of its last raise, whose
    frames hold their locals: the listing's rows and values for the model,
    none for the module.  The outcome is known: they go."""
    if not PY3:
        return
    seen = []
    errors = list(errors)
    while errors:
        error = errors.pop()
        if error is None or any(error is other for other in seen):
            continue
        seen.append(error)
        error.__traceback__ = None
        errors += [error.__context__, error.__cause__]


def observe(seed, of_module, refusing=False, codec=False, releasing=False):
    case = Case(seed, refusing, codec, releasing)
    # A collection in the middle would free the cycles of one run and not
    # of the other; the counts of both must see the same objects.
    gc.disable()
    try:
        before = [sys.getrefcount(o) for o in case.tracked]
        outcome, caught, kept = call_in_place(case, of_module)
        forget_tracebacks(case.raised)
        # What a methodcaller makes of its keywords at its first call (3.13)
        # goes with it.
        case.holder = None
        after = [sys.getrefcount(o) for o in case.tracked]
    finally:
        for row in case.dying_rows:
            del row[:]
        gc.enable()
    return {'outcome': outcome, 'calls into the caller': case.log, 'warnings': caught,
            'handled exception kept': kept,
            'reference counts changed': [b - a for a, b in zip(before, after)],
            'allowed': case.allowed}


def loose_problem(got, wanted):
    """Where the outcome of a loose storm cannot be compared: what must hold
    all the same.  The end state of the caller's objects is the same (every
    edit made, the call's references released), the caller's handled
    exception is kept, and a result is a triple of None and floats that the
    values as they were read give, or the no-match triple."""
    for aspect in ('reference counts changed', 'handled exception kept'):
        if got[aspect] != wanted[aspect]:
            return aspect
    outcome = got['outcome']
    if outcome[0] == 'raised':
        return 'SystemError' if outcome[1] == 'SystemError' else None
    if outcome == ('no match',):
        return None
    if outcome[:2] != ('returned', 'tuple') or len(outcome[2]) != 3:
        return 'the result is not a triple'
    for allowed, (kind, text, _) in zip(got['allowed'], outcome[2]):
        if kind not in ('float', 'NoneType') or text not in allowed:
            return 'a value of the result is none that the rows held'
    return None


def mismatch(seed, refusing=False, codec=False, releasing=False):
    """None, or a description of where module and model part ways."""
    try:
        got, wanted = (observe(seed, True, refusing, codec, releasing),
                       observe(seed, False, refusing, codec, releasing))
    except Exception as error:
        return 'case seed %d: the case itself failed: %r' % (seed, error)
    if got['allowed'] is not None:
        problem = loose_problem(got, wanted)
        if problem:
            return ('case seed %d (replay: CALCULOSVARIOS_CASE_SEED=%d), in a loose storm: %s\n'
                    '  module: %r\n  model:  %r' % (seed, seed, problem, got, wanted))
        return None
    for aspect in sorted(got):
        if got[aspect] != wanted[aspect]:
            return ('case seed %d (replay: CALCULOSVARIOS_CASE_SEED=%d): %s\n  module: %r\n'
                    '  model:  %r' % (seed, seed, aspect, got[aspect], wanted[aspect]))
    return None


def run_cases(count, base=BASE_SEED, refusing=False, codec=False, name_cases=False,
              releasing=False):
    """The mismatches of `count` cases drawn from `base`."""
    if 'CALCULOSVARIOS_CASE_SEED' in os.environ:
        seeds = [int(os.environ['CALCULOSVARIOS_CASE_SEED'])]
    else:
        seeds = [base * 100000 + i for i in range(count)]
    found = []
    for seed in seeds:
        if name_cases:
            sys.stderr.write('running case seed %d\n' % seed)
        problem = mismatch(seed, refusing, codec, releasing)
        if problem:
            found.append(problem)
    return found


class AgainstModel(unittest.TestCase):

    def assertNoMismatch(self, found, cases):
        self.assertEqual(found, [], '%d of %d cases differ; the first ones:\n%s'
                         % (len(found), cases, '\n'.join(found[:5])))

    def test_random_calls(self):
        self.assertNoMismatch(run_cases(CASES), CASES)

    def mismatchesInChild(self, setup, cases, base=BASE_SEED, codec=False):
        """What a child interpreter that runs `setup` first finds: '' or a
        description of the mismatches, or of its crash."""
        try:
            self.assertNoMismatchInChild(setup, cases, base, codec)
        except AssertionError as error:
            return str(error)
        return ''

    def assertNoMismatchInChild(self, setup, cases, base=BASE_SEED, codec=False):
        # The child names each case on stderr before it runs it, so that a
        # crash names the case it crashed in.
        code = textwrap.dedent('''
            import sys
            reload(sys)  # as a caller does, for sys.setdefaultencoding
            import test_differential
            %s
            for problem in test_differential.run_cases(%d, %d, codec=%r, name_cases=True):
                print(problem)
            ''') % (setup, cases, base, codec)
        rc, out, err = run_child(code)
        lines = err.splitlines()
        unnamed = [line for line in lines if not line.startswith('running case seed ')]
        self.assertEqual((rc, unnamed), (0, []), '%s: exit status %d after %s\n%s' % (
            setup, rc, lines[-1] if lines else 'no case', '\n'.join(unnamed)[-3000:]))
        self.assertEqual(out, '', '%s:\n%s' % (setup, out[:3000]))

    @unittest.skipIf(PY3, '3.x has no default encoding: the module never decodes a byte string')
    def test_random_calls_under_other_default_encodings(self):
        # The default encoding decides how byte strings compare with texts
        # and how keys show in messages; a child interpreter can change it.
        # idna has no backslashreplace; cp1252 decodes through Python code;
        # cvnoencode cannot encode a key for a message.
        found = [self.mismatchesInChild(
            'sys.setdefaultencoding(%r)' % encoding, cases)
            for encoding, cases in [('latin-1', CASES // 6), ('utf-8', CASES // 6),
                                    ('idna', CASES // 20), ('cp1252', CASES // 20),
                                    ('cvnoencode', CASES // 20)]]
        found = [problem for problem in found if problem]
        self.assertEqual(found, [], '\n\n'.join(found))

    @unittest.skipIf(PY3, '3.x has no default codec: the module never decodes a byte string')
    def test_random_calls_under_a_default_codec_written_in_python(self):
        # It edits the table, the rows and the caller's keywords, and calls
        # the module again, while the module decodes or encodes through it.
        self.assertNoMismatchInChild(
            'sys.setdefaultencoding("cvedits")',
            CASES // 8, BASE_SEED + 2, codec=True)

    def test_random_calls_whose_releases_edit_the_rows(self):
        # Values that only the rows hold, some at several places of a row,
        # left to the walk alone by caller code (a comparison, another
        # value's release), whose release changes, empties or makes match
        # the rows after theirs, or grows or shrinks the table.
        found = run_cases(CASES // 5, BASE_SEED + 3, releasing=True)
        self.assertNoMismatch(found, CASES // 5)

    def test_random_calls_with_exceptions_that_cannot_be_taken(self):
        found = run_cases(CASES // 6, BASE_SEED + 1, refusing=True)
        self.assertNoMismatch(found, CASES // 6)


if __name__ == '__main__':
    unittest.main()
