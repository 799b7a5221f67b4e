# -*- coding: utf-8 -*-
"""Looks up the economic data of a measure in the sample price table.

The table is a CSV of measure rows: measure, set, kind, useful life,
investment and maintenance cost.  Names and kinds are read as text, the
economic values stay as the csv module reads them (byte strings on Python 2,
as a table read from a legacy file would have them); the module turns them
into floats, or None where they do not convert (an empty cell, "n/d", a
decimal comma).  Installations rows are
found through the measure name "Nueva definición de las instalaciones".
Without arguments the demo looks up "Sustitución de ventanas" in "Conjunto 1".
"""

import argparse
import codecs
import csv
import locale
import os
import sys

import calculosVarios

PYTHON3 = sys.version_info >= (3,)
TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'precios_medidas.csv')
DEFAULT_MEDIDA = u'Sustitución de ventanas'
DEFAULT_CONJUNTO = u'Conjunto 1'
INSTALACIONES = u'Instalaciones'
NOMBRE_INSTALACIONES = u'Nueva definición de las instalaciones'
VALUE_NAMES = ('vidaUtil', 'inversion', 'costeMantenimiento')


def locale_encoding():
    """The encoding of the user's locale (LC_ALL, LC_CTYPE, LANG), in which
    the terminal hands over the arguments and shows the output."""
    try:
        return codecs.lookup(locale.getpreferredencoding() or 'ascii').name
    except LookupError:
        return 'ascii'


ENCODING = locale_encoding()
DOC = __doc__ if PYTHON3 else __doc__.decode('utf-8')


def shown(text):
    """text as the locale's encoding can show it, as bytes: what it cannot
    hold is written as backslash escapes."""
    return text.encode(ENCODING, 'backslashreplace')


def shown_native(text):
    """shown(text) as the interpreter's own str, which argparse writes."""
    return shown(text).decode(ENCODING) if PYTHON3 else shown(text)


def argument_bytes(argument):
    """The bytes that the command line gave: Python 3 decoded them, keeping
    what did not decode as escapes that os.fsencode turns back."""
    return os.fsencode(argument) if PYTHON3 else argument


def argument_text(argument):
    if PYTHON3 and os.name == 'nt':
        return argument  # Windows hands Python 3 the command line as text
    raw = argument_bytes(argument)
    try:
        return raw.decode(ENCODING)
    except UnicodeDecodeError:
        # The bytes as 2.7 shows them, without Python 3's b prefix.
        shown_raw = repr(raw)[1:] if PYTHON3 else repr(raw)
        raise argparse.ArgumentTypeError(
            '%s is not valid %s, the encoding of the locale: give the names in the locale\'s '
            'encoding, or run under a locale that holds them (for instance LC_ALL=C.UTF-8)'
            % (shown_raw, ENCODING))


def parser():
    result = argparse.ArgumentParser(
        prog=os.path.basename(sys.argv[0]) or 'demo.py',
        usage='%(prog)s [-h] [MEDIDA CONJUNTO]',
        description=shown_native(DOC.split(u'\n\n')[0]),
        epilog=shown_native(u'\n\n'.join(DOC.split(u'\n\n')[1:])),
        formatter_class=argparse.RawDescriptionHelpFormatter)
    result.add_argument('medida', metavar='MEDIDA', nargs='?', type=argument_text,
                        help='the name of the measure (column 1 of the table)')
    result.add_argument('conjunto', metavar='CONJUNTO', nargs='?', type=argument_text,
                        help='the name of the set (column 2 of the table)')
    return result


def load_rows(path):
    if PYTHON3:
        with open(path, newline='', encoding='utf-8') as table:
            reader = csv.reader(table)
            next(reader)  # the header
            return list(reader)
    with open(path, 'rb') as table:
        reader = csv.reader(table)
        next(reader)  # the header
        return [[cell.decode('utf-8') for cell in row[:3]] + row[3:] for row in reader]


def rows_text(count):
    return u'1 row' if count == 1 else u'%d rows' % count


def describe_measure(rows, medida):
    if medida == NOMBRE_INSTALACIONES:
        return u'the name of every installations row (%s in the table)' % rows_text(
            sum(1 for row in rows if row[2] == INSTALACIONES))
    own = [row for row in rows if row[0] == medida]
    if not own:
        return u'not in the table'
    if all(row[2] == INSTALACIONES for row in own):
        return (u'%s in the table, all of kind %s, which are found through the name "%s"'
                % (rows_text(len(own)), INSTALACIONES, NOMBRE_INSTALACIONES))
    return u'%s in the table' % rows_text(len(own))


def describe_set(rows, conjunto):
    count = sum(1 for row in rows if row[1] == conjunto)
    return u'%s in the table' % rows_text(count) if count else u'not in the table'


def matching_row(rows, medida, conjunto):
    """The number of the first row that the module's rules match, counting
    the header as 1 as an editor does, and the row; (None, None) without."""
    for number, row in enumerate(rows, 2):
        if row[2] == INSTALACIONES:
            found = medida == NOMBRE_INSTALACIONES and conjunto == row[1]
        else:
            found = medida == row[0] and conjunto == row[1]
        if found:
            return number, row
    return None, None


def describe_row(number, row, triple):
    if row is None:
        return u'no row of this measure in this set: the module answers (None, None, None)'
    text = u'line %d of %s' % (number, os.path.basename(TABLE))
    failed = [u'%s %r' % (name, value)
              for name, value, result in zip(VALUE_NAMES, row[3:], triple) if result is None]
    if failed:
        text += u'; not a number, hence None: ' + u', '.join(failed)
    return text


def main(argv):
    arguments = parser()
    options = arguments.parse_args(argv[1:])
    if options.medida is not None and options.conjunto is None:
        arguments.error('give the set (CONJUNTO) after the measure, or neither')
    medida = DEFAULT_MEDIDA if options.medida is None else options.medida
    conjunto = DEFAULT_CONJUNTO if options.conjunto is None else options.conjunto
    rows = load_rows(TABLE)
    triple = calculosVarios.getDatosEconomicosMedidas(rows, medida, conjunto)
    number, row = matching_row(rows, medida, conjunto)
    lines = [u'%s / %s' % (medida, conjunto),
             u'  measure: ' + describe_measure(rows, medida),
             u'  set: ' + describe_set(rows, conjunto),
             u'  row: ' + describe_row(number, row, triple),
             u'  vidaUtil=%r inversion=%r costeMantenimiento=%r' % triple,
             u'  as a triple: %r' % (triple,)]
    out = sys.stdout.buffer if PYTHON3 else sys.stdout
    out.write(shown(u'\n'.join(lines) + u'\n'))
    out.flush()
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
