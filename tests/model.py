"""The plain-Python model of calculosVarios, which the differential test
(tests/test_differential.py) and the fuzzer (fuzz/programs.py) hold the
module against.

The functions' bodies are functions/calculosVarios.listing.py itself: that
listing is run here with the helpers it names (truth, text_differs,
text_equals, INSTALACIONES, NUEVA_DEFINICION and float), so a failure in it
stands at the very line that the module reports, and its except clauses take
exceptions as the interpreter's do.  The arguments are bound by plain
functions with the module's signatures: on 3.x that binding decides alone,
its TypeError mapped to the module's messages (_BINDING_TEXTS); on 2.7 the
module's own scan of the keywords, whose dictionary lookups run the caller's
keys, is written out here.

What mirrors the module's design rather than the interpreter is marked "The
module's design" where it is written: the binding's calls into the caller's
keys, its messages and the check's copy of its keywords (a binding failure
of the lookup reported at its definition line); the module's text test and
truth; the caller's handled exception as every conversion finds it; and an
error that normalising a caught exception leaves pending, which fails the
call at the except clause.

lookup(args, kw) and check(args, kw) stand for calling the module's function
with *args and, when kw is not None, **kw.  Each returns the result (NO_MATCH
for the module's shared no-match triple), or raises Raised(error, entries,
below, held): `error` is the exception the call leaves with, `entries` the
(line, name) traceback entries that the module would add, outermost first,
`below` the (file, line, name) frames of caller code under them, and `held`
what those frames still hold (see held_below).

The model runs no caller code of its own: what it calls into the caller's
objects is what the listing's statements call, in the same order.
"""

import ctypes
import re
import sys
import types

from support import (CHECK_ENTRY, FAST_CALL_REFUSAL, LINE, LISTING, LOOKUP_ENTRY,
                     NUEVA_DEFINICION, PY3, REFUSED_BEFORE_THE_CALL, SOURCE_PATH, formatted_cut,
                     intern, reraise, string_types, text_type)

INSTALACIONES = u'Instalaciones'

COUNT = '%s() takes %s %d positional argument%s (%d given)'
MULTIPLE = "%s() got multiple values for keyword argument '%s'"
NOT_STRINGS = '%s() keywords must be strings'
UNEXPECTED = "%s() got an unexpected keyword argument '%s'"

LOOKUP_NAME = 'getDatosEconomicosMedidas'
CHECK_NAME = 'comprobacionArgumentosBoolean'
PARAMETERS = tuple(intern(name) for name in
                   ('datosEconomicosMMCex', 'nombreMedida', 'nombreConjunto'))
DEFAULT_LIST = []
ENTRY_NAMES = {LOOKUP_NAME: LOOKUP_ENTRY, CHECK_NAME: CHECK_ENTRY}

_MODEL_FILE = __file__[:-1] if __file__.endswith('.pyc') else __file__


class Raised(Exception):

    def __init__(self, error, entries, below, held=()):
        Exception.__init__(self, error, entries)
        self.error, self.entries, self.below = error, entries, below
        self.held = list(held)


# --- interpreter functions, called as the module calls them ------------------

def _api(name, restype, *argtypes):
    # An object of our own, whatever others set on ctypes.pythonapi's.
    function = ctypes.pythonapi[name]
    function.restype, function.argtypes = restype, list(argtypes)
    return function


_number_float = _api('PyNumber_Float', ctypes.py_object, ctypes.py_object)
# Called with an error left pending, a function of ctypes.pythonapi raises it.
_error_occurred = _api('PyErr_Occurred', ctypes.c_void_p)
if not PY3:
    _unicode_compare = _api('PyUnicode%s_Compare' % ('UCS4' if sys.maxunicode > 0xffff
                                                     else 'UCS2'),
                            ctypes.c_int, ctypes.py_object, ctypes.py_object)
_dict_next = _api('PyDict_Next', ctypes.c_int, ctypes.py_object,
                  ctypes.POINTER(ctypes.c_ssize_t), ctypes.POINTER(ctypes.c_void_p),
                  ctypes.POINTER(ctypes.c_void_p))


def _dict_entries(d):
    """The entries of d as PyDict_Next visits them, each read afresh from the
    table at its step (so a dictionary that caller code changes is followed
    as the module follows it), the key and value held from then on."""
    position = ctypes.c_ssize_t(0)
    key, value = ctypes.c_void_p(), ctypes.c_void_p()
    while _dict_next(d, ctypes.byref(position), ctypes.byref(key), ctypes.byref(value)):
        yield (ctypes.cast(key.value, ctypes.py_object).value,
               ctypes.cast(value.value, ctypes.py_object).value)


