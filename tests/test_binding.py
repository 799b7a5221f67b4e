"""Argument binding of getDatosEconomicosMedidas: which value reaches which
parameter, the call errors with their entry at the definition, and the bound values
staying alive while caller code runs inside the call."""

import functools
import operator
import sys
import unittest

import calculosVarios
# Keyword names that the dictionary cannot find by the parameter's hash, so
# only the keyword scan binds them.
from hostileObjects import FixedHashStr as OddHashStr, FixedHashText as OddHashUnicode
from support import (FAST_CALL_REFUSAL, LINE, LOOKUP_ENTRY, METHODCALLER_HANDS_ANY_KEY,
                     PARTIAL_HANDS_ANY_KEY, PY3, REFUSED_BEFORE_THE_CALL, ModuleTestCase,
                     formatted_cut, ignoring, text_type)

lookup = calculosVarios.getDatosEconomicosMedidas

BINDING_ENTRY = [(LINE['lookupDefinition'], LOOKUP_ENTRY)]
TOO_MANY = 'getDatosEconomicosMedidas() takes at most 3 positional arguments (%d given)'
MULTIPLE = "getDatosEconomicosMedidas() got multiple values for keyword argument '%s'"
NOT_STRINGS = 'getDatosEconomicosMedidas() keywords must be strings'
UNEXPECTED = "getDatosEconomicosMedidas() got an unexpected keyword argument '%s'"

MATCHED = (1.0, 2.0, 3.0)


def key_text(key, cut=None):
    """A key as the messages show it: on 2.7 its bytes, or a unicode key's
    encoding in the default encoding, backslash-escaped where that cannot
    hold it; on 3.x its UTF-8, or (where UTF-8 cannot hold it) its ASCII
    with backslash escapes.
    Ended at the first NUL, cut at `cut` bytes; on 3.x the message reads
    the bytes as UTF-8, cut (`cut` is 200) as the interpreter's formatting
    cuts them."""
    if isinstance(key, text_type):
        encoding = 'utf-8' if PY3 else sys.getdefaultencoding()
        try:
            key = key.encode(encoding)
        except UnicodeError:
            key = key.encode('ascii', 'backslashreplace')
    key = key.split(b'\0', 1)[0]
    if PY3:
        return key.decode('utf-8') if cut is None else formatted_cut(key)
    return key[:cut]


class Str(str):
    pass


class Unicode(text_type):
    pass


class Probe(object):
    """A row item that matches anything and notes what it was compared with:
    the bound nombreMedida and nombreConjunto, in this order."""

    def __init__(self, seen):
        self.seen = seen

    def __eq__(self, other):
        self.seen.append(other)
        return True


SEEN = []
ROWS = [[Probe(SEEN), Probe(SEEN), u'X', 1, 2, 3]]
MEDIDA = u'medida buscada'
CONJUNTO = u'conjunto buscado'


