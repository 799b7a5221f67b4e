"""comprobacionArgumentosBoolean as callers see it: its three answers, values
whose equality misbehaves, the failures of its body with their entries, the
keyword collection and its errors, and reference counts on every path."""

import functools
import gc
import operator
import sys
import unittest

import calculosVarios
from support import (CHECK_ENTRY, FAST_CALL_REFUSAL, LINE, METHODCALLER_HANDS_ANY_KEY,
                     PARTIAL_HANDS_ANY_KEY, PY3, REFUSED_BEFORE_THE_CALL, ModuleTestCase, fresh,
                     ignoring, long_type, run_listing, text_type)

check = calculosVarios.comprobacionArgumentosBoolean
# The plain Python of the function, run by this interpreter.
python_check = run_listing()['comprobacionArgumentosBoolean']

COUNT = 'comprobacionArgumentosBoolean() takes exactly 0 positional arguments (%d given)'
NOT_STRINGS = 'comprobacionArgumentosBoolean() keywords must be strings'
SIZE_CHANGED = 'dictionary changed size during iteration'
KEYS_CHANGED = 'dictionary keys changed during iteration'
MEMBERSHIP, LOOP_HEAD, COMPARISON = [[(LINE[name], CHECK_ENTRY)]
                                     for name in ('membership', 'loop', 'compare')]
RAISED = (TypeError, ValueError, ZeroDivisionError, KeyError, RuntimeError)
# The dictionaries of the caller's keywords that a call of check(**caller)
# makes: the body's own, and from 3.9 on the interpreter's merge of
# **caller, which it keeps through the call.
CALL_COPIES = 2 if sys.version_info >= (3, 9) else 1


class Key(str):
    """A keyword name hashed by its position: a small dictionary of such keys,
    and its copy, is walked in position order."""

    def __new__(cls, name, position):
        key = str.__new__(cls, name)
        key.position = position
        return key

    def __hash__(self):
        if isinstance(self.position, BaseException):
            raise fresh(self.position)
        return self.position


class Text(text_type):
    pass




def kwargs(*values):
    """A keyword dictionary whose values come in the order given."""
    d = dict((Key('k%d' % i, i + 1), value) for i, value in enumerate(values))
    assert all(a is b for a, b in zip(d.values(), values))
    return d


def identities(d):
    return sorted((id(k), id(v)) for k, v in d.items())


class Answers(object):
    """Its equality yields `result`, or raises it when it is an exception;
    with `only`, it is compared as unequal to anything but that object."""

    def __init__(self, result, only=None):
        self.result, self.only, self.calls = result, only, 0

    def __eq__(self, other):
        self.calls += 1
        if self.only is not None and other is not self.only:
            return False
        if isinstance(self.result, BaseException):
            raise fresh(self.result)
        return self.result


class Truthless(object):

    def __bool__(self):
        raise ZeroDivisionError('no truth value')

    __nonzero__ = __bool__


def editing_the_copies(found, caller, edit):
    """A Later action that finds the call's own copies of the caller's
    dictionary (caller() gives it) among the referrers of the value being
    compared, notes how many there are in `found`, edits each with edit(d),
    and answers False."""
    def action(value):
        callers = caller()
        copies = [d for d in gc.get_referrers(value)
                  if type(d) is dict and d is not callers and set(d) == set(callers)]
        found.append(len(copies))
        for d in copies:
            edit(d)
        return False
    return action


class Later(object):
    """Unequal to anything, except that its second comparison with False in a
    call, the loop's after the membership test's, answers action(self)."""

    def __init__(self, action):
        self.action, self.falses = action, 0

    def __eq__(self, other):
        if other is False:
            self.falses += 1
            if self.falses % 2 == 0:
                return self.action(self)
        return False


ERROR = ValueError('raised by the caller')


def raise_error(value):
    raise fresh(ERROR)


def truthless(value):
    return Truthless()


class Keywords(dict):
    """A dictionary of the caller's own type, passed with **."""


def explicit_keywords(d):
    """check(k0=..., k1=...) as a caller writes it, the keywords spelt out."""
    names = sorted(d)
    call = eval('lambda check, v: check(%s)' % ', '.join(
        '%s=v[%d]' % (name, i) for i, name in enumerate(names)))
    return call(check, [d[name] for name in names])


def halves(d):
    """functools.partial holding some keywords, the call giving the rest."""
    names = sorted(d)
    kept = dict((name, d[name]) for name in names[::2])
    given = dict((name, d[name]) for name in names[1::2])
    return functools.partial(check, **kept)(**given)