# --- the helpers the listing names -------------------------------------------

# The module's design: its text test, and the truth it takes of a result.

def truth(value):
    """The truth of a comparison's result, as the module takes it."""
    if value is True:
        return True
    if value is False or value is None:
        return False
    return bool(value)


def _text_test(s, constant, equal):
    """The module's test of s against one of its constant texts: s == c (or
    s != c), except that on 2.7 a byte string is decoded strictly first, so
    that one the default encoding cannot decode raises instead of differing.
    On 3.x a byte string is compared as any other object: unequal, with the
    BytesWarning that -b asks for."""
    if s is constant:
        same = True
    elif type(s) is text_type:
        same = text_type.__eq__(s, constant)
    elif type(s) is str and not PY3:
        same = text_type.__eq__(text_type(s), constant)
    elif s is None:
        same = False
    else:
        return truth(s == constant) if equal else truth(s != constant)
    return same if equal else not same


def text_equals(s, constant):
    return _text_test(s, constant, True)


def text_differs(s, constant):
    return _text_test(s, constant, False)


# The caller's handled exception, for each call of the model under way.
_handled = []


def _conversion(value):
    """float(value) as the module's guarded conversion makes it: through
    PyNumber_Float, which keeps an exact float as it is.  The module's
    design: with the caller's handled exception in place (Python would show
    the exception that an earlier conversion's except clause caught)."""
    # Only the listing's local holds the value through a failure: the frames
    # that the traceback keeps hold none, so that the value goes where the
    # except clause's assignment lets it go, as it goes in the module.
    box = [value]
    del value
    if PY3:
        # The caller's handled exception is in place: each except clause
        # puts back the one it found.
        return _taking_failures(box)
    outer = _handled[-1]
    if sys.exc_info()[1] is outer[1]:
        return _taking_failures(box)
    if outer[0] is None:
        sys.exc_clear()
        return _taking_failures(box)
    try:
        reraise(outer[1], outer[2])
    except BaseException:
        return _taking_failures(box)


def _taking_failures(box):
    value = box.pop()
    try:
        return _number_float(value)
    except:  # noqa: E722
        del value
        # This except clause took the exception as the listing's does: an
        # exception left unnormalised is instantiated first, and one raised
        # by that instantiation takes its place, for the listing's bare
        # except to take.  Normalising leaves an error pending only where it
        # cannot tell the classes apart (a failing subclass check).
        # No traceback in a local: it would hold this frame.
        pending = _left_pending()
        if pending is not None:
            _fail_at_except_clause(sys._getframe(2), pending)
        del pending
        raise  # what this clause caught: a called function's leaves it


def _left_pending():
    """The error that normalising the caught exception left pending, as
    sys.exc_info() gives it, or None."""
    try:
        _error_occurred()
    except:  # noqa: E722
        return sys.exc_info()
    return None


def _fail_at_except_clause(frame, caught):
    """The module's design, where the interpreter would go on with the error
    pending: the listing's frame fails on the first line it runs next, the
    except clause's line, with the error that taking the exception left."""
    def local(traced, event, arg):
        if event != 'line':
            return None  # keeps the frame's trace function
        traced.f_trace = None
        sys.settrace(None)
        reraise(caught[1], caught[2])
    frame.f_trace = local
    sys.settrace(lambda *ignored: None)


_listing = {'truth': truth, 'text_differs': text_differs, 'text_equals': text_equals,
            'INSTALACIONES': INSTALACIONES, 'NUEVA_DEFINICION': NUEVA_DEFINICION,
            'float': _conversion, '__name__': 'calculosVarios listing'}
with open(LISTING) as _source:
    exec(compile(_source.read(), LISTING, 'exec'), _listing)

# Where the listing's code keeps its globals (its warnings registry too).
LISTING_GLOBALS = _listing
_lookup_body = _listing[LOOKUP_NAME]
NO_MATCH = [c for c in _lookup_body.__code__.co_consts if c == (None, None, None)][0]


def _taking_kwargs(function):
    """The listing's comprobacionArgumentosBoolean(**kwargs), the same code
    at the same lines, taking `kwargs` as its one positional parameter, so
    that it runs on the very dictionary that the binding made."""
    code = function.__code__
    if PY3:
        code = code.replace(co_argcount=1, co_flags=code.co_flags & ~0x08)
    else:
        code = types.CodeType(
            1, code.co_nlocals, code.co_stacksize, code.co_flags & ~0x08, code.co_code,
            code.co_consts, code.co_names, code.co_varnames, code.co_filename, code.co_name,
            code.co_firstlineno, code.co_lnotab)
    return types.FunctionType(code, function.__globals__, code.co_name)


