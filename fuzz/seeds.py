# -*- coding: utf-8 -*-
"""Writes the seed corpus, fuzz/corpus/, from readable programs:

    python -S fuzz/seeds.py        (Python 2.7 or 3, with the module importable)

Header bits: 1 calls the check instead of the lookup, 2 turns warnings into
errors, 4 and 8 pick the default encoding (8: UTF-8, 12: Latin-1), 16 gives
the check a keyword dictionary that only the call holds, 32 leaves the rows
to the table, so that shrinking it drops them, 64 calls outside any except
clause (else the caller handles an exception as it calls).  The second byte (programs.py
names its bits) picks the caller code that runs inside the call."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import programs as p

LOOKUP, CHECK, WARNINGS_ARE_ERRORS, UTF8, FRESH, DISPOSABLE, UNHANDLED = 0, 1, 2, 8, 16, 32, 64
PYTHON_CODEC, IDNA, CP1252 = 1, 2, 3


def text(t):
    return ['text', p.TEXTS.index(t)]


def byte_string(b):
    return ['bytes', p.BYTES.index(b)]


def keyword(name):
    return ['kw', p.KEYWORDS.index(name)]


def row(*items):
    return sum(items, []) + ['row']


def program(*parts):
    return sum(parts, [])


NUEVA = p.NUEVA_DEFINICION
MEASURE = text(u'A') + text(u'B')
SEEDS = {
    'match': (LOOKUP, program(
        row(text(u'X'), text(u'A'), text(u'X'), ['int', 1], ['int', 2], ['int', 3]),
        row(text(u'A'), text(u'B'), text(u'X'), text(u'25'), text(u'1200'), text(u'3.5')),
        ['list', 2], MEASURE)),
    'installations row': (LOOKUP, program(
        row(text(u'Medida'), text(u'B'), text(u'Instalaciones'), text(u'1e3'), ['float', 3],
            text(u' 12 ')),
        ['list', 1], text(NUEVA), text(u'B'))),
    'no match in a generator': (LOOKUP, program(
        row(text(u'A'), text(u'X'), text(u'Instalaciones'), ['int', 1], ['int', 2], ['int', 3]),
        row(text(u'Medida'), text(u'B'), text(u'X'), ['none'], ['none'], ['none']),
        ['gen', 2, 0], MEASURE)),
    'conversions fail': (LOOKUP, program(
        row(text(u'A'), text(u'B'), text(u'X'), text(u'x'), ['floaty', 1], text(u'1,5')),
        ['list', 1], MEASURE)),
    'conversion raises a disguised exception': (LOOKUP, program(
        row(text(u'A'), text(u'B'), text(u'X'), ['floaty', 8], text(u'25'), ['float', 3]),
        ['list', 1], MEASURE)),
    'measure name whose equality raises': (LOOKUP, program(
        row(text(u'A'), text(u'B'), text(u'X'), ['int', 1], ['int', 2], ['int', 3]),
        ['list', 1], text(u'A'), ['eq', 0x66], text(u'B'))),
    'binding errors': (LOOKUP, program(
        ['list', 0], ['arg'], text(u'A'), keyword(u'nombreMedida'), text(u'x'),
        keyword('nombremedida'))),
    'check answers False': (CHECK, program(
        ['true'], keyword('a'), ['int', 0], keyword('b'), text(u'x'), keyword(u'd'))),
    'check meets a raising value': (CHECK, program(
        ['true'], keyword('a'), ['none'], ['eq', 0x66], keyword('b'))),
    'check loop meets a changed answer': (CHECK | FRESH, program(
        ['true'], keyword('a'), ['none'], ['later', 6, 2], keyword('b'))),
    'check keywords grow under the loop': (CHECK, program(
        ['true'], keyword('a'), ['none'], ['later', 16, 0], keyword('b'))),
    'row kinds in UTF-8': (LOOKUP | UTF8, program(
        row(text(u'Medida'), text(u'B'), byte_string(p.NUEVA_DEFINICION.encode('utf-8')),
            ['int', 1], ['int', 2], ['int', 3]),
        row(text(u'A'), text(u'B'), byte_string(b'Instalaci\xf3nes'), ['int', 4], ['int', 5],
            ['int', 6]),
        ['list', 2], MEASURE)),
    'unicode warning as error': (LOOKUP | WARNINGS_ARE_ERRORS, program(
        row(byte_string(b'\xf3'), text(u'B'), text(u'X'), ['int', 1], ['int', 2], ['int', 3]),
        ['list', 1], MEASURE)),
    'rows that are not lists': (LOOKUP, program(
        text(u'A'), text(u'B'), text(u'X'), ['int', 4], ['int', 5], ['int', 6], ['seq', 6, 9],
        text(u'A'), text(u'B'), text(u'X'), ['int', 1], ['int', 2], ['oldseq', 5, 3],
        ['int', 7], ['mapping', 1], ['tuple', 3], MEASURE)),
    'table grows while walked': (LOOKUP, program(
        text(u'A'), ['eq', 0x19], text(u'B'), text(u'X'), ['int', 1], ['int', 2], ['int', 3],
        ['row'], ['list', 1], MEASURE)),
    'table drops the row being read': (LOOKUP | DISPOSABLE, program(
        text(u'A'), ['eq', 0xaa], text(u'B'), text(u'X'), text(u'25'), ['float', 3], text(u'x'),
        ['row'], ['list', 1], MEASURE)),
    'storm frees the values of the matching row': (LOOKUP | DISPOSABLE, program(
        row(text(u'A'), text(u'B'), text(u'X'), ['float', 3], ['float', 2], ['float', 9]),
        ['list', 1], MEASURE), p.STORM | p.EDIT_ROWS),
    'storm calls the module again': (LOOKUP, program(
        row(text(u'A'), text(u'B'), text(u'X'), text(u'25'), ['int', 7], ['float', 3]),
        ['list', 1], MEASURE), p.STORM | p.EDIT_ROWS | p.CALL_AGAIN),
    'python codec empties the keywords under the scan': (LOOKUP, program(
        row(text(u'A'), text(u'B'), text(u'X'), ['float', 2], ['float', 3], ['float', 9]),
        ['list', 1], ['arg'], text(u'A'), ['arg'], text(u'B'),
        keyword(('fixed text', u'nombreConjunto'))), PYTHON_CODEC | p.DROP_KEYWORDS),
    'python codec edits the rows while decoding': (LOOKUP | DISPOSABLE, program(
        row(text(u'A'), text(u'B'), byte_string(b'X'), ['float', 2], text(u'25'), ['float', 9]),
        row(text(u'A'), text(u'B'), byte_string(b'Instalaciones'), ['int', 1], ['int', 2],
            ['int', 3]),
        ['list', 2], MEASURE), PYTHON_CODEC | p.EDIT_ROWS | p.CALL_AGAIN),
    'methodcaller keeps the keywords of the check': (CHECK, program(
        ['true'], keyword('a'), ['none'], ['later', 16, 0], keyword('b')), p.METHODCALLER),
    'partial keeps the keywords of the check': (CHECK, program(
        ['true'], keyword('a'), ['none'], ['later', 16, 0], keyword('b')), p.PARTIAL),
    'methodcaller keeps the keywords of the lookup': (LOOKUP, program(
        row(text(u'A'), text(u'B'), text(u'X'), ['int', 1], ['int', 2], ['int', 3]),
        ['list', 1], keyword(u'datosEconomicosMMCex'), text(u'A'),
        keyword(('fixed text', u'nombreMedida')), text(u'B'), keyword('nombreConjunto')),
        PYTHON_CODEC | p.METHODCALLER | p.DROP_KEYWORDS),
    'unexpected unicode keyword under idna': (LOOKUP, program(
        ['list', 0], ['arg'], text(u'A'), keyword(u'medici\xf3n')), IDNA),
    'unexpected unicode keyword under cp1252 in a storm': (LOOKUP, program(
        ['list', 0], ['arg'], text(u'A'), keyword(('fixed text', u'bogus'))),
        CP1252 | p.STORM | p.CALL_AGAIN),
    'keyword whose equality interrupts': (LOOKUP, program(
        ['list', 0], ['arg'], text(u'A'), keyword(('colliding', 'medida')))),
    'conversion raises an exception whose making raises': (LOOKUP, program(
        row(text(u'A'), text(u'B'), text(u'X'), ['floaty', 10], ['floaty', 9], ['float', 3]),
        ['list', 1], MEASURE)),
    'conversion leaves an exception that its subclass check cannot judge': (LOOKUP, program(
        row(text(u'A'), text(u'B'), text(u'X'), ['floaty', 11], ['float', 3], ['int', 2]),
        ['list', 1], MEASURE)),
    # A comparison of row 1 drops the row's values, and leaves its dying value,
    # at two places, to the walk; its release as the walk reads row 2 drops
    # row 2's references to its dying value, at two places too; that one's
    # release as the walk reads row 3 edits row 3.
    'one value in two locals renames the next row': (LOOKUP | DISPOSABLE, program(
        text(u'A'), ['drops', 7, 1], text(u'B'), text(u'X'), ['dying', 0], ['dup'],
        ['float', 3], ['row'],
        text(u'Medida'), text(u'B'), text(u'X'), ['dying', 1], ['dup'], ['float', 2], ['row'],
        row(text(u'A'), text(u'B'), text(u'X'), ['int', 1], ['int', 2], ['int', 3]),
        ['list', 3], MEASURE)),
    'one value in two locals empties the next row': (LOOKUP | DISPOSABLE, program(
        text(u'A'), ['drops', 7, 1], text(u'B'), text(u'X'), ['dying', 0], ['dup'],
        ['float', 3], ['row'],
        text(u'Medida'), text(u'B'), text(u'X'), ['dying', 3], ['dup'], ['float', 2], ['row'],
        row(text(u'A'), text(u'B'), text(u'X'), ['int', 1], ['int', 2], ['int', 3]),
        ['list', 3], MEASURE)),
    'weakref callback leaves one value in three locals and it makes the next row match': (
        LOOKUP | DISPOSABLE, program(
            text(u'A'), ['drops', 7, 1], text(u'B'), text(u'X'), ['dying', 16], ['dup'],
            ['dup'], ['row'],
            text(u'Medida'), text(u'B'), text(u'X'), ['dying', 2], ['dup'], ['dup'], ['row'],
            row(text(u'Medida'), text(u'B'), text(u'X'), ['int', 1], ['int', 2], ['int', 3]),
            ['list', 3], MEASURE)),
    # The measure name's comparison drops the row's values and raises: the
    # frames of that comparison, which the exception keeps, hold the row's
    # first value; the maintenance cost, which the walk alone holds then,
    # takes the row out of the table as it goes.
    'raising comparison keeps a value of the row that its release drops': (
        LOOKUP | DISPOSABLE, program(
            row(['dying', 16], text(u'B'), text(u'X'), ['int', 1], ['int', 2], ['dying', 6]),
            ['list', 1], text(u'A'), ['drops', 0, 6], text(u'B'))),
    # The first row matches; a value that is no number makes the parser
    # raise, inside the caller's except clause, and a collection is due: on
    # 3.8 to 3.11 the error's chaining allocates and starts it, and a
    # finalizer puts another row in the first row's place (dropping it), or
    # gives the first row other values, while the first row is being read.
    'collection as a value fails to parse replaces the first row': (LOOKUP | DISPOSABLE, program(
        row(text(u'A'), text(u'B'), text(u'X'), text(u'x'), ['int', 2], ['int', 3]),
        ['list', 1], MEASURE, ['cycle', 0])),
    'collection as a value fails to parse gives the first row other values': (LOOKUP, program(
        row(text(u'A'), text(u'B'), text(u'X'), text(u'x'), text(u'25'), ['float', 3]),
        ['list', 1], MEASURE, ['cycle', 2])),
    # The same outside any except clause: the parser's error is left as it
    # is made, and the collection comes with the result.
    'collection after a value fails to parse outside an except clause': (
        LOOKUP | DISPOSABLE | UNHANDLED, program(
            row(text(u'A'), text(u'B'), text(u'X'), text(u'x'), ['int', 2], ['int', 3]),
            ['list', 1], MEASURE, ['cycle', 0])),
    'iterator ends early': (LOOKUP, program(
        row(text(u'X'), text(u'B'), text(u'X'), ['int', 1], ['int', 2], ['int', 3]),
        ['iterator', 0x11], MEASURE)),
}


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus')
    if not os.path.isdir(folder):
        os.mkdir(folder)
    for name, seed in sorted(SEEDS.items()):
        header, ops = seed[:2]
        mood = seed[2] if len(seed) > 2 else 0
        path = os.path.join(folder, name.replace(' ', '-'))
        with open(path, 'wb') as out:
            out.write(p.encode(header, mood, *ops))


if __name__ == '__main__':
    main()
