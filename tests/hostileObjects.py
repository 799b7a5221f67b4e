"""Hostile objects that the differential test (tests/test_differential.py)
and the fuzzer's programs (fuzz/programs.py) both hand the module and the
model: exceptions that cannot be made or judged, keywords that no direct
lookup finds, values copied equal but new, a default codec written in
Python, and the module called again from caller code inside a call.

What each user notes of them (its log of calls into the caller's objects)
it registers here: SUBCLASS_CHECKS and CODEC_RUNS hold the functions called
when a subclass check of Unjudgeable runs and when the codec decodes or
encodes."""

import codecs
import ctypes
import gc
import struct
import sys

import calculosVarios

PY3 = sys.version_info[0] >= 3
text_type = type(u'')
bytes_type = type(b'')
integer_types = (int, type(2 ** 64))

lookup = calculosVarios.getDatosEconomicosMedidas
check = calculosVarios.comprobacionArgumentosBoolean


class Boom(Exception):
    """The error that hostile objects raise."""


class Refusing(Exception):
    """An exception class that cannot be instantiated: its __init__ raises
    Boom, which an except clause takes instead."""

    def __init__(self, *args):
        raise Boom('refused %r' % (args,))


class SelfRefusing(Exception):
    """An exception class whose instantiation raises an instance of itself:
    telling the new exception from the caught one by class cannot work."""

    def __init__(self, *args):
        Exception.__init__(self, *args)
        if args != ('refused',):
            raise SelfRefusing('refused')


SUBCLASS_CHECKS = []  # f(name of the class checked) for each subclass check


class Unjudgeable(type):
    """A metaclass whose subclass check raises: normalising an exception of
    its class whose value is an instance of another class leaves that error
    pending."""

    def __subclasscheck__(cls, subclass):
        for noted in SUBCLASS_CHECKS:
            noted(subclass.__name__)
        raise Boom('subclass check of %s' % subclass.__name__)


# Made by its metaclass, as both generations spell it.
Unmatched = Unjudgeable('Unmatched', (Exception,), {})


def raise_unnormalised(cls, argument):
    """Leaves cls and argument pending as C code does, not yet an instance:
    ctypes raises the pending exception as it is."""
    ctypes.pythonapi.PyErr_SetObject(ctypes.py_object(cls), ctypes.py_object(argument))


# Keywords that no direct lookup finds: the scan compares their text.
class FixedHashStr(str):

    def __hash__(self):
        return 7


class FixedHashText(text_type):

    def __hash__(self):
        return 7


class FixedHashBytes(bytes_type):

    def __hash__(self):
        return 7


def same_copy(value):
    """An equal object of the same type, new where the type allows it."""
    kind = type(value)
    if kind is float:
        return struct.unpack('d', struct.pack('d', value))[0]
    if kind in (text_type, bytes_type) and len(value) >= 2:
        return value[:1] + value[1:]
    if kind in integer_types:
        return kind.__add__(value, 0)
    return value


# A float that freed memory takes: kept, copies of it make a freed value
# that the module still uses show as this one.
POISON = -1.0e-300
THRESHOLDS = gc.get_threshold()


def call_again():
    """The module called from caller code inside a call, on its own objects."""
    try:
        lookup([[u'A', u'B', u'X', 1.5, u'2', 3]], u'A', u'B')
        check(a=True, b=0)
    except Exception:
        pass


# The codecs written in Python: cvedits decodes and encodes ASCII and runs
# CODEC_RUNS as it does; cvnoencode decodes ASCII and encodes nothing.
CODEC_RUNS = []  # f('decode' or 'encode') for each run of cvedits


def _codec_decode(data, errors='strict'):
    for ran in CODEC_RUNS:
        ran('decode')
    return codecs.ascii_decode(data, errors)


def _codec_encode(text, errors='strict'):
    for ran in CODEC_RUNS:
        ran('encode')
    return codecs.ascii_encode(text, errors)


def _refused_encode(text, errors='strict'):
    raise UnicodeEncodeError('cvnoencode', text, 0, len(text), 'this codec only decodes')


def _find_codec(name):
    if name == 'cvedits':
        return codecs.CodecInfo(_codec_encode, _codec_decode, name=name)
    if name == 'cvnoencode':
        return codecs.CodecInfo(_refused_encode, codecs.ascii_decode, name=name)
    return None


codecs.register(_find_codec)