_check_body = _taking_kwargs(_listing[CHECK_NAME])


# --- argument binding -------------------------------------------------------
#
# The interpreter decides: plain functions with the module's signatures say
# which value binds to which parameter, and whether the call fails (with
# TypeError).  The module's design (below) only says what the module runs
# in the caller's keys, which name each key gives, and the message.

def _interpreter_lookup(datosEconomicosMMCex=DEFAULT_LIST, nombreMedida=u'', nombreConjunto=u''):
    return [datosEconomicosMMCex, nombreMedida, nombreConjunto]


def _interpreter_check(**kwargs):
    return kwargs


class _NotAString(object):
    """Stands for a key that is no string: the interpreter refuses it before
    anything else."""


class _Unexpected(str):
    """Stands for a key that names no parameter."""


class _BeforeTheCall(Exception):
    """A call that the interpreter refuses before the function runs: its
    error, with no entry of the module's."""

    def __init__(self, error):
        Exception.__init__(self, error)
        self.error = error


# Whether the way of the call under way refuses a keyword that is not a str
# before the function runs: 3.9 and later do on a plain call; 3.13's
# operator.methodcaller hands the function its keys as they are.
_refusing = []


def _refused_before_the_call(kw):
    if _refusing[-1] and kw is not None and any(
            not issubclass(type(key), str) for key in dict.keys(kw)):
        raise _BeforeTheCall(TypeError(FAST_CALL_REFUSAL))


def bind_lookup(args, kw):
    """The three bound values of getDatosEconomicosMedidas(*args, **kw)."""
    _refused_before_the_call(kw)
    given = len(args)
    if given > 3:
        # The module counts the positions before it reads a keyword.
        raise TypeError(COUNT % (LOOKUP_NAME, 'at most', 3, 's', given))
    if PY3:
        return _bound_by_the_interpreter(args, kw)
    stand_ins, failure = {}, None
    if kw is not None:
        stand_ins, failure = _lookup_keywords(given, kw)
    try:
        values = _interpreter_lookup(*args, **stand_ins)
    except TypeError:
        if failure is None:
            raise AssertionError('the interpreter refuses what the module binds')
        raise failure
    if failure is not None:
        raise AssertionError('the interpreter binds what the module refuses')
    return values


# 3.x: the interpreter's TypeError of _interpreter_lookup, and the module's
# message for it, from the key text that it names.
_BINDING_TEXTS = [
    (re.compile(r"got an unexpected keyword argument '(.*?)'(?:\. Did you mean '.*'\?)?\Z",
                re.DOTALL),
     lambda text: UNEXPECTED % (LOOKUP_NAME, _key_text(text, 200))),
    (re.compile(r"got multiple values for argument '(.*)'\Z", re.DOTALL),
     lambda text: MULTIPLE % (LOOKUP_NAME, _key_text(text))),
]


def _bound_by_the_interpreter(args, kw):
    """3.x: the plain def binds.  The module's design differs from the
    interpreter's binding in what it runs of the keys: it compares each by
    identity and text alone (the interpreter runs a str subclass's own
    equality), and settles the keys in the order of the caller's dictionary,
    a key that is no str at its place (3.9 and later refuse every call with
    one, whatever the other keys are).  So the def is handed each key's text
    as an exact str, up to the first key that is no str; of two keys with
    one text, the value of the later binds, as in the module."""
    stand_ins, not_a_string = {}, False
    for key, value in list(dict.items(kw)) if kw is not None else ():
        if not issubclass(type(key), str):
            not_a_string = True
            break
        stand_ins[str.__str__(key)] = value
    try:
        values = _interpreter_lookup(*args, **stand_ins)
    except TypeError as error:
        message = str(error)
        for pattern, text_for in _BINDING_TEXTS:
            found = pattern.search(message)
            if found:
                raise TypeError(text_for(found.group(1)))
        raise AssertionError('the module has no text for %r' % message)
    if not_a_string:
        raise TypeError(NOT_STRINGS % LOOKUP_NAME)
    return values


