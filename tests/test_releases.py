"""getDatosEconomicosMedidas lets go of what it holds in the order the
listing does: each row and its values as the walk takes the next row, the
iterator as the walk ends, and the locals as the call returns (mm, then
vidaUtil, inversion and costeMantenimiento), whichever walk and rows carry
the call, with a match or without; and caller code that a release runs
finds the table where the listing's walk has it.  What a release runs shows
when it runs: objects that note their own release, held by nothing but the
call.  And the index objects of mm[k] go too."""

import gc
import sys
import traceback
import unittest

import calculosVarios
from support import LISTING, NUEVA_DEFINICION, ModuleTestCase, ignoring, module_entries, run_listing

lookup = calculosVarios.getDatosEconomicosMedidas
python_lookup = run_listing()['getDatosEconomicosMedidas']

NOTES = []


class Noted(object):
    """Notes its name as it goes; its float is 1.0."""

    def __init__(self, name):
        self.name = name

    def __float__(self):
        return 1.0

    def __del__(self):
        NOTES.append(self.name)


class Dropping(Noted):
    """A set name that equals u'B' or not (`matches`), and whose first
    comparison lets go of the table's hold on its row (drop()): from then on
    the call alone holds the row."""

    def __init__(self, name, matches, drop):
        Noted.__init__(self, name)
        self.matches, self.drop = matches, drop

    def __eq__(self, other):
        drop, self.drop = self.drop, None
        if drop is not None:
            drop()
        return self.matches

    def __ne__(self, other):
        return not self.__eq__(other)

    __hash__ = object.__hash__


class NotedList(list):
    def __del__(self):
        NOTES.append(self.name)


class NotedRow(object):
    """A row that is not a sequence: its items through __getitem__."""

    def __init__(self, name, items):
        self.name, self.items = name, items

    def __getitem__(self, k):
        return self.items[k]

    def __del__(self):
        NOTES.append(self.name)


class FreshRow(NotedRow):
    """Each read of a value makes a new one, which the call alone holds."""

    def __getitem__(self, k):
        if k >= 3:
            return Noted('%s.fresh%d' % (self.name, k))
        return self.items[k]


class Popping(object):
    """An iterable whose iterator (which notes its release) hands out its
    rows and keeps none of them."""

    def __init__(self, rows):
        self.rows = rows

    def __iter__(self):
        return PoppingIterator(self.rows)


class PoppingIterator(object):

    def __init__(self, rows):
        self.rows = rows

    def __iter__(self):
        return self

    def __next__(self):
        if not self.rows:
            raise StopIteration
        return self.rows.pop(0)

    next = __next__

    def __del__(self):
        NOTES.append('iterator')


class TableList(list):
    """A table of a list subclass, walked through its iterator."""


def make_row(shape, name, set_name):
    """A row of measure A and kind X whose set name is `set_name` and whose
    values note their release."""
    items = [u'A', set_name, u'X', Noted(name + '.v3'), Noted(name + '.v4'),
             Noted(name + '.v5')]
    if shape == 'list':
        return items
    if shape == 'tuple':
        return tuple(items)
    if shape == 'list subclass':
        row = NotedList(items)
        row.name = name
        return row
    if shape == 'object':
        return NotedRow(name, items)
    return FreshRow(name, items)


PLAIN = [u'Z', u'B', u'X', 0, 0, 0]  # a row that misses, for the row pass


