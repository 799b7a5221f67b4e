# -*- coding: utf-8 -*-
"""The Python half of the fuzzing harness (fuzzCalls.cpp runs it).

The fuzzer's bytes are a small program: two header bytes, then operations
of a stack machine that build the call's objects (texts and byte strings, numbers,
lists, tuples, dicts, generators, and objects of the classes below, whose
equality, float conversion, item reads, truth value or iteration answer
oddly, raise, or grow and shrink the table being walked, and values whose
release edits the rows, and cycles whose finalizers edit the first row at
the call's first collection), and at the end say which function is called
with which positional and keyword arguments.

The first byte is a header (the function, warnings, the default encoding,
who holds the rows and keywords), the second says which caller code runs
inside the call: a default codec written in Python, a garbage-collection
storm, and keyword dictionaries that a methodcaller or partial keeps.

Each input is built twice from its bytes.  The first copy goes through the
project's plain-Python model (tests/model.py, which runs the listing
functions/calculosVarios.listing.py), the second through the module itself.  Then
the checks: both give the same outcome (result, or exception type, message
and traceback lines), the caller's objects see the same calls in the same
order, a result is a triple of floats and None (None, False or True from the
check), a lookup without a match gives the shared no-match triple, the
reference counts of everything the program built are as before the call, and
the caller's handled exception is as before (the C++ half checks that one,
and that a result never comes with an exception set).  A failed check raises
AssertionError, which the C++ half turns into a crash for the fuzzer.

encode() turns a readable program into bytes, for the seed corpus.
"""

import functools
import gc
import operator
import os
import sys
import traceback
import warnings
import weakref

import calculosVarios

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests'))
import model  # noqa: E402  (tests/model.py, beside the differential test)
from hostileObjects import (CODEC_RUNS, POISON, SUBCLASS_CHECKS, THRESHOLDS,  # noqa: E402
                            FixedHashBytes, FixedHashText, Refusing, SelfRefusing, Unmatched,
                            call_again, raise_unnormalised, same_copy)
from hostileObjects import Boom as Hostile  # noqa: E402

lookup = calculosVarios.getDatosEconomicosMedidas
check = calculosVarios.comprobacionArgumentosBoolean
NO_MATCH = lookup()

# The names of both generations: on Python 3 texts are str and byte
# strings bytes; on 2.7 unicode and str.
PY3 = sys.version_info[0] >= 3
TEXT = type(u'')
BYTES_TYPE = type(b'')
INTEGERS = (int, type(2 ** 64))
TEXT_TYPES = (TEXT, BYTES_TYPE)

SOURCE_PATH = 'Brenoxa\\librerias\\enlaceDatos_v4710\\calculosVarios.py'
QUALIFIED = 'pyx.Brenoxa.librerias.enlaceDatos_v4710.calculosVarios.'
ENTRY_NAMES = {lookup: QUALIFIED + 'getDatosEconomicosMedidas',
               check: QUALIFIED + 'comprobacionArgumentosBoolean'}
NUEVA_DEFINICION = u'Nueva definici\xf3n de las instalaciones'

# Header byte: bit 1 calls the check instead of the lookup, bit 2 turns
# warnings into errors, bits 4 and 8 pick the default encoding (on 2.7: on
# Python 3 it is always UTF-8, and the bits do nothing), bit 16 hands
# the check a keyword dictionary that only the call holds, as the interpreter
# does for explicit keywords, and with bit 32 the table alone holds its rows
# and their items, and shrinking it drops them: whatever the module still
# uses of them must hold a reference of its own (their reference counts are
# not checked then); with bit 64 the caller calls handling no exception,
# else from inside an except clause.
ENCODINGS = ['ascii', 'ascii', 'utf-8', 'latin-1']
FRESH_KEYWORDS = 16
DISPOSABLE_ROWS = 32
NOTHING_HANDLED = 64

# Second byte, the caller's own code running inside the call: bits 1 and 2
# pick a default codec (on 2.7) in place of the header's encoding (the codec below,
# written in Python, which decodes and encodes ASCII and makes the edits of
# bits 32 to 128 while it runs; idna; cp1252, whose decoding runs Python
# code); bit 4 starts a garbage-collection storm during the module's call;
# bit 8 calls through operator.methodcaller and bit 16 through
# functools.partial, which keep the keyword dictionary.  The edits: 32 the
# table and its rows, 64 the caller's keyword dictionaries emptied (by the
# codec only: a storm runs at other points in the model), 128 the module
# called again.
CODECS = [None, 'cvedits', 'idna', 'cp1252']
STORM = 4
METHODCALLER = 8
PARTIAL = 16
EDIT_ROWS = 32
DROP_KEYWORDS = 64
CALL_AGAIN = 128
MAX_CODEC_EDITS = 3
STORM_LINKS = 12

# ---------------------------------------------------------------------------
# What the programs build from.

TEXTS = [u'', u'A', u'B', u'X', u'Instalaciones', NUEVA_DEFINICION, u'instalaciones',
         u'Instalacione', u'Instalacionez', u'25', u'1200', u'3.5', u' 12 ', u'1,5', u'x',
         u'1e3', u'-0', u'inf', u'nan', u'-Infinity', u'0x10', u'\u0661\u0662',
         u'\uff11.5', u'1_0', u'\xf3', u'Nueva definicion de las instalaciones', u'Medida',
         u'Conjunto', u'1e-400', u'+.5', u'5.', u'\t7\n', u'\x00', u'1e', u'..', u'12\x00',
         u'1' * 40, u'A\u0301', u'1e500', u'0.1', u'  ', u'\U0001f600', u'Instalaciones ',
         u'NaN', u'+inf', u'9' * 400, u'4e', u'.', u'-', u'1.5\u00a0']
BYTES = [b'', b'A', b'B', b'Instalaciones', NUEVA_DEFINICION.encode('utf-8'), b'\xf3',
         b'Instalaci\xf3nes', b'25', b' 3.5 ', b'1,5', b'nan', b'\x80abc', b'Medida', b'12\x00',
         b'1e3', b'Conjunto', b'X', b'7', b'inf', b'\xff' * 3]
FLOATS = [0.0, -0.0, 1.0, 3.5, float('nan'), float('inf'), float('-inf'), 1e300, 5e-324,
          25.0, 1200.0, -2.5]
