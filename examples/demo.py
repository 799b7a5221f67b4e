# -*- coding: utf-8 -*-
"""Looks up the economic data of a measure in the sample price table.

    python2.7 demo.py [MEDIDA [CONJUNTO]]

The table is a CSV of measure rows: measure, set, kind, useful life,
investment and maintenance cost.  Names and kinds are read as unicode, the
economic values stay byte strings, as a table read from a legacy file would
have them; the module turns them into floats, or None where they do not
convert (an empty cell, "n/d", a decimal comma).  Installations rows are
found through the measure name "Nueva definición de las instalaciones".
"""

import csv
import os
import sys

import calculosVarios

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'precios_medidas.csv')


def load_rows(path):
    with open(path, 'rb') as table:
        reader = csv.reader(table)
        next(reader)  # the header
        return [[cell.decode('utf-8') for cell in row[:3]] + row[3:] for row in reader]


def main(argv):
    arguments = [argument.decode(sys.getfilesystemencoding() or 'utf-8') for argument in argv[1:]]
    medida = arguments[0] if len(arguments) > 0 else u'Sustitución de ventanas'
    conjunto = arguments[1] if len(arguments) > 1 else u'Conjunto 1'
    rows = load_rows(TABLE)
    vida_util, inversion, coste = calculosVarios.getDatosEconomicosMedidas(rows, medida, conjunto)
    print (u'%s / %s' % (medida, conjunto)).encode('utf-8')
    print '  vidaUtil=%r inversion=%r costeMantenimiento=%r' % (vida_util, inversion, coste)
    print '  as a triple: %r' % ((vida_util, inversion, coste),)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