# Every way into the body and into the plain answers (one reading of the
# caller's keywords, for keys of one exact string type and values of the
# plain types): (name, keys made of the names 'k0', 'k1', ..., the call).
# The general way takes keys of a str subclass, str and unicode keys mixed
# (2.7), or a value of a type that is not plain, which a way appends.
CHECK_WAYS = [
    ('str keys', str, lambda d: check(**d)),
    ('unicode keys', text_type, lambda d: check(**d)),
    ('str and unicode keys', 'mixed', lambda d: check(**d)),
    ('str subclass keys', Key, lambda d: check(**d)),
    ('spelt out', str, explicit_keywords),
    ('partial', str, lambda d: functools.partial(check, **d)()),
    ('partial and the call', str, halves),
    ('partial, str subclass keys', Key, lambda d: functools.partial(check, **d)()),
    ('methodcaller', str,
     lambda d: operator.methodcaller('comprobacionArgumentosBoolean', **d)(calculosVarios)),
    ('a dict subclass', str, lambda d: check(**Keywords(d))),
    ('__call__', str, lambda d: check.__call__(**d)),
    ('no positions, *()', str, lambda d: check(*(), **d)),
]
# A value equal to neither False nor True whose type is not plain: beside
# the others, it sends the call the general way without changing its answer.
NEUTRAL = [[]]


def keyed(values, keys):
    """The values under keys 'k0', 'k1', ... of the kind asked for, in order
    where the keys can say (Key)."""
    if keys is Key:
        return kwargs(*values)
    if keys == 'mixed':
        return dict(((str if i % 2 else text_type)('k%d' % i), value)
                    for i, value in enumerate(values))
    return dict((keys('k%d' % i), value) for i, value in enumerate(values))


class Results(ModuleTestCase):
    """None, False or True, decided by equality with False and True: every
    case by every way of calling, through the plain answers and the general
    way, as the listing answers it."""

    def test_answers(self):
        self.assertIsNone(check())
        self.assertIsNone(check(**{}))
        nan = float('nan')
        for values, expected in [
                (('x', '', u'', None, 2, -1, 0.5, [], {}, ()), None),
                (([],), None),
                ((False,), False), ((0,), False), ((0.0,), False), ((long_type(0),), False),
                ((True,), True), ((1,), True), ((1.0,), True), ((long_type(1),), True),
                ((True, False), False), ((False, True), False), (('x', True, 0), False),
                ((2 ** 64,), None), ((-2 ** 63, 2 ** 62), None), ((10 ** 30, 1), True),
                ((2 ** 64, 0, True), False), ((b'', b'0', True), True), ((1e300, -0.0), False),
                ((None, True), True), ((True, None), True),
                (([], True), True), ((True, []), True),
                # numbers near 0 and 1 of each plain type, and texts of them
                ((2,), None), ((3, 7), None), ((-1,), None), ((-2, 2), None), ((2, 0), False),
                ((-1, 1), True), ((2 ** 40,), None), ((-2 ** 40,), None),
                ((long_type(2),), None), ((long_type(-1),), None),
                ((2.0,), None), ((1.5,), None), ((-1.0,), None), ((0.5, -0.5), None),
                ((1e-300,), None), ((-1e-300,), None), ((float('inf'),), None),
                ((float('-inf'),), None), ((nan,), None), ((nan, 1.0), True),
                ((1.0000000000000002,), None), ((0.9999999999999999,), None),
                ((-0.0,), False), ((2.0, 1), True), ((2, 1.0), True),
                ((u'0', '1', b'False', u'True'), None), ((None, None), None),
                ((True, True), True), ((False, False), False), ((True, 2, -1), True),
                # an equality that yields another object counts by that object's truth
                ((Answers(None),), None), ((Answers(0),), None),
                ((Answers(NotImplemented),), None),
                ((Answers('yes'),), False), ((Answers([0]),), False),
                ((Answers(None), True), True), ((True, Answers(0)), True),
                ((True, Answers('yes')), False), ((Answers('yes'), True), False),
                # False found first: the test against True is not made
                ((Answers(ERROR, only=True), False), False)]:
            for name, keys, call in CHECK_WAYS:
                for extra in [[], NEUTRAL]:
                    caller = keyed(values + tuple(extra), keys)
                    before = identities(caller)
                    case = '%r %s%s' % (values, name, ', general' if extra else '')
                    self.assertIs(python_check(**caller), expected, case)
                    self.assertIs(call(caller), expected, case)
                    self.assertEqual(identities(caller), before, case)