def collect_check(args, kw):
    """The keyword dictionary of comprobacionArgumentosBoolean(*args, **kw)."""
    _refused_before_the_call(kw)
    stand_ins, failure = {}, None
    if kw is not None and not args:
        # Each key stands for itself by its type alone: the interpreter
        # would hash the caller's keys into a dictionary of its own.
        for position, key in enumerate(dict.keys(kw)):
            if not issubclass(type(key), string_types):
                stand_ins[_NotAString()] = None
                failure = TypeError(NOT_STRINGS % CHECK_NAME)
                break
            stand_ins['key%d' % position] = None
    try:
        _interpreter_check(*args, **stand_ins)
    except TypeError:
        if args:
            raise TypeError(COUNT % (CHECK_NAME, 'exactly', 0, 's', len(args)))
        if failure is None:
            raise AssertionError('the interpreter refuses keys that the module takes')
        raise failure
    if failure is not None:
        raise AssertionError('the interpreter takes keys that the module refuses')
    if kw is None:
        return {}
    if not PY3:
        # The module's design: kwargs is PyDict_Copy of the caller's
        # dictionary, whose order the body's loop follows.
        return dict.copy(kw)
    # As 3.x makes a function's **kwargs: key by key, each hashed as it goes
    # in, in the order of the caller's dictionary.
    kwargs = {}
    for key, value in list(dict.items(kw)):
        kwargs[key] = value
    return kwargs


# --- argument binding: the module's design on 2.7 ---------------------------
#
# What differs from the interpreter's own binding, whose code would run the
# caller's keys otherwise (3.x lets the interpreter bind the keys' texts:
# _bound_by_the_interpreter):
# - the direct lookups of the open names with PyDict_GetItem, which run the
#   keys' hashing equality and count its errors as not found, and may bind a
#   key that is not a string (the interpreter refuses it);
# - the scan compares keys by their text alone (bytes, or PyUnicode_Compare
#   through the default encoding), never by a subclass's own equality;
# - of two keys with one parameter's text, the one the scan meets last binds
#   (the interpreter refuses the second);
# - the messages, and their key texts (escaped where the default encoding
#   cannot encode the key).

def _key_text(key, cut=None):
    """The key as the messages show it: its bytes, or its encoding in the
    default encoding (ASCII with backslash escapes where that fails), up to
    the first NUL.  On 3.x its UTF-8 (ASCII with backslash escapes where
    that fails), cut (`cut` is 200) as the interpreter's formatting cuts it."""
    if PY3:
        try:
            text = str.encode(key, 'utf-8')
        except UnicodeError:
            text = str.encode(key, 'ascii', 'backslashreplace')
        text = text.split(b'\0', 1)[0]
        return text.decode('utf-8') if cut is None else formatted_cut(text)
    if issubclass(type(key), str):
        text = str.__str__(key)
    else:
        try:
            text = unicode.encode(key, sys.getdefaultencoding())
        except UnicodeError:
            text = unicode.encode(key, 'ascii', 'backslashreplace')
    text = text.split('\0', 1)[0]
    return text if cut is None else text[:cut]


def _same_name(key, name):
    if key is name:
        return True
    if issubclass(type(key), str):
        # By the texts alone, whatever a subclass's own equality says.
        return str.__eq__(name, key)
    return _unicode_compare(name, key) == 0


_MISSING = object()


def _lookup_keywords(given, kw):
    """What the module's binding makes of the keywords beside `given`
    positional arguments: ({parameter name: value} of the keys it binds,
    with a stand-in for the key that fails, if one does) and the module's
    TypeError for it, or None; calling into the caller's keys as the module
    does."""
    stand_ins = {}
    remaining = len(kw)
    for i in range(given, 3):
        if remaining <= 0:
            break
        try:
            # PyDict_GetItem: the dictionary's own lookup, every error of
            # which (BaseException too) counts as not found.
            value = dict.get(kw, PARAMETERS[i], _MISSING)
        except BaseException:
            continue
        if value is not _MISSING:
            stand_ins[PARAMETERS[i]] = value
            remaining -= 1
    if remaining <= 0:
        return stand_ins, None
    return _scanned_keywords(given, _dict_entries(kw), stand_ins)


def _scanned_keywords(given, entries, stand_ins):
    """The keyword scan over (key, value) entries: what _lookup_keywords
    answers.  A comparison that fails fails the binding with its error."""
    for key, value in entries:
        name = _name_of(key, given)
        if name is None:
            stand_ins[_NotAString()] = value
            return stand_ins, TypeError(NOT_STRINGS % LOOKUP_NAME)
        if name is _Unexpected:
            stand_ins[_Unexpected('unexpected')] = value
            return stand_ins, TypeError(UNEXPECTED % (LOOKUP_NAME, _key_text(key, 200)))
        stand_ins[name] = value
        if name in PARAMETERS[:given]:
            return stand_ins, TypeError(MULTIPLE % (LOOKUP_NAME, _key_text(key)))
    return stand_ins, None