KEYWORDS = ['datosEconomicosMMCex', 'nombreMedida', 'nombreConjunto', u'datosEconomicosMMCex',
            u'nombreMedida', u'nombreConjunto', 'nombremedida', u'medici\xf3n', 'x' * 300,
            7, 2.5, 'a', 'b', 'c', u'd', 'e\x00f', u'Conjunto\x00', 'medici\xc3\xb3n',
            # keys made afresh for each build (see hostile_key)
            ('colliding', 'medida'), ('colliding', 'nombreMedida'),
            ('fixed text', u'nombreConjunto'), ('fixed text', u'nombreMedida'),
            ('fixed text', u'datosEconomicosMMCex'), ('fixed bytes', 'nombreConjunto'),
            ('fixed text', u'bogus'), ('fixed text', u'a..b')]

OPS = ['none', 'true', 'false', 'int', 'bigint', 'float', 'text', 'bytes', 'rawtext',
       'rawbytes', 'list', 'tuple', 'dict', 'gen', 'row', 'eq', 'floaty', 'seq', 'oldseq',
       'mapping', 'subclass', 'dup', 'swap', 'arg', 'kw', 'iterator', 'truth', 'pop', 'pick',
       'defaults', 'later', 'dying', 'drops', 'cycle']
# Operations followed by one operand byte; raw texts by a length and the bytes.
ONE_OPERAND = set(['int', 'bigint', 'float', 'text', 'bytes', 'list', 'tuple', 'dict', 'eq',
                   'floaty', 'mapping', 'iterator', 'truth', 'kw', 'pick', 'dying', 'cycle'])
TWO_OPERANDS = set(['gen', 'seq', 'oldseq', 'later', 'drops'])

MAX_STACK = 64
MAX_GROWTH = 24
MAX_CHAIN = 100
MAX_CYCLES = 4


class Run(object):
    """What one build of an input shares: the log of calls into the
    caller's objects, the table that they grow and shrink, the objects that
    the shrinking took out (kept, so that their counts stay), and the
    objects whose counts are checked."""

    builds = 0

    def __init__(self):
        Run.builds += 1
        self.serial = Run.builds  # what a dying value of this build knows of it
        self.log = []
        self.table = None
        self.growth = 0
        self.graveyard = []
        self.built = []
        self.tags = 0
        self.medida = self.conjunto = u'A'
        self.disposable = False
        self.mood = 0
        self.calling = False  # caller code edits only while the call runs
        self.kwargs = self.holder = None
        self.codec_edits = 0
        self.storm_left = self.storm_pending = 0
        self.storm_refs, self.ballast = [], []
        self.refs = []  # of the fading values
        self.cycles = []  # the actions of the first row's finalizers

    def tag(self):
        self.tags += 1
        return self.tags


RUN = [Run()]


def log(*event):
    RUN[0].log.append(event)


def describe(obj):
    """A text for the log that names obj without holding it."""
    tag = getattr(obj, 'tag', None)
    if isinstance(tag, int):
        return '#%d' % tag
    if isinstance(obj, TEXT_TYPES + INTEGERS + (float,)) or obj is None:
        return '%s %r' % (type(obj).__name__, obj)
    return type(obj).__name__


def fresh_text(obj):
    """An object with the text of obj, new unless the interpreter shares it
    (the empty and one-character texts), or u'A'."""
    if type(obj) in TEXT_TYPES:
        return obj[:1] + obj[1:] if len(obj) >= 2 else obj
    return u'A'


def grow(where):
    """Appends a new row to the table being walked: in turn a row that
    matches the call's names, one that does not, and one too short."""
    run = RUN[0]
    if run.table is None or run.growth >= MAX_GROWTH:
        return
    kind = run.growth % 3
    run.growth += 1
    log('grow', where)
    if kind == 0:
        run.table.append([fresh_text(run.medida), fresh_text(run.conjunto), u'Mejora', 1.25,
                          u'2.5', 3])
    elif kind == 1:
        run.table.append([u'Otra', u'Otro', u'Instalaciones', 4, 5, 6])
    else:
        run.table.append([u'Corta'])


def shrink(where):
    """Takes the last row out of the table being walked: kept, or dropped
    when the table alone held it."""
    run = RUN[0]
    if run.table:
        log('shrink', where)
        row = run.table.pop()
        if not run.disposable:
            run.graveyard.append(row)


def swell(me, where):
    """Adds a keyword to every dictionary that holds `me` and that the
    program did not build: the check's own copy of its keywords; or, when a
    methodcaller or partial keeps the keywords, to that dictionary only."""
    log('swell', where)
    if RUN[0].holder is not None:
        held = held_keywords(RUN[0])
        if held is not None:
            held['swell%d' % len(held)] = 0
        return
    built = RUN[0].built
    holder, holders = None, gc.get_referrers(me)  # this frame among them
    for holder in holders:
        if type(holder) is dict and 'tag' not in holder and len(holder) < 64:
            for obj in built:
                if obj is holder:
                    break
            else:
                holder['swell%d' % len(holder)] = 0
    del holders, holder


class Halt(StopIteration):
    pass


class OldError:
    """An old-style class raised as an exception."""

    def __str__(self):
        return 'old-style error'


def answer(behaviour, me, other, where):
    """What a comparison of the Answering object `me` answers."""
    if behaviour == 0:
        return True
    if behaviour == 1:
        return False
    if behaviour == 2:
        return None
    if behaviour == 3:
        return 0
    if behaviour == 4:
        return 'x'
    if behaviour == 5:
        return NotImplemented
    if behaviour == 6:
        raise Hostile('%s of #%d' % (where, me.tag))
    if behaviour == 7:
        return Truth(RUN[0].tag(), 2)
    if behaviour == 8:
        return Truth(RUN[0].tag(), 0)
    if behaviour == 9:
        grow(where)
        return False
    if behaviour == 10:
        shrink(where)
        return False
    if behaviour == 11:
        return me.value == other
    if behaviour == 12:
        raise KeyboardInterrupt('%s of #%d' % (where, me.tag))
    if behaviour == 13:
        grow(where)
        return True
    if behaviour == 14:
        return Truth(RUN[0].tag(), 1)
    if behaviour == 15:
        return me.value
    swell(me, where)
    return behaviour == 17