def make_table(table_shape, row_shape, layout, matches):
    """The table, and a list that holds it for the touched rows' set names
    to reach (emptied, it leaves them no way back to the table): the rows and
    their values are held by the table alone.  `layout` places the rows that
    caller code touches ('H') among plain rows that the row pass can go over
    ('p'); the last 'H' matches where `matches`.  A touched row's set name
    lets go of the table's hold on it, where the table can."""
    rows = []
    table = TableList() if table_shape == 'list subclass' else []
    reach = [table]
    touched = [i for i, kind in enumerate(layout) if kind == 'H']
    for position, kind in enumerate(layout):
        if kind == 'p':
            rows.append(list(PLAIN))
            continue
        name = 'row%d' % position
        mine = []  # the row, for its set name to find by identity

        def drop(mine=mine):
            row = mine.pop()
            for i, other in enumerate(reach[0]):
                if other is row:
                    del reach[0][i]
                    return
        last = position == touched[-1]
        dropping = table_shape in ('list', 'list subclass')
        rows.append(make_row(row_shape, name, Dropping(name + '.set', matches and last,
                                                       drop if dropping else None)))
        if dropping:
            mine.append(rows[-1])
    if table_shape == 'iterator':
        return Popping(rows), reach
    if table_shape == 'tuple':
        return tuple(rows), reach
    table.extend(rows)
    return table, reach


def notes_of(function, *shape):
    """What `function` returns for a fresh table of that shape, searched
    for measure A and set B, and what is released, in order, from the call
    until the table goes."""
    enabled = gc.isenabled()
    gc.disable()
    try:
        del NOTES[:]
        table, reach = make_table(*shape)
        result = function(table, u'A', u'B')
        during = list(NOTES)
        del reach[:], table
        return result, during, list(NOTES[len(during):])
    finally:
        if enabled:
            gc.enable()


class ReleaseOrder(ModuleTestCase):

    def test_as_the_listing(self):
        shapes = []
        for table_shape in ['list', 'list subclass', 'iterator', 'tuple']:
            for row_shape in ['list', 'tuple', 'list subclass', 'object', 'fresh']:
                if table_shape == 'tuple' and row_shape != 'fresh':
                    continue  # the table keeps every row: nothing shows
                for layout in ['H', 'pH', 'ppH', 'Hpp', 'pHp', 'HH', 'pHpH', 'HpH']:
                    for matches in [False, True]:
                        shapes.append((table_shape, row_shape, layout, matches))
        for shape in shapes:
            expected = notes_of(python_lookup, *shape)
            self.assertEqual(notes_of(lookup, *shape), expected, shape)
            # the table does what it is for: rows are let go during the call
            self.assertTrue(expected[1] or shape[:2] == ('tuple', 'fresh'), shape)




class Editing(object):
    """A value whose release edits the table (edit())."""

    def __init__(self, edit):
        self.edit = edit

    def __float__(self):
        return 1.0

    def __del__(self):
        self.edit()


class SharingRow(object):
    """A row of measure A, set C and kind X whose values are made as they are
    read, one object for each group of `groups` (tuples of the places 3, 4
    and 5), which the row lets go once it has handed it out for the last
    place of its group: the call alone holds them.  The value of the group
    of place `editor` edits the table as it goes."""

    def __init__(self, groups, editor, edit):
        self.groups, self.editor, self.edit, self.made = groups, editor, edit, {}

    def __getitem__(self, k):
        if k < 3:
            return [u'A', u'C', u'X'][k]
        group = [g for g in self.groups if k in g][0]
        if group not in self.made:
            self.made[group] = Editing(self.edit) if self.editor in group else Noted('value')
        value = self.made[group]
        if k == group[-1]:
            del self.made[group]
        return value


# How the release of a value edits the rows after the one the walk takes
# next (`next`, then `after`) or the table that holds them (`walked`).
def match(row):
    row[1] = u'B'


TABLE_EDITS = {
    'the next row matches': lambda walked, next, after: match(next),
    'the row after it matches': lambda walked, next, after: match(after),
    'the row after it gets short': lambda walked, next, after: after.__delitem__(slice(4, None)),
    'a matching row is added': lambda walked, next, after: walked.append(
        [u'A', u'B', u'X', 4, 5, 6]),
    'the rows after the next go': lambda walked, next, after: walked.__delitem__(
        slice([i for i, row in enumerate(walked) if row is next][0] + 1, None)
        if any(row is next for row in walked) else slice(None)),
}
VALUE_GROUPS = [((3,), (4,), (5,)), ((3, 4), (5,)), ((3,), (4, 5)), ((3, 4, 5),)]


