"""A plain-Python model of calculosVarios, written from what each function
is meant to do, for the differential test to hold the module against.

lookup(args, kw) and check(args, kw) stand for calling the module's function
with *args and, when kw is not None, **kw.  Each returns the result, or raises
Raised(error, entries): `error` is the exception the call leaves with and
`entries` the (line, name) traceback entries the module adds, outermost first.
NO_MATCH stands for the module's shared (None, None, None).
"""

import sys

from support import CHECK_ENTRY, LOOKUP_ENTRY, NUEVA_DEFINICION

NO_MATCH = object()
INSTALACIONES = u'Instalaciones'

COUNT = '%s() takes %s %d positional argument%s (%d given)'
MULTIPLE = "%s() got multiple values for keyword argument '%s'"
NOT_STRINGS = '%s() keywords must be strings'
UNEXPECTED = "%s() got an unexpected keyword argument '%s'"

LOOKUP_NAME = 'getDatosEconomicosMedidas'
CHECK_NAME = 'comprobacionArgumentosBoolean'
PARAMETERS = ('datosEconomicosMMCex', 'nombreMedida', 'nombreConjunto')
DEFAULT_LIST = []

# Source lines of the statements that can fail.
DEFINITION, WALK, VIDA_UTIL, INVERSION, COSTE, FIRST_RULE, SECOND_RULE = 10, 21, 22, 23, 24, 25, 26
CONVERSIONS = (28, 33, 38)  # each except clause is the line after
MEMBERSHIP, LOOP, COMPARE = 54, 57, 58


class Raised(Exception):

    def __init__(self, error, entries):
        Exception.__init__(self, error, entries)
        self.error, self.entries = error, entries


def raised_while_taking(error):
    """Python code never sees an exception before an except clause has
    instantiated its class, so the cases mark the exception that a class
    raises from its own __init__ when that instantiation happens: the module
    cannot take such an exception and fails with the one raised instead."""
    return getattr(error, 'raised_while_taking', False)


# --- argument binding -------------------------------------------------------

def _key_text(key, cut=None):
    """The key as the messages show it: its bytes, or its encoding in the
    default encoding, up to the first NUL."""
    if issubclass(type(key), str):
        text = str.__str__(key)
    else:
        text = unicode.encode(key, sys.getdefaultencoding(), 'backslashreplace')
    text = text.split('\0', 1)[0]
    return text if cut is None else text[:cut]


def _same_name(key, name):
    if issubclass(type(key), str):
        return str.__eq__(name, key)
    return unicode.__eq__(key, unicode(name))


def _bind(args, kw):
    values = [DEFAULT_LIST, u'', u'']
    given = len(args)
    if given > 3:
        raise TypeError(COUNT % (LOOKUP_NAME, 'at most', 3, 's', given))
    values[:given] = args
    if kw is None:
        return values
    remaining = len(kw)
    for i in range(given, 3):
        if remaining <= 0:
            break
        try:
            values[i] = kw[PARAMETERS[i]]
        except BaseException:
            continue  # a lookup that fails counts as not found
        remaining -= 1
    if remaining <= 0:
        return values
    for key, value in kw.items():
        if not issubclass(type(key), (str, unicode)):
            raise TypeError(NOT_STRINGS % LOOKUP_NAME)
        for i in range(given, 3):
            if _same_name(key, PARAMETERS[i]):
                values[i] = value
                break
        else:
            if any(_same_name(key, PARAMETERS[i]) for i in range(given)):
                raise TypeError(MULTIPLE % (LOOKUP_NAME, _key_text(key)))
            raise TypeError(UNEXPECTED % (LOOKUP_NAME, _key_text(key, 200)))
    return values


# --- the lookup ---------------------------------------------------------------

def _text_equals(text, constant, equal=True):
    """`text == constant` (or `!=` with equal=False), except that a byte
    string the default encoding cannot decode raises instead of differing."""
    if type(text) is str:
        return (unicode(text) == constant) == equal
    if type(text) is unicode or text is None:
        return (text == constant) == equal
    return bool(text == constant) if equal else bool(text != constant)


def _converted(value, line, at):
    """try: value = float(value)  except: value = None"""
    if type(value) is float:
        return value
    at[0] = line
    try:
        return float(value)
    except BaseException:
        if raised_while_taking(sys.exc_info()[1]):
            at[0] = line + 1
            raise
        return None


def _walk(datos, medida, conjunto, at):
    at[0] = WALK
    by_position = type(datos) in (list, tuple)
    if by_position:
        position = 0
    else:
        rows = iter(datos)
    while True:
        at[0] = WALK
        if by_position:
            # caller code may have grown or shrunk the list since the last row
            if position >= len(datos):
                return NO_MATCH
            mm = datos[position]
            position += 1
        else:
            try:
                mm = next(rows)
            except StopIteration:
                return NO_MATCH
        at[0] = VIDA_UTIL
        vidaUtil = mm[3]
        at[0] = INVERSION
        inversion = mm[4]
        at[0] = COSTE
        costeMantenimiento = mm[5]
        at[0] = FIRST_RULE
        matches = (_text_equals(mm[2], INSTALACIONES, equal=False) and bool(medida == mm[0])
                   and bool(conjunto == mm[1]))
        if not matches:
            at[0] = SECOND_RULE
            matches = (_text_equals(mm[2], INSTALACIONES) and _text_equals(medida, NUEVA_DEFINICION)
                       and bool(conjunto == mm[1]))
        if matches:
            vidaUtil = _converted(vidaUtil, CONVERSIONS[0], at)
            inversion = _converted(inversion, CONVERSIONS[1], at)
            costeMantenimiento = _converted(costeMantenimiento, CONVERSIONS[2], at)
            return (vidaUtil, inversion, costeMantenimiento)


def lookup(args, kw):
    """getDatosEconomicosMedidas(*args, **kw)"""
    try:
        datos, medida, conjunto = _bind(args, kw)
    except BaseException as error:
        raise Raised(error, [(DEFINITION, LOOKUP_ENTRY)])
    at = [WALK]
    try:
        return _walk(datos, medida, conjunto, at)
    except BaseException as error:
        raise Raised(error, [(at[0], LOOKUP_ENTRY)])


# --- the boolean check ----------------------------------------------------------

def _check_body(kwargs, at):
    at[0] = MEMBERSHIP
    if not (False in kwargs.values() or True in kwargs.values()):
        return None
    keys = iter(kwargs)
    while True:
        at[0] = LOOP
        try:
            key = next(keys)  # the dictionary's iterator checks its size
        except StopIteration:
            return True
        at[0] = COMPARE
        if kwargs[key] == False:  # noqa: E712, equality with False is the point
            return False


def check(args, kw):
    """comprobacionArgumentosBoolean(*args, **kw)"""
    if args:
        raise Raised(TypeError(COUNT % (CHECK_NAME, 'exactly', 0, 's', len(args))), [])
    if kw is None:
        kwargs = {}
    else:
        if not all(issubclass(type(key), (str, unicode)) for key in kw):
            raise Raised(TypeError(NOT_STRINGS % CHECK_NAME), [])
        kwargs = kw.copy()
    at = [MEMBERSHIP]
    try:
        return _check_body(kwargs, at)
    except BaseException as error:
        raise Raised(error, [(at[0], CHECK_ENTRY)])