class Answering(object):
    """== and != answer as their behaviours say, after answering False to
    the first `after` comparisons."""

    def __init__(self, tag, eq, ne, value, after=0):
        self.tag, self.eq, self.ne, self.value, self.after = tag, eq, ne, value, after
        # How many of these lead to the innermost value, each of whose
        # comparisons may compare the next one.
        self.chain = (value.chain if isinstance(value, Answering) else 0) + 1

    def __repr__(self):
        return '<Answering #%d>' % self.tag

    def __eq__(self, other):
        log('eq', self.tag, describe(other))
        if self.after > 0:
            self.after -= 1
            return False
        return answer(self.eq, self, other, 'eq')

    def __ne__(self, other):
        log('ne', self.tag, describe(other))
        if self.after > 0:
            self.after -= 1
            return False
        return answer(self.ne, self, other, 'ne')

    __hash__ = object.__hash__


class Truth(object):
    """A truth value that is true or false, raises, or shrinks the table."""

    def __init__(self, tag, behaviour):
        self.tag, self.behaviour = tag, behaviour % 4

    def __repr__(self):
        return '<Truth #%d>' % self.tag

    def __nonzero__(self):
        log('nonzero', self.tag)
        if self.behaviour == 2:
            raise Hostile('truth of #%d' % self.tag)
        if self.behaviour == 3:
            shrink('truth')
        return self.behaviour == 1

    __bool__ = __nonzero__


class Disguised(Exception):
    """An exception class whose instances are Hostile ones: `raise Disguised`
    sets the exception (Disguised, a Hostile instance)."""

    def __new__(cls, *args):
        return Hostile('disguised')



class Floaty(object):
    """float() of it answers as its behaviour says."""

    def __init__(self, tag, behaviour):
        self.tag, self.behaviour = tag, behaviour % 12

    def __repr__(self):
        return '<Floaty #%d>' % self.tag

    def __float__(self):
        log('float', self.tag)
        b = self.behaviour
        if b == 0:
            return float(self.tag)
        if b == 1:
            raise ValueError('float of #%d' % self.tag)
        if b == 2:
            return 3
        if b == 3:
            return FloatSub(2.5)
        if b == 4:
            raise KeyboardInterrupt('float of #%d' % self.tag)
        if b == 5:
            grow('float')
            return 1.5
        if b == 6:
            shrink('float')
            raise Hostile('float of #%d' % self.tag)
        if b == 8:
            raise Disguised
        if b == 9:
            raise_unnormalised(Refusing, 'float of #%d' % self.tag)
        if b == 10:
            raise_unnormalised(SelfRefusing, 'float of #%d' % self.tag)
        if b == 11:
            raise_unnormalised(Unmatched, Hostile('float of #%d' % self.tag))
        return float('nan')


class Seq(object):
    """A row that is not a list: items through __getitem__, which at item
    `at` raises or answers oddly, as its behaviour says."""

    def __init__(self, tag, behaviour, items):
        self.tag, self.items = tag, items
        self.behaviour, self.at = behaviour % 6, behaviour // 6 % 6

    def __repr__(self):
        return '<Seq #%d>' % self.tag

    def __getitem__(self, k):
        log('getitem', self.tag, describe(k))
        if k == self.at:
            b = self.behaviour
            if b == 1:
                raise KeyError(k)
            if b == 2:
                raise TypeError('item %r of #%d' % (k, self.tag))
            if b == 3:
                return Truth(RUN[0].tag(), k)
            if b == 4:
                grow('getitem')
            if b == 5:
                shrink('getitem')
        return self.items[k]


class OldSeq:
    """An old-style row."""

    def __init__(self, tag, behaviour, items):
        self.tag, self.items, self.fails = tag, items, behaviour % 7

    def __repr__(self):
        return '<OldSeq #%d>' % self.tag

    def __getitem__(self, k):
        log('oldgetitem', self.tag, describe(k))
        if k == self.fails:
            raise OldError()
        return self.items[k]


class Rows(object):
    """A table walked through a generator, which ends as its behaviour says."""

    def __init__(self, tag, behaviour, rows):
        self.tag, self.behaviour, self.rows = tag, behaviour % 5, rows

    def __repr__(self):
        return '<Rows #%d>' % self.tag

    def __iter__(self):
        log('iter', self.tag)
        for row in self.rows:
            yield row
            if self.behaviour == 4:
                grow('generator')
        if self.behaviour == 1:
            raise Hostile('end of #%d' % self.tag)
        if self.behaviour == 2:
            raise Halt('end of #%d' % self.tag)
        if self.behaviour == 3:
            raise OldError()


class Iterator(object):
    """A table that is its own iterator."""

    def __init__(self, tag, behaviour, rows):
        self.tag, self.behaviour, self.rows, self.position = tag, behaviour % 4, rows, 0

    def __repr__(self):
        return '<Iterator #%d>' % self.tag

    def __iter__(self):
        log('iter', self.tag)
        return self

    def next(self):
        log('next', self.tag)
        if self.position < len(self.rows):
            self.position += 1
            return self.rows[self.position - 1]
        if self.behaviour == 1:
            raise Hostile('next of #%d' % self.tag)
        if self.behaviour == 2:
            raise Halt()
        if self.behaviour == 3:
            raise StopIteration('done')
        raise StopIteration

    __next__ = next


class Dropping(Answering):
    """An Answering object whose comparisons first drop the table's
    references to the values of a row (its own, or one by position): the
    walk alone holds them then.  Target byte: the row (7: the one that holds
    it), then which of items 3, 4, 5 (none: all three)."""

    def __init__(self, tag, target, eq, ne, value):
        Answering.__init__(self, tag, eq, ne, value)
        self.target = target

    def __repr__(self):
        return '<Dropping #%d>' % self.tag

    def __eq__(self, other):
        drop_values(self, 'eq')
        return Answering.__eq__(self, other)

    def __ne__(self, other):
        drop_values(self, 'ne')
        return Answering.__ne__(self, other)

    __hash__ = object.__hash__


def drop_values(me, where):
    run = RUN[0]
    if not run.calling or not run.table:
        return
    row = me.target & 7
    if row == 7:
        rows = [r for r in run.table if type(r) is list and any(item is me for item in r)]
    else:
        rows = [run.table[row]] if row < len(run.table) else []
    if not rows or type(rows[0]) is not list:
        return
    row = rows[0]
    places = [k for k in (3, 4, 5) if me.target >> (k - 3 + 3) & 1] or [3, 4, 5]
    log('drop', where, me.tag)
    for k in places:
        if k < len(row):
            dropped, row[k] = row[k], None
            if not run.disposable:
                run.graveyard.append(dropped)
            del dropped