def edited_table(table_shape, before, groups, editor, edit):
    """`before` rows that miss, the sharing row, and three more that miss
    (by their set name) until the edit, each with values of its own; and
    the list that reaches the table for the edit, to be emptied."""
    misses = [[u'A', u'C', u'X', 10 * i + 1, 10 * i + 2, 10 * i + 3] for i in range(before + 3)]
    reach = []

    def edit_once():
        if reach:
            walked, next, after = reach.pop()
            TABLE_EDITS[edit](walked, next, after)
    rows = misses[:before] + [SharingRow(groups, editor, edit_once)] + misses[before:]
    if table_shape == 'iterator':
        table = Popping(rows)
        walked = table.rows
    else:
        table = walked = (TableList if table_shape == 'list subclass' else list)(rows)
    reach.append((walked, misses[before], misses[before + 1]))
    return table, reach


def outcome(function, table):
    """The result, or the exception's type and text and the line it stands
    at (the module's entry, the listing's frame)."""
    try:
        return 'returned', function(table, u'A', u'B')
    except IndexError:
        error, tb = sys.exc_info()[1:]
        entries = module_entries(tb) or [(line, None) for path, line, _, _ in
                                         traceback.extract_tb(tb) if path == LISTING]
        return 'raised', type(error), str(error), entries[-1][0]


class ReleasesThatEditTheTable(ModuleTestCase):
    """A value that the call alone holds, once or at several places of the
    locals, edits the table as the walk lets it go: the walk goes on from
    the edited table as the listing's does, whichever walk and whether the
    rows around are ones that the walk could pass over."""

    def test_as_the_listing(self):
        for table_shape in ['list', 'list subclass', 'iterator']:
            for before in [0, 1]:
                for groups in VALUE_GROUPS:
                    for editor in [3, 4, 5]:
                        for edit in sorted(TABLE_EDITS):
                            shape = (table_shape, before, groups, editor, edit)
                            outcomes = []
                            for function in [python_lookup, lookup]:
                                table, reach = edited_table(*shape)
                                outcomes.append(outcome(function, table))
                                del reach[:], table
                            self.assertEqual(outcomes[1], outcomes[0], shape)

class Indexed(object):
    """A row that only general subscription reads: mm[k] with an int k."""

    def __init__(self, items):
        self.items = items

    def __getitem__(self, k):
        return self.items[k]


class IndexObjects(ModuleTestCase):
    """The int objects of the indices 0 to 5 that a read of mm[k] makes or
    takes are let go: their counts stay (small ints are shared, and from
    3.12 on immortal, where nothing can show)."""

    def test_every_way_of_reading_an_item(self):
        items = [u'A', u'B', u'X', 1.5, 2.5, 3.5]
        for rows, medida in [
                ([Indexed(items)], u'A'), ([Indexed(items)], u'Z'),
                ([Indexed(items[:2] + [u'Instalaciones'] + items[3:])], NUEVA_DEFINICION),
                ([dict(enumerate(items))], u'A'), ([dict(enumerate(items))], u'Z'),
                ([type('ListRow', (list,), {})(items)], u'A'),
                ([type('TupleRow', (tuple,), {})(items)], u'Z'),
                ((Indexed(items),), u'Z'),
                ([items[:4]], u'A'), ([tuple(items[:5])], u'A'), ([Indexed(items[:3])], u'A'),
                ([dict(enumerate(items[:4]))], u'A')]:
            for walk in [list, iter]:
                call = ignoring(IndexError, KeyError)(lambda: lookup(walk(rows), medida, u'B'))
                self.assertEqual(counts_across(call), [0] * 6, (rows, walk))


def counts_across(call):
    """How the counts of the ints 0 to 5 move across 50 calls (after a few
    that warm up caches), counted without a loop variable that holds one of
    them."""
    for _ in [None] * 3:
        call()
    gc.collect()
    before = list(map(sys.getrefcount, range(6)))
    for _ in [None] * 50:
        call()
    gc.collect()
    after = list(map(sys.getrefcount, range(6)))
    return [a - b for a, b in zip(after, before)]

if __name__ == '__main__':
    unittest.main()
