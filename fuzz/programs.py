# -*- coding: utf-8 -*-
"""The Python half of the fuzzing harness (fuzzCalls.cpp runs it).

The fuzzer's bytes are a small program: a header byte, then operations of a
stack machine that build the call's objects (texts and byte strings, numbers,
lists, tuples, dicts, generators, and objects of the classes below, whose
equality, float conversion, item reads, truth value or iteration answer
oddly, raise, or grow and shrink the table being walked), and at the end say
which function is called with which positional and keyword arguments.

Each input is built twice from its bytes.  The first copy goes through a
model of the function in plain Python, written line for line where the
module reports its source lines; the second through the module itself.  Then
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

import ctypes
import gc
import sys
import traceback
import warnings

import calculosVarios

lookup = calculosVarios.getDatosEconomicosMedidas
check = calculosVarios.comprobacionArgumentosBoolean
NO_MATCH = lookup()

SOURCE_PATH = 'Brenoxa\\librerias\\enlaceDatos_v4710\\calculosVarios.py'
QUALIFIED = 'pyx.Brenoxa.librerias.enlaceDatos_v4710.calculosVarios.'
ENTRY_NAMES = {lookup: QUALIFIED + 'getDatosEconomicosMedidas',
               check: QUALIFIED + 'comprobacionArgumentosBoolean'}
NUEVA_DEFINICION = u'Nueva definici\xf3n de las instalaciones'

# Header byte: bit 1 calls the check instead of the lookup, bit 2 turns
# warnings into errors, bits 4 and 8 pick the default encoding, bit 16 hands
# the check a keyword dictionary that only the call holds, as the interpreter
# does for explicit keywords, and with bit 32 the table alone holds its rows
# and their items, and shrinking it drops them: whatever the module still
# uses of them must hold a reference of its own (their reference counts are
# not checked then).
ENCODINGS = ['ascii', 'ascii', 'utf-8', 'latin-1']
FRESH_KEYWORDS = 16
DISPOSABLE_ROWS = 32

# ---------------------------------------------------------------------------
# What the programs build from.

TEXTS = [u'', u'A', u'B', u'X', u'Instalaciones', NUEVA_DEFINICION, u'instalaciones',
         u'Instalacione', u'Instalacionez', u'25', u'1200', u'3.5', u' 12 ', u'1,5', u'x',
         u'1e3', u'-0', u'inf', u'nan', u'-Infinity', u'0x10', u'\u0661\u0662',
         u'\uff11.5', u'1_0', u'\xf3', u'Nueva definicion de las instalaciones', u'Medida',
         u'Conjunto', u'1e-400', u'+.5', u'5.', u'\t7\n', u'\x00', u'1e', u'..', u'12\x00',
         u'1' * 40, u'A\u0301', u'1e500', u'0.1', u'  ', u'\U0001f600', u'Instalaciones ',
         u'NaN', u'+inf', u'9' * 400, u'4e', u'.', u'-', u'1.5\u00a0']
BYTES = ['', 'A', 'B', 'Instalaciones', NUEVA_DEFINICION.encode('utf-8'), '\xf3',
         'Instalaci\xf3nes', '25', ' 3.5 ', '1,5', 'nan', '\x80abc', 'Medida', '12\x00',
         '1e3', 'Conjunto', 'X', '7', 'inf', '\xff' * 3]
FLOATS = [0.0, -0.0, 1.0, 3.5, float('nan'), float('inf'), float('-inf'), 1e300, 5e-324,
          25.0, 1200.0, -2.5]
KEYWORDS = ['datosEconomicosMMCex', 'nombreMedida', 'nombreConjunto', u'datosEconomicosMMCex',
            u'nombreMedida', u'nombreConjunto', 'nombremedida', u'medici\xf3n', 'x' * 300,
            7, 2.5, 'a', 'b', 'c', u'd', 'e\x00f', u'Conjunto\x00', 'medici\xc3\xb3n']

OPS = ['none', 'true', 'false', 'int', 'bigint', 'float', 'text', 'bytes', 'rawtext',
       'rawbytes', 'list', 'tuple', 'dict', 'gen', 'row', 'eq', 'floaty', 'seq', 'oldseq',
       'mapping', 'subclass', 'dup', 'swap', 'arg', 'kw', 'iterator', 'truth', 'pop', 'pick',
       'defaults', 'later']
# Operations followed by one operand byte; raw texts by a length and the bytes.
ONE_OPERAND = set(['int', 'bigint', 'float', 'text', 'bytes', 'list', 'tuple', 'dict', 'eq',
                   'floaty', 'mapping', 'iterator', 'truth', 'kw', 'pick'])
TWO_OPERANDS = set(['gen', 'seq', 'oldseq', 'later'])

MAX_STACK = 64
MAX_GROWTH = 24


class Run(object):
    """What one build of an input shares: the log of calls into the
    caller's objects, the table that they grow and shrink, the objects that
    the shrinking took out (kept, so that their counts stay), and the
    objects whose counts are checked."""

    def __init__(self):
        self.log = []
        self.table = None
        self.growth = 0
        self.graveyard = []
        self.built = []
        self.tags = 0
        self.medida = self.conjunto = u'A'
        self.disposable = False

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
    if isinstance(obj, (basestring, float, int, long)) or obj is None:
        return '%s %r' % (type(obj).__name__, obj)
    return type(obj).__name__


def fresh_text(obj):
    """An object with the text of obj, new unless the interpreter shares it
    (the empty and one-character texts), or u'A'."""
    if type(obj) in (unicode, str):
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
    program did not build: the check's own copy of its keywords."""
    log('swell', where)
    built = RUN[0].built
    for holder in gc.get_referrers(me):
        if type(holder) is dict and 'tag' not in holder and len(holder) < 64:
            for obj in built:
                if obj is holder:
                    break
            else:
                holder['swell%d' % len(holder)] = 0