DYING_ACTIONS = ['drop', 'rename', 'match', 'empty', 'short', 'grow', 'shrink', 'clear']


class Release(object):
    """What a dying value does when it goes: to the row `offset` after the
    one that held it as the call began, or to the table; only while the
    call of its own build runs."""

    def __init__(self, tag, behaviour):
        self.tag, self.serial = tag, RUN[0].serial
        self.action = DYING_ACTIONS[behaviour % 8]
        self.offset = 1 + (behaviour >> 3 & 1)
        self.all = behaviour & 32  # drop: all three values, not only the dying ones
        self.home = 0

    def __call__(self, *ignored):
        run = RUN[0]
        if run.serial != self.serial or not run.calling or run.table is None:
            return
        log('release', self.tag)
        table, action = run.table, self.action
        if action == 'grow':
            grow('release')
            return
        if action == 'shrink':
            shrink('release')
            return
        if action == 'clear':
            if not run.disposable:
                run.graveyard.append(table[:])
            del table[:]
            return
        position = self.home + self.offset
        row = table[position] if position < len(table) else None
        if type(row) is not list:
            return
        if not run.disposable:
            run.graveyard.append(row[:])
        if action == 'drop':
            for k in (3, 4, 5):
                # Each release may change the row in its turn.
                if k < len(row) and (self.all or type(row[k]) in (Dying, Fading)):
                    row[k] = None
        elif action == 'rename':
            row[0:2] = [u'Otra', u'Otro']
        elif action == 'match':
            row[0:3] = [fresh_text(run.medida), fresh_text(run.conjunto), u'Mejora']
        elif action == 'empty':
            del row[:]
        elif action == 'short':
            del row[4:]


class Dying(object):
    """A value whose __del__ edits the rows after its own, or the table
    (operand: the action, the offset of the row, and with 16 a weakref
    callback instead, see fading())."""

    def __init__(self, tag, behaviour):
        self.tag, self.release = tag, Release(tag, behaviour)

    def __repr__(self):
        return '<Dying #%d>' % self.tag

    def __del__(self):
        self.release()


class Fading(object):
    """The same through a weakref callback, which the run keeps."""

    def __init__(self, tag, behaviour):
        self.tag, self.release = tag, Release(tag, behaviour)
        RUN[0].refs.append(weakref.ref(self, self.release))

    def __repr__(self):
        return '<Fading #%d>' % self.tag


def dying(tag, behaviour):
    return (Fading if behaviour & 16 else Dying)(tag, behaviour)


def homes(table):
    """Tells each dying value the position of the first row that holds it."""
    for position, row in enumerate(table):
        if type(row) in (list, tuple):
            for item in row[3:6]:
                if type(item) in (Dying, Fading) and item.release.home == 0:
                    item.release.home = position


TextSub = type('TextSub', (TEXT,), {})
BytesSub = type('BytesSub', (BYTES_TYPE,), {})
ListSub = type('ListSub', (list,), {})
TupleSub = type('TupleSub', (tuple,), {})
DictSub = type('DictSub', (dict,), {})
FloatSub = type('FloatSub', (float,), {})
IntSub = type('IntSub', (int,), {})
SUBCLASSES = {TEXT: TextSub, BYTES_TYPE: BytesSub, list: ListSub, tuple: TupleSub, dict: DictSub,
              float: FloatSub, int: IntSub}

# ---------------------------------------------------------------------------
# The decoder.


class Call(object):
    """function(*args, **kwargs) as a program built it."""

    def __init__(self, function, args, kwargs):
        self.function, self.args, self.kwargs = function, args, kwargs


class CollidingKey(str):
    """A keyword that hashes like nombreMedida, so that the direct lookup of
    that name meets it, and whose equality, once the call runs, raises
    KeyboardInterrupt: the lookup counts it as not found."""

    def __hash__(self):
        return hash('nombreMedida')

    def __eq__(self, other):
        if not RUN[0].calling:
            return NotImplemented
        log('key eq', str.__str__(self), describe(other))
        raise KeyboardInterrupt('equality of a keyword')


KEY_CLASSES = {'colliding': CollidingKey, 'fixed text': FixedHashText,
               'fixed bytes': FixedHashBytes}


def hostile_key(kind, text):
    """A key of its own for this build, which only the keyword dictionary
    holds: the module must hold it while it uses it."""
    cls = KEY_CLASSES[kind]
    if issubclass(cls, BYTES_TYPE) and not isinstance(text, BYTES_TYPE):
        text = text.encode('ascii')  # on Python 3, a byte string of the name
    return cls(text)


# ---------------------------------------------------------------------------
# Caller code that runs inside the call: a default codec written in Python,
# and a garbage-collection storm.

def codec_edits(where):
    """What the codec does while it decodes or encodes during the call: the
    same at the same points for the model and the module."""
    run = RUN[0]
    if not run.calling or run.codec_edits >= MAX_CODEC_EDITS:
        return
    run.codec_edits += 1
    log('codec', where)
    # What the edits take out is kept, as by shrink(), unless the table alone
    # holds its rows.
    if run.mood & EDIT_ROWS:
        shrink('codec')
        for row in run.table or ():
            if type(row) is list and len(row) >= 6:
                if not run.disposable:
                    run.graveyard.append(row[3:6])
                row[3:6] = [None, None, None]
    if run.mood & DROP_KEYWORDS:
        for kept in (run.kwargs, held_keywords(run)):
            if kept is not None:
                # The values are kept; the keys go (the module must hold
                # the key it compares).
                run.graveyard.append(list(kept.values()))
                kept.clear()
    if run.mood & CALL_AGAIN:
        call_again()


CODEC_RUNS.append(codec_edits)
SUBCLASS_CHECKS.append(lambda name: log('subclass check', name))