class BoundValues(ModuleTestCase):
    """Positions and keywords of any string type reach the right parameter;
    omitted parameters get their defaults."""

    DEFAULT = object()  # stands for the empty unicode default in the table

    def bind(self, args, kwargs):
        """(result, [nombreMedida, nombreConjunto] as the body saw them)."""
        del SEEN[:]
        result = lookup(*args, **kwargs)
        seen = SEEN[:]
        del SEEN[:]
        return result, seen

    def test_table(self):
        d = self.DEFAULT
        for args, kwargs, expected in [
                ((ROWS, MEDIDA, CONJUNTO), {}, [MEDIDA, CONJUNTO]),
                ((ROWS,), {'nombreConjunto': CONJUNTO}, [d, CONJUNTO]),
                ((ROWS, MEDIDA), {'nombreConjunto': CONJUNTO}, [MEDIDA, CONJUNTO]),
                ((), {'nombreMedida': MEDIDA, 'datosEconomicosMMCex': ROWS}, [MEDIDA, d]),
                ((), {'nombreConjunto': CONJUNTO, 'nombreMedida': MEDIDA,
                      'datosEconomicosMMCex': ROWS}, [MEDIDA, CONJUNTO]),
                ((), {u'datosEconomicosMMCex': ROWS, u'nombreMedida': MEDIDA}, [MEDIDA, d]),
                ((), {Str('datosEconomicosMMCex'): ROWS, Str('nombreConjunto'): CONJUNTO},
                 [d, CONJUNTO]),
                ((), {Unicode(u'datosEconomicosMMCex'): ROWS, Unicode(u'nombreMedida'): MEDIDA},
                 [MEDIDA, d]),
                ((ROWS,), {OddHashStr('nombreMedida'): MEDIDA}, [MEDIDA, d]),
                ((ROWS,), {OddHashUnicode(u'nombreConjunto'): CONJUNTO, 'nombreMedida': MEDIDA},
                 [MEDIDA, CONJUNTO]),
                ((), {OddHashStr('datosEconomicosMMCex'): ROWS,
                      OddHashUnicode(u'nombreMedida'): MEDIDA,
                      OddHashStr('nombreConjunto'): CONJUNTO}, [MEDIDA, CONJUNTO])]:
            result, seen = self.bind(args, kwargs)
            case = '%r %r' % (args, kwargs)
            self.assertEqual(result, MATCHED, case)
            self.assertEqual(len(seen), 2, case)
            for got, wanted in zip(seen, expected):
                if wanted is d:
                    self.assertIs(type(got), text_type, case)
                    self.assertEqual(got, u'', case)
                else:
                    self.assertIs(got, wanted, case)

    def test_both_defaults_are_one_empty_unicode(self):
        _, seen = self.bind((ROWS,), {})
        self.assertIs(seen[0], seen[1])
        self.assertEqual(seen[0], u'')

    def test_empty_keywords_bind_as_none(self):
        del SEEN[:]
        self.assertEqual(lookup(ROWS, MEDIDA, CONJUNTO), MATCHED)
        self.assertEqual(SEEN, [MEDIDA, CONJUNTO])
        self.assertEqual(self.bind((ROWS, MEDIDA, CONJUNTO), {}), (MATCHED, [MEDIDA, CONJUNTO]))
        # The default list is empty: no row, the shared no-match triple.
        no_match = lookup()
        self.assertEqual(no_match, (None, None, None))
        self.assertIs(lookup(), no_match)
        self.assertIs(lookup(**{}), no_match)
        self.assertIs(lookup(nombreMedida=MEDIDA, nombreConjunto=CONJUNTO), no_match)

    def test_no_leaks(self):
        key = OddHashStr('nombreMedida')
        for args, kwargs in [((ROWS,), {key: MEDIDA}),
                             ((), {'nombreConjunto': CONJUNTO, 'datosEconomicosMMCex': ROWS})]:
            self.assertNoLeaks(lambda: self.bind(args, kwargs), ROWS, MEDIDA, CONJUNTO, key)