class BodyFailures(ModuleTestCase):
    """Exceptions of the caller's objects leave unchanged, with one entry at
    the line of the failing statement."""

    def test_membership_tests_meet_a_raising_value_first(self):
        for values in [(Answers(ERROR),), (True, Answers(ERROR)), (Answers(ERROR), False),
                       (Answers(ERROR, only=True),), (Answers(ERROR, only=True), True)]:
            raised = self.assertFailsWith(ValueError, None, MEMBERSHIP, check, **kwargs(*values))
            self.assertIs(raised, ERROR)
        self.assertFailsWith(ZeroDivisionError, 'no truth value', MEMBERSHIP, check,
                             **kwargs(Answers(Truthless()), True))

    def test_a_value_equal_to_false_before_it_wins(self):
        for first in [False, 0, 0.0, Answers('yes')]:
            for troublesome in [Answers(ERROR), Answers(Truthless())]:
                self.assertIs(check(**kwargs(first, troublesome, True)), False)
                self.assertEqual(troublesome.calls, 0)

    def test_loop_comparison(self):
        for action, exc_type, message in [(raise_error, ValueError, str(ERROR)),
                                          (truthless, ZeroDivisionError, 'no truth value')]:
            for values in [(Later(action), True), (True, Later(action))]:
                self.assertFailsWith(exc_type, message, COMPARISON, check, **kwargs(*values))

    def test_key_whose_hash_changed_before_the_call(self):
        # The caller's dictionary keeps the hash the key had when it went in.
        # 2.7 copies that table, where the loop's lookup under the new hash
        # misses; 3.x builds the call's dictionary key by key, as it builds
        # any **kwargs, and finds the key under its new hash.
        moved = Key('moved', 1)
        caller = {moved: True}
        moved.position = 2
        if PY3:
            self.assertIs(check(**caller), True)
            return
        raised = self.assertFailsWith(KeyError, None, COMPARISON, lambda: check(**caller))
        self.assertEqual(raised.args, (moved,))
        self.assertIs(raised.args[0], moved)

    def test_key_whose_hash_raises_after_it_went_in(self):
        # 2.7's copy takes the stored hash and the loop's lookup raises;
        # 3.x's copy hashes each key and fails before the body, no entry.
        error = ValueError('no hash')
        for values, expected in [((True,), (COMPARISON, None)), ((None,), (None, None)),
                                 ((False,), (COMPARISON, None))]:
            failing = Key('failing', 1)
            caller = {failing: values[0]}
            failing.position = error
            if PY3:
                raised = self.assertFailsWith(ValueError, None, [], lambda: check(**caller))
            elif expected[0] is None:
                self.assertIs(check(**caller), None)
                continue
            else:
                raised = self.assertFailsWith(ValueError, None, expected[0],
                                              lambda: check(**caller))
            self.assertIs(raised, error)

    def test_dictionary_changes_size_under_the_loop(self):
        # Caller code cannot name the call's own dictionary, but it can find
        # it among the referrers of one of its values.
        for change in [lambda d: d.__setitem__('added', 1), dict.popitem, dict.clear]:
            found = []
            action = editing_the_copies(found, lambda: caller, change)
            for caller in [kwargs(Later(action), True), kwargs(True, Later(action))]:
                before = identities(caller)
                del found[:]
                self.assertFailsWith(RuntimeError, SIZE_CHANGED, LOOP_HEAD,
                                     lambda: check(**caller))
                self.assertEqual(found, [CALL_COPIES])
                self.assertEqual(identities(caller), before)
                self.assertNoLeaks(ignoring(RuntimeError)(lambda: check(**caller)),
                                   caller, *(list(caller.keys()) + list(caller.values())))

    def test_keys_replaced_under_the_loop_at_the_same_size(self):
        # 3.x's dictionary iterator notices a key that took the place of one
        # it has passed, and fails at the loop head; one that took the place
        # of a key still ahead it visits instead.  2.7's counts entries only
        # and goes on to the keys as they are, none of whose values equals
        # False here.
        def replacing(key):
            def change(d):
                del d[key]
                d['replacing'] = 2
            return change
        for position, fails_on_3 in [(0, True), (1, False)]:
            found = []
            action = editing_the_copies(
                found, lambda: caller,
                lambda d: replacing([k for k in d if k.position == position + 1][0])(d))
            caller = kwargs(Later(action), True)
            before = identities(caller)
            if PY3 and fails_on_3:
                self.assertFailsWith(RuntimeError, KEYS_CHANGED, LOOP_HEAD,
                                     lambda: check(**caller))
            else:
                self.assertIs(check(**caller), True)
            self.assertEqual(found, [CALL_COPIES])
            self.assertEqual(identities(caller), before)