def storm_edits():
    """What the storm's weakref callbacks and __del__ do, at whatever point
    a collection starts: edits whose effect on the outcome is nil wherever
    they run, so that the model, which meets them after its call, must
    agree.  The rows' plain items are replaced by equal new ones (with
    disposable rows that frees the items the module was reading)."""
    run = RUN[0]
    try:
        if run.mood & EDIT_ROWS:
            for row in run.table or ():
                if type(row) is list:
                    row[:] = [same_copy(item) for item in row]
            # The floats just freed are the next ones made: kept, they make
            # a freed value that the module still uses show as this one.
            run.ballast.extend(same_copy(POISON) for _ in range(8))
        if run.mood & CALL_AGAIN:
            call_again()
    except Exception:
        pass


class StormLink(object):
    """One link of the storm: a cycle of two, which only a collection frees,
    with a weakref whose callback edits and plants the next link, and an
    object with a __del__ that edits as the cycle is cleared."""

    def __init__(self):
        self.other = None


class Deleted(object):

    def __del__(self):
        storm_edits()
        take_spares(RUN[0], 32)


def _link_collected(reference):
    run = RUN[0]
    run.storm_pending -= 1
    try:
        run.storm_refs.remove(reference)
    except ValueError:
        pass
    storm_edits()
    plant_link(run)
    take_spares(run, 32)