def _name_of(key, given):
    """The parameter name that a key gives, compared as the module compares
    it: the open names first, then the positionally bound ones; None for a
    key that is no string, _Unexpected for one that names no parameter."""
    for i in range(given, 3):
        if key is PARAMETERS[i]:
            return PARAMETERS[i]
    if not issubclass(type(key), string_types):
        return None
    for i in list(range(given, 3)) + list(range(given)):
        if _same_name(key, PARAMETERS[i]):
            return PARAMETERS[i]
    return _Unexpected


# --- the calls -----------------------------------------------------------------

def _own_file(path):
    return path in (_MODEL_FILE, LISTING)


def frames(tb, entries=None):
    """The module's entries and the frames of caller code below them, of a
    traceback of the model: each frame of the listing stands for the entry
    at its line, the model's own frames stand for nothing, and the module's
    entries of calls made again from caller code stay as they are."""
    entries = list(entries or [])
    below = []
    seen = []
    while tb is not None:
        frame, line = tb.tb_frame, tb.tb_lineno
        code = frame.f_code
        # A frame that failed in an except clause shows twice: once for the
        # exception it caught, once for the one it fails with.
        if not any(frame is other for other in seen):
            if code.co_filename == LISTING:
                entries.append((line, ENTRY_NAMES[code.co_name]))
            elif code.co_filename == SOURCE_PATH:
                entries.append((line, code.co_name))
            elif not _own_file(code.co_filename):
                below.append((code.co_filename, line, code.co_name))
        seen.append(frame)
        tb = tb.tb_next
    return entries, below


def held_below(tb):
    """The values that the frames of caller code in a traceback of the model
    hold in their locals.  The exception that the module's caller gets keeps
    those frames, and with them these values, for as long as the caller
    keeps it; the model's traceback goes as its call ends (its frames of the
    listing hold the locals that the module lets go as it fails, and on 2.7
    the frames under them point back to them), so Raised keeps the values
    instead, for the caller to let go when it lets go of the exception."""
    held, seen = [], []
    while tb is not None:
        frame = tb.tb_frame
        path = frame.f_code.co_filename
        if not any(frame is other for other in seen) and path not in (LISTING, SOURCE_PATH) \
                and not _own_file(path):
            held.extend(dict(frame.f_locals).values())
        seen.append(frame)
        tb = tb.tb_next
    return held


def _call(body, bind, args, kw, binding_entries):
    _handled.append(sys.exc_info())
    try:
        try:
            bound = bind(args, kw)
        except _BeforeTheCall as refused:
            raise Raised(refused.error, [], [])
        except:  # noqa: E722, old-style instances too
            error, tb = sys.exc_info()[1:]
            entries, below = frames(tb, binding_entries)
            held = held_below(tb)
            del tb
            _raise_for(error, entries, below, held)
        try:
            return body(*bound) if isinstance(bound, list) else body(bound)
        except:  # noqa: E722
            error, tb = sys.exc_info()[1:]
            entries, below = frames(tb)
            held = held_below(tb)
            del tb
            _raise_for(error, entries, below, held)
    finally:
        _handled.pop()


def _raise_for(error, entries, below, held):
    """Raises Raised for `error`, keeping no reference to it in a frame that
    its traceback holds (on 3.x the exception holds its traceback), nor to
    what the caller's frames hold."""
    try:
        raise Raised(error, entries, below, held)
    finally:
        del error, held[:]


def lookup(args, kw, refused=REFUSED_BEFORE_THE_CALL):
    """getDatosEconomicosMedidas(*args, **kw), by a way of calling that
    refuses keys that are not str before the call, or not."""
    _refusing.append(refused)
    try:
        return _call(_lookup_body, bind_lookup, args, kw,
                     [(LINE['lookupDefinition'], LOOKUP_ENTRY)])
    finally:
        _refusing.pop()


def check(args, kw, refused=REFUSED_BEFORE_THE_CALL):
    """comprobacionArgumentosBoolean(*args, **kw)"""
    _refusing.append(refused)
    try:
        return _call(_check_body, collect_check, args, kw, [])
    finally:
        _refusing.pop()