class KeywordCollection(ModuleTestCase):
    """The call errors carry no entry from the module, and the body works on
    a dictionary of its own."""

    def test_call_errors(self):
        # From 3.9 the interpreter refuses a keyword that is not a str before
        # the call, with its own message, ahead of the count of positions;
        # 3.8 hands it to the module, which counts the positions first, as
        # 2.7 does, and refuses it then (2.7 takes byte strings as keywords).
        probe = Answers(True)
        refused = FAST_CALL_REFUSAL if REFUSED_BEFORE_THE_CALL else NOT_STRINGS
        for args, kw, message, message3 in [
                ((1,), {}, COUNT % 1, None),
                ((None,), {'a': probe}, COUNT % 1, None),
                ((1, 2), {u'b': probe}, COUNT % 2, None),
                ((probe,), {1: probe}, COUNT % 1, refused),
                ((probe,), {b'a': probe}, COUNT % 1, refused),
                ((), {1: probe}, NOT_STRINGS, refused),
                ((), {'a': probe, (1, 2): probe, u'b': False}, NOT_STRINGS, refused),
                ((), {None: None}, NOT_STRINGS, refused),
                ((), {b'a': True, u'b': False}, None, refused)]:
            if PY3 and message3 is not None:
                message = message3 if REFUSED_BEFORE_THE_CALL or message is None else message
            if message is None:
                self.assertIs(check(*args, **kw), False)
                continue
            self.assertFailsWith(TypeError, message, [], lambda: check(*args, **kw))
        self.assertEqual(probe.calls, 0)

    def test_keys_that_are_no_str_by_each_way_of_calling(self):
        # 3.9 to 3.12 refuse them before any call; 3.8, 3.13's methodcaller
        # and 3.15's partial hand them to the module, which refuses them
        # itself, as 2.7 does all but byte strings.
        class Key(object):
            pass
        ways = [('f(**kw)', False, lambda kw: check(**kw)),
                ('partial', PARTIAL_HANDS_ANY_KEY, lambda kw: functools.partial(check, **kw)()),
                ('methodcaller', METHODCALLER_HANDS_ANY_KEY,
                 lambda kw: operator.methodcaller('comprobacionArgumentosBoolean', **kw)(
                     calculosVarios))]
        for name, hands_any_key, call in ways:
            for kw in [{1: True}, {Key(): False}, {'a': True, b'b': False}, {b'b': None},
                       {b'a': True, b'b': 0}, {b'b': []}]:
                if REFUSED_BEFORE_THE_CALL and not hands_any_key:
                    self.assertFailsWith(TypeError, FAST_CALL_REFUSAL, [], call, kw)
                elif PY3 or not all(isinstance(key, bytes) for key in kw if key != 'a'):
                    self.assertFailsWith(TypeError, NOT_STRINGS, [], call, kw)
                else:
                    self.assertIs(call(kw), False if False in kw.values() else None, name)

    def test_any_text_names_a_keyword(self):
        for key in ['a', '', 'ab\0cd', 'k' * 300, u'\xe9t\xe9', u'\U0001f600', Key('k', 5),
                    Text(u'\xf1and\xfa')]:
            for value, expected in [(False, False), (True, True), ('x', None)]:
                self.assertIs(check(**{key: value}), expected)

    def test_the_callers_dictionary_is_not_the_bodys(self):
        seen = []

        def action(value):
            # were this dictionary the body's, the loop would stop at its head
            seen.append(identities(caller))
            caller['added'] = 1
            return False
        caller = kwargs(Later(action), True)
        before = identities(caller)
        self.assertIs(check(**caller), True)
        self.assertEqual(seen, [before])
        del caller['added']
        self.assertEqual(identities(caller), before)


class ReferenceCounts(ModuleTestCase):
    """Nothing the caller passes, nor the result singletons, gains or loses
    references, whichever way the call ends."""

    def test_every_path(self):
        moved = Key('moved', 1)
        cases = [((), {}), ((), kwargs('x', None, [])), ((), kwargs(0, True)),
                 ((), kwargs(None, 1.0)), ((), kwargs(Answers('yes'), True)),
                 ((), kwargs(Answers(ERROR))), ((), kwargs(Answers(Truthless()))),
                 ((), kwargs(False, Answers(ERROR))), ((), kwargs(Later(raise_error), True)),
                 ((), kwargs(True, Later(truthless))), ((), {moved: True}),
                 ((ERROR,), kwargs(True)), ((), {ERROR: ERROR}), ((), {b'k': False})]
        moved.position = 2
        for args, caller in cases:
            objects = [caller, None, False, True, ERROR] + list(args) + list(caller.keys()) + \
                list(caller.values())
            if PY3:
                # None's count moves by itself on 3.10 and 3.11: the empty
                # entries of the interpreter's type attribute cache hold it,
                # and let it go as lookups fill them.  From 3.12 it is
                # immortal.
                objects = [o for o in objects if o is not None]
            self.assertNoLeaks(ignoring(*RAISED)(lambda: check(*args, **caller)), *objects)


if __name__ == '__main__':
    unittest.main()