class CallErrors(ModuleTestCase):
    """Each call error: TypeError, the exact message and one entry at the
    line of the definition."""

    def test_table(self):
        for args, kwargs, message in [
                ((1, 2, 3, 4), {}, TOO_MANY % 4),
                ((1, 2, 3, 4, 5), {'nombreMedida': 1}, TOO_MANY % 5),
                # the count is checked before any keyword
                ((1, 2, 3, 4), {'bogus': 1}, TOO_MANY % 4),
                ((1, 2, 3, 4), {1: 2}, TOO_MANY % 4),
                (([],), {'datosEconomicosMMCex': []}, MULTIPLE % 'datosEconomicosMMCex'),
                (([], MEDIDA), {u'nombreMedida': MEDIDA}, MULTIPLE % 'nombreMedida'),
                (([], 1, 2), {OddHashStr('nombreConjunto'): 3}, MULTIPLE % 'nombreConjunto'),
                (([], 1), {OddHashUnicode(u'datosEconomicosMMCex'): 3},
                 MULTIPLE % 'datosEconomicosMMCex'),
                (([], 1, 2), {'nombreConjunto': 3}, MULTIPLE % 'nombreConjunto'),
                # every name as a keyword, and a position or another keyword beside
                ((ROWS,), {'datosEconomicosMMCex': ROWS, 'nombreMedida': MEDIDA,
                           'nombreConjunto': CONJUNTO}, MULTIPLE % 'datosEconomicosMMCex'),
                ((), {'datosEconomicosMMCex': ROWS, 'nombreMedida': MEDIDA,
                      'nombreConjunto': CONJUNTO, 'bogus': 1}, UNEXPECTED % 'bogus'),
                ((), {'nombremedida': 1}, UNEXPECTED % 'nombremedida'),
                ((), {u'NombreConjunto': 1}, UNEXPECTED % 'NombreConjunto'),
                ((ROWS,), {'nombreMedida': MEDIDA, Str('bogus'): 1}, UNEXPECTED % 'bogus'),
                ((), {Unicode(u'bogus'): 1}, UNEXPECTED % 'bogus'),
                ((), {'k' * 300: 1}, UNEXPECTED % ('k' * 200)),
                ((), {'ab\0cd': 1}, UNEXPECTED % 'ab'),
                ((), {1: 2}, NOT_STRINGS),
                ((ROWS,), {'nombreMedida': MEDIDA, (1, 2): 3}, NOT_STRINGS),
                ((ROWS, 1, 2), {None: 3}, NOT_STRINGS),
                ((), {b'bogus': 1}, UNEXPECTED % 'bogus'),
                ((ROWS,), {b'datosEconomicosMMCex': 1}, MULTIPLE % 'datosEconomicosMMCex')]:
            entries = BINDING_ENTRY
            if PY3 and not all(isinstance(key, str) for key in kwargs):
                if REFUSED_BEFORE_THE_CALL:
                    # The interpreter refuses the keyword before the call,
                    # ahead of the count, with its own message.
                    message, entries = FAST_CALL_REFUSAL, []
                elif message not in (NOT_STRINGS, TOO_MANY % len(args)):
                    # 3.8 hands it to the module, which refuses it as 2.7
                    # refuses what is no string: a byte string is none.
                    message = NOT_STRINGS
            # through a lambda: a Python function would refuse the keys itself
            self.assertFailsWith(TypeError, message, entries, lambda: lookup(*args, **kwargs))

    def test_bytes_keys_bind_on_2_7_alone(self):
        # 2.7 binds a byte-string key like any other spelling of a name; 3.x
        # refuses it: before the call from 3.9, in the module's binding on 3.8.
        kwargs = {b'datosEconomicosMMCex': ROWS, b'nombreMedida': u'A'}
        if PY3:
            self.assertFailsWith(TypeError, *((FAST_CALL_REFUSAL, []) if REFUSED_BEFORE_THE_CALL
                                              else (NOT_STRINGS, BINDING_ENTRY)),
                                 func=lambda: lookup(**kwargs))
        else:
            del SEEN[:]
            self.assertEqual(lookup(**kwargs), MATCHED)
            self.assertEqual(SEEN[0], u'A')
            del SEEN[:]

    def test_keys_that_are_no_str_by_each_way_of_calling(self):
        # Whether such a key reaches the module depends on the way of the
        # call: 3.9 to 3.12 refuse it before any call; 3.8 hands it on, and
        # so do 3.13's methodcaller and 3.15's partial.  The module refuses
        # what reaches it as 2.7 refuses what is no string (2.7 takes a byte
        # string).
        class Key(object):
            pass
        ways = [('f(**kw)', False, lambda kw: lookup(**kw)),
                ('partial', PARTIAL_HANDS_ANY_KEY, lambda kw: functools.partial(lookup, **kw)()),
                ('methodcaller', METHODCALLER_HANDS_ANY_KEY,
                 lambda kw: operator.methodcaller('getDatosEconomicosMedidas', **kw)(
                     calculosVarios))]
        for name, hands_any_key, call in ways:
            for kw in [{1: ROWS}, {Key(): ROWS}, {b'datosEconomicosMMCex': ROWS},
                       {b'nombreMedida': 1}, {'nombreMedida': MEDIDA, b'nombreConjunto': 1},
                       {b'datosEconomicosMMCex': ROWS, b'nombreMedida': u'A',
                        b'nombreConjunto': u'B'}]:
                if REFUSED_BEFORE_THE_CALL and not hands_any_key:
                    self.assertFailsWith(TypeError, FAST_CALL_REFUSAL, [], call, kw)
                elif PY3 or not all(isinstance(key, bytes) for key in kw if key != 'nombreMedida'):
                    self.assertFailsWith(TypeError, NOT_STRINGS, BINDING_ENTRY, call, kw)
                else:
                    self.assertIsInstance(call(kw), tuple, '%s %r' % (name, kw))

    def test_first_wrong_key_in_dictionary_order_decides(self):
        for kwargs in [{'bogus': 1, 2: 3, 'nombreMedida': MEDIDA, 'other': 4, (5,): 6},
                       {'bogus': 1, 'nombreMedida': MEDIDA, 'other': 4}]:
            first = [k for k in kwargs if k != 'nombreMedida'][0]
            message = UNEXPECTED % first if isinstance(first, str) else NOT_STRINGS
            entries = BINDING_ENTRY
            if REFUSED_BEFORE_THE_CALL and not all(isinstance(key, str) for key in kwargs):
                message, entries = FAST_CALL_REFUSAL, []
            self.assertFailsWith(TypeError, message, entries, lambda: lookup(**kwargs))

    def test_key_texts_beyond_ascii(self):
        # 2.7 shows a unicode key in the default encoding, 3.x in UTF-8; what
        # that cannot hold is backslash-escaped; either is cut at 200 bytes
        # (the unexpected keyword) and ended at a NUL.
        for key in [u'\xe9t\xe9', u'medida\u20ac', u'\U0001f600', u'\xe9' * 100,
                    u'\xe9' * 150, u'a' + u'\xe9' * 150, u'\U0001f600' * 60,
                    u'ab' + u'\U0001f600' * 60, u'\u20ac\0\xe9', u'\ud800x', u'x\udfff' * 70,
                    u'\xe9\ud800',
                    Unicode(u'\xf1and\xfa')]:
            self.assertFailsWith(TypeError, UNEXPECTED % key_text(key, 200), BINDING_ENTRY,
                                 lambda: lookup(**{key: 1}))

    def test_no_leaks(self):
        a, b, c, d = object(), object(), object(), object()
        for args, kwargs in [((a, b, c, d), {}), ((a,), {'datosEconomicosMMCex': b}),
                             ((), {u'\xe9 key': a}), ((a,), {'bogus key': b}), ((), {c: d})]:
            self.assertNoLeaks(ignoring(TypeError)(lambda: lookup(*args, **kwargs)),
                               *(list(args) + list(kwargs.keys()) + list(kwargs.values())))