class Hostile(Exception):
    pass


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


class Disguised(Exception):
    """An exception class whose instances are Hostile ones: `raise Disguised`
    sets the exception (Disguised, a Hostile instance)."""

    def __new__(cls, *args):
        return Hostile('disguised')



class Floaty(object):
    """float() of it answers as its behaviour says."""

    def __init__(self, tag, behaviour):
        self.tag, self.behaviour = tag, behaviour % 9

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


TextSub = type('TextSub', (unicode,), {})
BytesSub = type('BytesSub', (str,), {})
ListSub = type('ListSub', (list,), {})
TupleSub = type('TupleSub', (tuple,), {})
DictSub = type('DictSub', (dict,), {})
FloatSub = type('FloatSub', (float,), {})
IntSub = type('IntSub', (int,), {})
SUBCLASSES = {unicode: TextSub, str: BytesSub, list: ListSub, tuple: TupleSub, dict: DictSub,
              float: FloatSub, int: IntSub}

# ---------------------------------------------------------------------------
# The decoder.


class Call(object):
    """function(*args, **kwargs) as a program built it."""

    def __init__(self, function, args, kwargs):
        self.function, self.args, self.kwargs = function, args, kwargs


def keyable(obj):
    """A dictionary key made of obj: hostile objects' hashes are their
    addresses, which differ between the two builds."""
    if type(obj) in (unicode, str, int, long, float, bool) or obj is None:
        return obj
    return describe(obj)