def take_spares(run, count):
    """Keeps objects of the kinds whose spares the interpreter reuses
    without allocating (3-tuples, as the result is, and lists): the next
    ones are then allocated, and an allocation of a tracked object starts a
    collection once new ones outnumber the threshold, which these do."""
    run.ballast.extend(tuple([run, run, run]) for _ in range(count))
    run.ballast.extend([run] for _ in range(count // 4))


def plant_link(run):
    if run.storm_left <= 0:
        return
    run.storm_left -= 1
    run.storm_pending += 1
    first, second = StormLink(), StormLink()
    first.other, second.other = second, first
    first.deleted = Deleted()
    run.storm_refs.append(weakref.ref(first, _link_collected))


def storm_begin(run, during_call):
    """Plants the storm's first link; during the module's call every
    allocation of a tracked object then starts a collection.  Links are made
    where no collection runs (here with the collector off, then inside the
    collection that frees the last one), so that they stay in the youngest
    generation, which those collections free."""
    run.storm_left = STORM_LINKS
    gc.disable()
    take_spares(run, 2000)
    plant_link(run)
    if during_call:
        gc.set_threshold(1)
    gc.enable()


def storm_end(run):
    """Lets the rest of the storm run, after the call: then the model and
    the module have met every link."""
    gc.set_threshold(*THRESHOLDS)
    gc.disable()
    # The links left are young: collecting the youngest generation frees
    # them, and costs little.
    for generation in [0] * (2 * STORM_LINKS) + [2, 2]:
        if run.storm_pending <= 0 and run.storm_left <= 0:
            break
        gc.collect(generation)
    del run.ballast[:]
    gc.enable()


# ---------------------------------------------------------------------------
# Caller code that a collection runs at the call's first allocation of a
# tracked object, wherever the module makes it: cycles whose finalizers edit
# the first row of the table.  On 3.8 to 3.11 an error raised inside the
# call chains to the caller's handled exception at once, which allocates: a
# number parser's ValueError can start the collection.

FIRST_ROW_ACTIONS = ['replace', 'none', 'values']
PYTHON_CODECS = 0 if PY3 else 3  # the bits of the second byte that pick a codec


class CycleLink(object):
    """Half of a cycle that only a collection frees; one half holds the
    finalizer, which goes as the cycle is cleared."""

    def __init__(self):
        self.other = self.finalizer = None


class FirstRowFinalizer(object):
    """Edits row 0 of its build's table as it goes, while the call runs:
    puts a row that never matches, or None, in its place, or gives it new
    values.  The walk holds row 0 from its first step, and reads an exact
    list's values before anything of the caller's runs, as the listing's
    first statements do: once the call has begun, none of these edits
    changes its outcome, so the model meets none of them."""

    def __init__(self, serial, action):
        self.serial, self.action = serial, action

    def __del__(self):
        run = RUN[0]
        if run.serial != self.serial or not run.calling or type(run.table) is not list \
                or not run.table:
            return
        table = run.table
        if self.action == 'values':
            row = table[0]
            if type(row) is not list or len(row) < 6:
                return
            taken, row[3:6] = row[3:6], [7, 8.5, u'9']
        else:
            taken = table[0]
            table[0] = [u'Z', u'Z', u'X', 1, 2, 3] if self.action == 'replace' else None
        # Without disposable rows the run keeps what went, so that its
        # reference counts stay.
        if not run.disposable:
            run.graveyard.append(taken)
        del taken


def found(objects, test):
    """Whether test holds for one of objects or of what they hold."""
    seen, pending = set(), list(objects)
    while pending:
        obj = pending.pop()
        if test(obj):
            return True
        if id(obj) not in seen:
            seen.add(id(obj))
            pending.extend(parts(obj))
    return False


def cycles_armable(call, run):
    """Where the finalizers' edits are nil for the outcome and the log: a
    collection at the call's first allocation meets the walk after its first
    step, in a lookup of an exact list by positional arguments (for keywords
    the interpreter makes a tuple of their names before the call), with no
    codec written in Python (on 2.7: it runs before the walk); the table and its
    first row are seen by the walk alone (neither the names nor the other
    rows hold them); no dropping comparison picks rows by their place; no
    value of the first row logs its release."""
    table = run.table
    if not (call.function is lookup and type(table) is list and table and call.args
            and call.args[0] is table and not call.kwargs
            and not run.mood & (PYTHON_CODECS | METHODCALLER | PARTIAL)):
        return False
    others = list(call.args[1:]) + table[1:]
    first = table[0]
    return not (found(others, lambda obj: obj is table or obj is first)
                or found(call.args, lambda obj: type(obj) is Dropping)
                or found([first], lambda obj: type(obj) in (Dying, Fading)))


def arm_cycles(run):
    """Leaves the run's cycles as garbage with a collection due: the next
    allocation of a tracked object starts it (more of them are young than
    the threshold)."""
    gc.disable()
    for action in run.cycles:
        first, second = CycleLink(), CycleLink()
        first.other, second.other = second, first
        first.finalizer = FirstRowFinalizer(run.serial, action)
        del first, second
    gc.set_threshold(1)
    gc.enable()


def disarm_cycles():
    """After the call: the cycles that no collection met go now, the call
    over, and the threshold is as it was."""
    gc.set_threshold(*THRESHOLDS)
    gc.collect(0)


def held_call(call, run):
    """The call made through a methodcaller or a partial, which keeps the
    keyword dictionary: (function, args, the dictionary the function gets).
    Only the methodcaller or partial holds its dictionary: the run finds it
    through them, when caller code edits it."""
    named, others = spelled_keywords(call.kwargs, run.mood & METHODCALLER)
    if run.mood & METHODCALLER:
        run.holder = operator.methodcaller(call.function.__name__, *call.args, **named)
        held = held_keywords(run)
        if others:
            held.update(others)
        return run.holder, (calculosVarios,), held
    run.holder = functools.partial(call.function, *call.args, **named)
    held = held_keywords(run)
    if others:
        held.update(others)
    # partial hands the function a copy of its keywords, made as the call
    # starts (which compares keys that collide).
    return run.holder, (), functools.partial(dict.copy, held) if held is not None else None


def spelled_keywords(kwargs, methodcaller):
    """The keywords that `**` can hand over, and the others: on Python 3
    only str keys pass `**`, and the others are put into the kept
    dictionary afterwards; 2.7 hands over any key.  3.13's methodcaller
    hands such a key to the function, where 3.9 to 3.12 refuse it before the
    call, as a direct call does: through a methodcaller, Python 3 gets none."""
    if not PY3:
        return dict(kwargs), {}
    named = dict((key, value) for key, value in kwargs.items() if isinstance(key, str))
    others = dict((key, value) for key, value in kwargs.items()
                  if not isinstance(key, str) and not methodcaller)
    return named, others


def held_keywords(run):
    """The keyword dictionary that the run's methodcaller or partial keeps."""
    if isinstance(run.holder, functools.partial):
        return run.holder.keywords
    for held in gc.get_referents(run.holder) if run.holder is not None else ():
        if type(held) is dict:
            return held
    return None


def keyable(obj):
    """A dictionary key made of obj: hostile objects' hashes are their
    addresses, which differ between the two builds."""
    if type(obj) in TEXT_TYPES + INTEGERS + (float, bool) or obj is None:
        return obj
    return describe(obj)


def build(data):
    """The call that the bytes describe, built anew; None for no call."""
    if not data:
        return None
    data = bytearray(data)  # its items are numbers on both generations
    header = data[0]
    run = RUN[0] = Run()
    run.mood = data[1] if len(data) > 1 else 0
    stack, args, kwargs = [], [], {}
    explicit = False
    position = 2

    def operand():
        value = data[position] if position < len(data) else 0
        return value

    def pop():
        return stack.pop() if stack else None

    def pop_many(n):
        items = stack[len(stack) - n:] if n <= len(stack) else [None] * (n - len(stack)) + stack
        del stack[max(0, len(stack) - n):]
        return items

    while position < len(data) and len(run.built) < 512:
        op = OPS[data[position] % len(OPS)]
        position += 1
        b = operand()
        if op in ONE_OPERAND:
            position += 1
        elif op in TWO_OPERANDS:
            position += 1
            c = operand()
            position += 1
        value = None
        made = True
        if op == 'none':
            value = None
        elif op == 'true':
            value = True
        elif op == 'false':
            value = False
        elif op == 'int':
            value = b - 128 if b > 127 else b
        elif op == 'bigint':
            value = (b - 128) * 2 ** 70
        elif op == 'float':
            value = (FLOATS[b % len(FLOATS)] if b < 128 else (b - 192) / 8.0) * 1.0
        elif op == 'text':
            value = TEXTS[b % len(TEXTS)].encode('utf-8').decode('utf-8')
        elif op == 'bytes':
            value = bytes(bytearray(BYTES[b % len(BYTES)]))
        elif op in ('rawtext', 'rawbytes'):
            length = b % 24
            raw = data[position + 1:position + 1 + length]
            position += 1 + length
            value = raw.decode('utf-8', 'replace') if op == 'rawtext' else bytes(raw)
        elif op == 'list':
            value = pop_many(b % 9)
        elif op == 'tuple':
            value = tuple(pop_many(b % 9))
        elif op == 'dict':
            items = pop_many(2 * (b % 5))
            value = dict((keyable(items[i]), items[i + 1]) for i in range(0, len(items), 2))
        elif op == 'mapping':
            value = dict(enumerate(pop_many(b % 8)))
        elif op == 'row':
            value = pop_many(6)
        elif op == 'gen':
            value = Rows(run.tag(), c, pop_many(b % 8))
        elif op == 'iterator':
            value = Iterator(run.tag(), b >> 3, pop_many(b % 8))
        elif op in ('eq', 'later', 'drops') \
                and isinstance(stack[-1] if stack else None, Answering) \
                and stack[-1].chain >= MAX_CHAIN:
            # A longer chain of comparisons would reach the recursion limit,
            # whose depth differs between the model's frames and the module's.
            made = False
        elif op == 'eq':
            value = Answering(run.tag(), b & 15, b >> 4, pop())
        elif op == 'later':
            value = Answering(run.tag(), b % 18, b // 18 % 18, pop(), c % 4 + 1)
        elif op == 'drops':
            value = Dropping(run.tag(), b, c % 18, c // 18 % 18, pop())
        elif op == 'cycle':
            made = False
            if len(run.cycles) < MAX_CYCLES:
                run.cycles.append(FIRST_ROW_ACTIONS[b % len(FIRST_ROW_ACTIONS)])
        elif op == 'dying':
            value = dying(run.tag(), b)
        elif op == 'floaty':
            value = Floaty(run.tag(), b)
        elif op == 'truth':
            value = Truth(run.tag(), b)
        elif op == 'seq':
            value = Seq(run.tag(), c, pop_many(b % 8))
        elif op == 'oldseq':
            value = OldSeq(run.tag(), c, pop_many(b % 8))
        elif op == 'subclass':
            top = pop()
            wrap = SUBCLASSES.get(type(top))
            value = wrap(top) if wrap is not None else top
        elif op == 'dup':
            made = False
            if stack:
                stack.append(stack[-1])
        elif op == 'swap':
            made = False
            if len(stack) >= 2:
                stack[-1], stack[-2] = stack[-2], stack[-1]
        elif op == 'pick':
            made = False
            if stack:
                stack.append(stack[b % len(stack)])
        elif op == 'pop':
            made = False
            pop()
        elif op == 'arg':
            made, explicit = False, True
            args.append(pop())
        elif op == 'kw':
            made, explicit = False, True
            key = KEYWORDS[b % len(KEYWORDS)]
            if type(key) is tuple:
                key = hostile_key(*key)
            elif type(key) is TEXT:
                # Each build's own: a unicode keeps its default-encoded form
                # once made, and an earlier run (the model's, or an earlier
                # input's) would leave it for the module's to find.
                key = fresh_text(key)
            kwargs[key] = pop()
        elif op == 'defaults':
            made, explicit = False, True
        if made:
            run.built.append(value)
            if len(stack) < MAX_STACK:
                stack.append(value)
    function = check if header & 1 else lookup
    if not explicit:
        if function is lookup:
            args = stack[:3]
        else:
            for i, value in enumerate(stack[:8]):
                kwargs['abcdefgh'[i]] = value
    call = Call(function, tuple(args), kwargs)
    run.built.append(kwargs)
    run.kwargs = kwargs
    if function is lookup:
        table = args[0] if args else kwargs.get('datosEconomicosMMCex')
        if isinstance(table, list):
            run.table = table
            homes(table)
            # A storm replaces the rows' items: only the table holds them.
            if header & DISPOSABLE_ROWS or run.mood & STORM:
                run.disposable = True
                disown(run, table)
        run.medida = args[1] if len(args) > 1 else kwargs.get('nombreMedida', u'A')
        run.conjunto = args[2] if len(args) > 2 else kwargs.get('nombreConjunto', u'A')
    return call


def parts(obj):
    """The objects that obj holds, of those the programs build."""
    if type(obj) in (list, tuple) or isinstance(obj, (list, tuple)):
        return list(obj)
    if isinstance(obj, dict):
        return list(obj.keys()) + list(obj.values())
    return [getattr(obj, name) for name in ('rows', 'items', 'value') if hasattr(obj, name)]


def disown(run, table):
    """Leaves the rows of the table, and all that they hold, to the table:
    the run no longer holds them, nor checks their reference counts."""
    disowned = set()
    pending = list(table)
    while pending:
        obj = pending.pop()
        if id(obj) not in disowned and obj is not table:
            disowned.add(id(obj))
            pending.extend(parts(obj))
    run.built = [obj for obj in run.built if id(obj) not in disowned]


# ---------------------------------------------------------------------------
# The model (tests/model.py), called as the module is.

def release_listing_frames(error):
    """On Python 3 an exception holds its traceback, and through it the
    listing's frames and their locals, which the module's own entries do not
    have (its locals go as its call ends, caller code in frames below its
    entries stays): the listing's frames let go of their locals here, while
    the model's call still counts as running."""
    tb = getattr(error, '__traceback__', None)
    while tb is not None:
        if tb.tb_frame.f_code.co_filename in (model.LISTING, SOURCE_PATH):
            try:
                tb.tb_frame.clear()
            except RuntimeError:  # a frame still running: not the listing's, done
                pass
        tb = tb.tb_next


def run_model(function, args, kwargs, held):
    """The model's outcome for function(*args, **kwargs), kwargs being the
    dictionary that the function itself gets.  No collection runs in it: a
    storm meets the model after its call.  What the frames of caller code in
    the exception's traceback hold goes into `held`: the module's caller lets
    go of it with the exception, once the call is over."""
    gc.disable()
    try:
        if callable(kwargs):
            try:
                kwargs = kwargs()  # a partial copies its keywords as the call starts
            except:  # noqa: E722
                error, tb = sys.exc_info()[1:]
                raise model.Raised(error, [], model.frames(tb.tb_next)[1],
                                   model.held_below(tb.tb_next))
        result = (model.lookup if function is lookup else model.check)(args, kwargs)
    except model.Raised as raised:
        held.extend(raised.held)
        del raised.held[:]
        release_listing_frames(raised.error)
        return Outcome(error=(getattr(raised.error, "__class__", type(raised.error)), raised.error), entries=raised.entries,
                       below=raised.below, no_match=model.NO_MATCH)
    finally:
        gc.enable()
    return Outcome(result=result, no_match=model.NO_MATCH)


# ---------------------------------------------------------------------------
# Outcomes.

def summary(value):
    if type(value) is tuple:
        return ('tuple', tuple(summary(item) for item in value))
    return (type(value).__name__, repr(value))


def module_frames(tb):
    """The module's entries in a traceback of its call, and the frames of
    caller code below them."""
    entries, below = [], []
    for path, line, name, _ in traceback.extract_tb(tb):
        if path == SOURCE_PATH:
            entries.append((line, name))
        else:
            below.append((path, line, name))
    return entries, below


class Outcome(object):
    """A call's outcome, without its objects: the result's summary, or the
    exception's type, message, the module's entries and the frames of caller
    code below them."""

    def __init__(self, result=None, error=None, entries=(), below=(), no_match=NO_MATCH):
        if error is None:
            self.kind = 'result'
            self.result = summary(result)
            self.is_triple = (type(result) is tuple and len(result) == 3
                              and all(item is None or isinstance(item, float)
                                      for item in result))
            self.is_answer = result is None or result is False or result is True
            self.is_no_match = result is no_match
            return
        self.kind = 'raises'
        self.type, value = error
        try:
            self.message = str(value)
        except Exception:
            self.message = '<message cannot be shown>'
        self.entries, self.below = list(entries), list(below)

    def __repr__(self):
        if self.kind == 'result':
            return 'returned %r' % (self.result,)
        return 'raised %s(%r) with entries %r above %r' % (
            getattr(self.type, '__name__', self.type), self.message, self.entries, self.below)

# ---------------------------------------------------------------------------
# The two builds of one input, and the checks.

STATE = {}


def counts(objects):
    return [sys.getrefcount(obj) for obj in objects]


def tracked(objects):
    """The objects whose reference counts only the call can change."""
    chosen, seen = [], set()
    for obj in objects:
        if id(obj) in seen:
            continue
        seen.add(id(obj))
        if isinstance(obj, INTEGERS + (bool,)) or obj is None:
            continue
        if isinstance(obj, TEXT_TYPES) and len(obj) < 2:
            continue
        if (type(obj) is tuple and not obj) or obj is NUEVA_DEFINICION:
            continue
        chosen.append(obj)
    return chosen


def set_conditions(header, mood=0):
    """Warnings as errors or ignored, and the default encoding.  An ignored
    warning is remembered in the registry of the code that issued it, and
    would not be raised as an error later: the registries are emptied (the
    module's, called from C, is the sys module's)."""
    warnings.filters[:] = [('error' if header & 2 else 'ignore', None, Warning, None, 0)]
    for namespace in (sys.__dict__, globals(), vars(model), model.LISTING_GLOBALS):
        namespace.pop('__warningregistry__', None)
    if not PY3:
        sys.setdefaultencoding(CODECS[mood & 3] or ENCODINGS[(header >> 2) & 3])


def prepare(data):
    """Runs the model on one build of the input and gives the other build's
    (function, args, kwargs) for the module, or None when the bytes make no
    call; kwargs may be a dictionary that only that tuple holds.  The caller then calls start(), the function, record() with the
    outcome, and, once it holds neither result nor exception, verify()."""
    STATE.clear()
    call = build(data)
    if call is None:
        return None
    header = bytearray(data)[0]
    run = RUN[0]
    gets = arranged(call, header, run)[3]
    set_conditions(header, run.mood)
    if run.mood & STORM:
        storm_begin(run, during_call=False)
    held = []

    def modelled():
        run.calling = True
        outcome = run_model(call.function, call.args, gets, held)
        run.calling = False
        return outcome

    try:
        if header & NOTHING_HANDLED:
            outcome = modelled()
        else:
            try:
                raise LookupError('handled by the caller')
            except LookupError:
                outcome = modelled()
    finally:
        set_conditions(0)
    if run.mood & STORM:
        storm_end(run)
    # As the C++ half lets go of the module's exception, after record().
    del held[:]
    STATE.update(model=outcome, model_log=run.log, header=header)
    # Caller code may leave this frame in a cycle (gc.get_referrers' lists):
    # it must not hold what the module's call gets.
    return module_build(data, header)


def module_build(data, header):
    """The second build, for the module, with the objects whose counts the
    call must keep."""
    module_call = build(data)
    run = RUN[0]
    arranged_call = arranged(module_call, header, run)
    STATE.update(call=module_call,
                 objects=tracked(run.built + [module_call.args, module_call.kwargs]))
    return arranged_call[:3]


def arranged(call, header, run):
    """How the call is made: (function, args, keywords) as the C++ half
    calls it, and the keyword dictionary that the module's function itself
    gets, for the model.  Fresh keywords stand for the dictionary that the
    interpreter makes for explicit keywords, which nothing else holds: a
    copy made here, which the C++ half's tuple alone holds then."""
    if run.mood & (METHODCALLER | PARTIAL):
        caller, caller_args, gets = held_call(call, run)
        return caller, caller_args, None, gets
    kwargs = call.kwargs or None
    if header & FRESH_KEYWORDS and call.function is check and kwargs:
        kwargs = dict.copy(kwargs)
    return call.function, call.args, kwargs, kwargs


def start():
    """Right before the module's call: the reference counts to keep, and the
    conditions of the input."""
    STATE['counts'] = counts(STATE['objects'])
    run = RUN[0]
    set_conditions(STATE['header'], run.mood)
    run.calling = True
    if run.cycles and cycles_armable(STATE['call'], run):
        arm_cycles(run)
    if run.mood & STORM:
        storm_begin(run, during_call=True)


def record(result, exc_type, value, tb):
    """The module's outcome, taken while the conditions of the input hold."""
    run = RUN[0]
    run.calling = False
    try:
        if exc_type is None:
            STATE['outcome'] = Outcome(result=result)
        else:
            entries, below = module_frames(tb)
            STATE['outcome'] = Outcome(error=(exc_type, value), entries=entries, below=below)
    finally:
        set_conditions(0)
        if run.cycles:
            disarm_cycles()
        if run.mood & STORM:
            storm_end(run)


def verify():
    """Raises AssertionError when the module's call went wrong."""
    model, outcome, call = STATE['model'], STATE['outcome'], STATE['call']
    problems = []
    if outcome.kind == 'result' and not (outcome.is_triple if call.function is lookup
                                         else outcome.is_answer):
        problems.append('the result is not what the function gives')
    if outcome.kind == 'raises' and outcome.type is SystemError:
        problems.append('SystemError')
    if model.kind != outcome.kind:
        problems.append('the model %r' % (model,))
    elif model.kind == 'result':
        if model.result != outcome.result:
            problems.append('the model returned %r' % (model.result,))
        if call.function is lookup and model.is_no_match and not outcome.is_no_match:
            problems.append('no row matched, and the result is not the shared no-match triple')
        if call.function is lookup and not model.is_no_match and outcome.is_no_match:
            problems.append('a row matched, and the result is the shared no-match triple')
    else:
        if (model.type, model.message) != (outcome.type, outcome.message):
            problems.append('the model raised %s(%r)' % (model.type.__name__, model.message))
        elif outcome.entries != model.entries:
            problems.append('the entries are not %r' % (model.entries,))
        elif outcome.below != model.below:
            problems.append('the frames below are not %r' % (model.below,))
    if RUN[0].log != STATE['model_log']:
        problems.append('the caller\'s objects saw\n  %r\nwhere the model made\n  %r'
                        % (RUN[0].log, STATE['model_log']))
    now = counts(STATE['objects'])
    if now != STATE['counts']:
        # Cycles that caller code left (the frames of its exceptions, the
        # lists of gc.get_referrers) hold objects until they are collected.
        gc.collect()
        now = counts(STATE['objects'])
    if now != STATE['counts']:
        changed = [(describe(obj), before, after)
                   for obj, before, after in zip(STATE['objects'], STATE['counts'], now)
                   if before != after]
        problems.append('reference counts changed (object, before, after): %r' % changed)
    if problems:
        raise AssertionError('%s(*%r, **%r) %r:\n%s' % (
            call.function.__name__, call.args, call.kwargs, outcome, '\n'.join(problems)))
    STATE.clear()


# ---------------------------------------------------------------------------
# Readable programs, for the seed corpus.

def encode(header, mood, *program):
    """Bytes for a program given as operation names, operand numbers and, for
    raw texts, byte strings."""
    out = bytearray([header, mood])
    for item in program:
        if isinstance(item, str) and item in OPS:
            out.append(OPS.index(item))
        elif isinstance(item, int):
            out.append(item & 255)
        else:
            out.append(len(item))
            out.extend(bytearray(item))
    return bytes(out)