class BoundValuesStayAlive(ModuleTestCase):
    """A caller's own dictionary passed with ** reaches the binding as it is:
    caller code run inside the call can drop the dictionary's references to
    the bound values, which must live on until the call ends."""

    def test_comparison_empties_the_callers_dictionary(self):
        events = []

        class Noted(object):
            def __init__(self, label, answer, action=None):
                self.label, self.answer, self.action = label, answer, action

            def __eq__(self, other):
                if self.action is not None:
                    self.action()
                events.append('compared ' + self.label)
                return self.answer

            def __del__(self):
                events.append('released ' + self.label)

        kwargs = {}
        kwargs.update(datosEconomicosMMCex=[[u'A', u'B', u'X', 1, 2, 3]],
                      nombreMedida=Noted('medida', True, kwargs.clear),
                      nombreConjunto=Noted('conjunto', True))
        self.assertEqual(lookup(**kwargs), MATCHED)
        self.assertEqual(kwargs, {})
        self.assertEqual(events[:2], ['compared medida', 'compared conjunto'])
        self.assertEqual(sorted(events[2:]), ['released conjunto', 'released medida'])

    def test_colliding_key_drops_the_bound_list_during_the_lookups(self):
        events = []
        kwargs = {}

        class Colliding(str):
            # Found for the name it spells by the dictionary's own equality,
            # which drops the list bound a moment before.
            def __hash__(self):
                return str.__hash__(self)

            def __eq__(self, other):
                if kwargs.pop('datosEconomicosMMCex', None) is not None:
                    events.append('dropped')
                return str.__eq__(self, other)

        class Rows(list):
            def __del__(self):
                events.append('list released')

        class Item(object):
            def __eq__(self, other):
                events.append('compared')
                return True

        kwargs['datosEconomicosMMCex'] = Rows([[Item(), u'B', u'X', 1, 2, 3]])
        kwargs[Colliding('nombreMedida')] = u'A'
        kwargs['nombreConjunto'] = u'B'
        del events[:]
        self.assertEqual(lookup(**kwargs), MATCHED)
        if PY3:
            # 3.x hands the module the keywords' names and values, which it
            # compares by their texts alone: the key's equality never runs.
            self.assertEqual(events, ['compared'])
            self.assertEqual(len(kwargs), 3)
            return
        self.assertEqual(events, ['dropped', 'compared', 'list released'])
        self.assertEqual(kwargs, {'nombreMedida': u'A', 'nombreConjunto': u'B'})


if __name__ == '__main__':
    unittest.main()