def build(data):
    """The call that the bytes describe, built anew; None for no call."""
    if not data:
        return None
    header = ord(data[0])
    run = RUN[0] = Run()
    stack, args, kwargs = [], [], {}
    explicit = False
    position = 1

    def operand():
        value = ord(data[position]) if position < len(data) else 0
        return value

    def pop():
        return stack.pop() if stack else None

    def pop_many(n):
        items = stack[len(stack) - n:] if n <= len(stack) else [None] * (n - len(stack)) + stack
        del stack[max(0, len(stack) - n):]
        return items

    while position < len(data) and len(run.built) < 512:
        op = OPS[ord(data[position]) % len(OPS)]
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
            value = str(bytearray(BYTES[b % len(BYTES)]))
        elif op in ('rawtext', 'rawbytes'):
            length = b % 24
            raw = data[position + 1:position + 1 + length]
            position += 1 + length
            value = raw.decode('utf-8', 'replace') if op == 'rawtext' else str(bytearray(raw))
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
        elif op == 'eq':
            value = Answering(run.tag(), b & 15, b >> 4, pop())
        elif op == 'later':
            value = Answering(run.tag(), b % 18, b // 18 % 18, pop(), c % 4 + 1)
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
            kwargs[KEYWORDS[b % len(KEYWORDS)]] = pop()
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
    if function is lookup:
        table = args[0] if args else kwargs.get('datosEconomicosMMCex')
        if isinstance(table, list):
            run.table = table
            if header & DISPOSABLE_ROWS:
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
# The model: the functions as plain Python, each statement on the source line
# that the module reports for it.

MODEL_SOURCE = '''\
# The argument binding of getDatosEconomicosMedidas (reports line 10).
def bind_lookup(args, kwds):
    return bind_lookup_arguments(args, kwds)
#
#
#
#
#
#
def lookup_body(datosEconomicosMMCex, nombreMedida, nombreConjunto):  # line 10
    #
    #
    #
    #
    #
    #
    #
    #
    #
    #
    for mm in datosEconomicosMMCex:
        vidaUtil = mm[3]
        inversion = mm[4]
        costeMantenimiento = mm[5]
        if (first_rule(mm, nombreMedida, nombreConjunto) or
                second_rule(mm, nombreMedida, nombreConjunto)):
            try:
                vidaUtil = number_float(vidaUtil)
            except:
                vidaUtil = None
            #
            try:
                inversion = number_float(inversion)
            except:
                inversion = None
            #
            try:
                costeMantenimiento = number_float(costeMantenimiento)
            except:
                costeMantenimiento = None
            MATCHED[0] = True
            return (vidaUtil, inversion, costeMantenimiento)
    #
    return (None, None, None)
    #
    #
    #
def check_body(kwargs):  # line 48
    #
    #
    #
    #
    #
    if False in kwargs.values() or True in kwargs.values():
        #
        #
        for key in kwargs:
            if kwargs[key] == False:
                return False
        return True
    return None
'''

NUEVA = NUEVA_DEFINICION
INSTALACIONES = u'Instalaciones'
MATCHED = [False]
MODEL_FILE = '<model of calculosVarios>'


def number_float(value):
    """float(value) as PyNumber_Float gives it: an exact float stays itself."""
    if type(value) is float:
        return value
    return _number_float(value)


_number_float = ctypes.pythonapi.PyNumber_Float
_number_float.restype = ctypes.py_object
_number_float.argtypes = [ctypes.py_object]


def truth(value):
    """The truth of a comparison's result, as the module takes it."""
    if value is True:
        return True
    if value is False or value is None:
        return False
    return bool(value)


def first_rule(mm, nombreMedida, nombreConjunto):
    """mm[2] != u'Instalaciones' and nombreMedida == mm[0] and nombreConjunto == mm[1]"""
    if not text_test(mm[2], INSTALACIONES, False):
        return False
    if not truth(nombreMedida == mm[0]):
        return False
    return truth(nombreConjunto == mm[1])


def second_rule(mm, nombreMedida, nombreConjunto):
    """mm[2] == u'Instalaciones' and nombreMedida == NUEVA and nombreConjunto == mm[1]"""
    if not text_test(mm[2], INSTALACIONES, True):
        return False
    if not text_test(nombreMedida, NUEVA, True):
        return False
    return truth(nombreConjunto == mm[1])


def text_test(s, c, equal):
    """The module's test of s against one of its constant texts: s == c (or
    s != c), except that a byte string is decoded first, and a failure to
    decode it raises."""
    if s is c:
        same = True
    elif type(s) is unicode:
        same = s == c
    elif type(s) is str:
        same = unicode(s) == c
    elif s is None:
        same = False
    else:
        return truth(s == c) if equal else truth(s != c)
    return same if equal else not same


LOOKUP_NAMES = [intern('datosEconomicosMMCex'), intern('nombreMedida'),
                intern('nombreConjunto')]
DEFAULT_TABLE = []


def same_name(name, key):
    """A keyword against a parameter name, by their texts."""
    if key is name:
        return True
    if isinstance(key, str):
        return key[:] == name
    return unicode(name) == key[:]


def key_text(key, limit=None):
    """The key as the call-error messages show it: its bytes (unicode keys in
    the default encoding, with escapes where that cannot hold them) up to the
    first NUL."""
    if isinstance(key, unicode):
        text = key[:].encode(sys.getdefaultencoding(), 'backslashreplace')
    else:
        text = key[:]
    text = text.split('\0')[0]
    return text[:limit] if limit is not None else text


def bind_lookup_arguments(args, kwds):
    name = 'getDatosEconomicosMedidas'
    slots = [DEFAULT_TABLE, u'', u'']
    p = len(args)
    if p > 3:
        raise TypeError('%s() takes at most 3 positional arguments (%d given)' % (name, p))
    slots[:p] = args
    if not kwds:
        return slots
    remaining = len(kwds)
    for i in range(p, 3):
        if remaining <= 0:
            break
        try:
            slots[i] = kwds[LOOKUP_NAMES[i]]
            remaining -= 1
        except Exception:
            pass
    if remaining <= 0:
        return slots
    for key, value in kwds.items():
        slot = None
        for i in range(p, 3):
            if key is LOOKUP_NAMES[i]:
                slot = i
                break
        if slot is None:
            if not isinstance(key, basestring):
                raise TypeError('%s() keywords must be strings' % name)
            for i in range(p, 3):
                if same_name(LOOKUP_NAMES[i], key):
                    slot = i
                    break
        if slot is None:
            for i in range(p):
                if same_name(LOOKUP_NAMES[i], key):
                    raise TypeError("%s() got multiple values for keyword argument '%s'"
                                    % (name, key_text(key)))
            raise TypeError("%s() got an unexpected keyword argument '%s'"
                            % (name, key_text(key, 200)))
        slots[slot] = value
    return slots


def bind_check_arguments(args, kwds):
    if args:
        raise TypeError('comprobacionArgumentosBoolean() takes exactly 0 positional arguments '
                        '(%d given)' % len(args))
    if kwds is None:
        return {}
    for key in kwds:
        if not isinstance(key, basestring):
            raise TypeError('comprobacionArgumentosBoolean() keywords must be strings')
    return kwds.copy()


MODEL = {'bind_lookup_arguments': bind_lookup_arguments, 'first_rule': first_rule,
         'second_rule': second_rule, 'number_float': number_float, 'MATCHED': MATCHED}
# The model's own frames below its functions' frames, which the module's
# traceback does not show.
MODEL_HELPERS = set(['bind_lookup_arguments', 'bind_check_arguments', 'same_name', 'key_text',
                     'first_rule', 'second_rule', 'text_test', 'truth', 'number_float'])
exec compile(MODEL_SOURCE, MODEL_FILE, 'exec') in MODEL


def run_model(call, fresh):
    """The model's outcome for the call, and whether a row matched."""
    MATCHED[0] = False
    try:
        if call.function is lookup:
            bound = MODEL['bind_lookup'](call.args, call.kwargs)
            result = MODEL['lookup_body'](*bound)
        else:
            keywords = call.kwargs.copy() if fresh else call.kwargs
            result = MODEL['check_body'](bind_check_arguments(call.args, keywords))
    except:  # old-style instances too
        return Outcome(error=sys.exc_info()), MATCHED[0]
    return Outcome(result=result), MATCHED[0]


# ---------------------------------------------------------------------------
# Outcomes.

def summary(value):
    if type(value) is tuple:
        return ('tuple', tuple(summary(item) for item in value))
    return (type(value).__name__, repr(value))


class Outcome(object):
    """A call's outcome, without its objects: the result's summary, or the
    exception's type, message, the module's entries (or the model's frame
    as one) and the frames of caller code below them."""

    def __init__(self, result=None, error=None):
        if error is None:
            self.kind = 'result'
            self.result = summary(result)
            self.is_triple = (type(result) is tuple and len(result) == 3
                              and all(item is None or isinstance(item, float)
                                      for item in result))
            self.is_answer = result is None or result is False or result is True
            self.is_no_match = result is NO_MATCH
            return
        exc_type, value, tb = error
        self.kind = 'raises'
        self.type = exc_type
        try:
            self.message = str(value)
        except Exception:
            self.message = '<message cannot be shown>'
        self.entries = []
        self.model_frame = None
        self.below = []
        inside = False
        for path, line, name, _ in traceback.extract_tb(tb):
            if path == SOURCE_PATH:
                self.entries.append((line, name))
                inside = True
            elif path == MODEL_FILE:
                self.model_frame = (name, line)
                inside = True
            elif inside and name not in MODEL_HELPERS:
                self.below.append((path, line, name))
        del tb

    def __repr__(self):
        if self.kind == 'result':
            return 'returned %r' % (self.result,)
        return 'raised %s(%r) with entries %r above %r' % (
            getattr(self.type, '__name__', self.type), self.message, self.entries, self.below)


def expected_entries(call, model):
    """The module's entries for the exception that the model raised: the
    line of the model's statement, line 10 for the lookup's binding, none for
    the check's."""
    if model.model_frame is None:
        return []
    name, line = model.model_frame
    return [(10 if name == 'bind_lookup' else line, ENTRY_NAMES[call.function])]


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
        if isinstance(obj, (bool, int, long)) or obj is None:
            continue
        if isinstance(obj, basestring) and len(obj) < 2:
            continue
        if (type(obj) is tuple and not obj) or obj is NUEVA:
            continue
        chosen.append(obj)
    return chosen


def set_conditions(header):
    """Warnings as errors or ignored, and the default encoding.  An ignored
    warning is remembered in the registry of the code that issued it, and
    would not be raised as an error later: the registries are emptied (the
    module's, called from C, is the sys module's)."""
    warnings.filters[:] = [('error' if header & 2 else 'ignore', None, Warning, None, 0)]
    for namespace in (sys.__dict__, globals(), MODEL):
        namespace.pop('__warningregistry__', None)
    sys.setdefaultencoding(ENCODINGS[(header >> 2) & 3])


def prepare(data):
    """Runs the model on one build of the input and gives the other build's
    (function, args, kwargs, fresh) for the module, or None when the bytes
    make no call; with fresh, the function gets a copy of kwargs that only
    the call holds.  The caller then calls start(), the function, record() with the
    outcome, and, once it holds neither result nor exception, verify()."""
    STATE.clear()
    call = build(data)
    if call is None:
        return None
    header = ord(data[0])
    fresh = bool(header & FRESH_KEYWORDS) and call.function is check and bool(call.kwargs)
    set_conditions(header)
    try:
        try:
            raise LookupError('handled by the caller')
        except LookupError:
            model, matched = run_model(call, fresh)
    finally:
        set_conditions(0)
    model_log = RUN[0].log
    del call
    module_call = build(data)
    STATE.update(model=model, matched=matched, model_log=model_log, call=module_call,
                 objects=tracked(RUN[0].built + [module_call.args, module_call.kwargs]),
                 header=header)
    return (module_call.function, module_call.args, module_call.kwargs or None, fresh)


def start():
    """Right before the module's call: the reference counts to keep, and the
    conditions of the input."""
    STATE['counts'] = counts(STATE['objects'])
    set_conditions(STATE['header'])


def record(result, exc_type, value, tb):
    """The module's outcome, taken while the conditions of the input hold."""
    try:
        if exc_type is None:
            STATE['outcome'] = Outcome(result=result)
        else:
            STATE['outcome'] = Outcome(error=(exc_type, value, tb))
    finally:
        set_conditions(0)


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
        if call.function is lookup and not STATE['matched'] and not outcome.is_no_match:
            problems.append('no row matched, and the result is not the shared no-match triple')
        if call.function is lookup and STATE['matched'] and outcome.is_no_match:
            problems.append('a row matched, and the result is the shared no-match triple')
    else:
        if (model.type, model.message) != (outcome.type, outcome.message):
            problems.append('the model raised %s(%r)' % (model.type.__name__, model.message))
        elif outcome.entries != expected_entries(call, model):
            problems.append('the entries are not %r' % (expected_entries(call, model),))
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

def encode(header, *program):
    """Bytes for a program given as operation names, operand numbers and, for
    raw texts, byte strings."""
    out = [chr(header)]
    for item in program:
        if isinstance(item, str) and item in OPS:
            out.append(chr(OPS.index(item)))
        elif isinstance(item, int):
            out.append(chr(item & 255))
        else:
            out.append(chr(len(item)) + item)
    return ''.join(out)
