# -*- coding: utf-8 -*-
"""Side-by-side timings of the module and of the plain interpreted Python
that does the same job.

    python bench.py [--rows N] [--repeat R]      (Python 2.7 or 3)

Prints, for each workload, the time per row (walks of a table) or per call,
for both, and the ratio of the interpreted time to the module's: how many
times faster the module is, in this run.
"""

from __future__ import print_function

import argparse
import sys
import timeit

import calculosVarios
import interpreted

NUEVA_DEFINICION = u'Nueva definici\xf3n de las instalaciones'


def unicode_rows(count, kind=u'Envolvente'):
    return [[u'medida%d' % i, u'conjunto%d' % (i % 7), kind, u'25', 1200, 3.5]
            for i in range(count)]


def as_bytes(text):
    """An ASCII text as a byte string (a str on 2.7, bytes on Python 3)."""
    return text.encode('ascii')


def bytes_rows(count):
    return [[as_bytes(u'medida%d' % i), as_bytes(u'conjunto%d' % (i % 7)), b'Envolvente', b'25',
             1200, 3.5] for i in range(count)]


def varied_installations(count):
    return [[u'inst%d' % i, u'conjunto%d' % i, u'Instalaciones', u'10', u'20', u'30']
            for i in range(count)]


class Tables(object):
    """The workloads' tables, each made when a workload first asks for it, so
    that a run of one workload pays for its own table alone."""

    def __init__(self, rows):
        self.rows = rows
        self.last = rows - 1

    def __getattr__(self, name):
        # Called only while the instance has no such attribute yet.
        if name.startswith('_'):
            raise AttributeError(name)
        table = getattr(self, '_make_' + name)()
        setattr(self, name, table)
        return table

    def _make_lists(self):
        return unicode_rows(self.rows)

    def _make_tuples(self):
        return [tuple(row) for row in self.lists]

    def _make_as_bytes(self):
        return bytes_rows(self.rows)

    def _make_installations(self):
        rows = unicode_rows(self.rows, kind=u'Instalaciones')
        # Only the last installations row belongs to the set searched for.
        for row in rows[:-1]:
            row[1] = u'otro'
        return rows

    def _make_varied_installations(self):
        return varied_installations(self.rows)

    def _make_one_row(self):
        return [self.lists[self.last]]


def workloads(rows):
    """(name, unit, units per call, call factory) for each workload; the
    factory takes the function to call and gives a callable without arguments.
    Workloads 1 to 9 look up the last row's own name objects; 11 to 16 names
    made apart from the table, as a caller's own are, with no hash cached."""
    t = Tables(rows)
    last = t.last

    def medida():
        return t.lists[last][0]

    def conjunto():
        return t.lists[last][1]

    def searched():
        return u'medida%d' % last, u'conjunto%d' % (last % 7)

    def keywords(f, table, nombreMedida, nombreConjunto):
        return lambda: f(datosEconomicosMMCex=table, nombreMedida=nombreMedida,
                         nombreConjunto=nombreConjunto)

    def bound(f, make_table, *make_names):
        table = make_table()
        names = [make() for make in make_names]
        return lambda: f(table, *names)

    return [
        ('1 lists of unicode rows', 'row', rows,
         lambda f: bound(f, lambda: t.lists, medida, conjunto)),
        ('2 tuples of unicode rows', 'row', rows,
         lambda f: bound(f, lambda: t.tuples, medida, conjunto)),
        ('3 no matching row', 'row', rows,
         lambda f: bound(f, lambda: t.lists, lambda: u'ninguna', conjunto)),
        ('4a byte rows, byte names', 'row', rows,
         lambda f: bound(f, lambda: t.as_bytes, lambda: as_bytes(medida()),
                          lambda: as_bytes(conjunto()))),
        ('4b byte rows, unicode names', 'row', rows,
         lambda f: bound(f, lambda: t.as_bytes, medida, conjunto)),
        ('5 installations rows', 'row', rows,
         lambda f: bound(f, lambda: t.installations, lambda: NUEVA_DEFINICION, conjunto)),
        ('6 generator, no match', 'row', rows,
         lambda f: (lambda: f((row for row in t.lists), u'ninguna', conjunto()))),
        ('7 one row, positional', 'call', 1,
         lambda f: bound(f, lambda: t.one_row, medida, conjunto)),
        ('8 one row, keywords', 'call', 1, lambda f: keywords(f, t.one_row, medida(), conjunto())),
        ('9 no arguments', 'call', 1, lambda f: lambda: f()),
        ('10a check, a=None b=1 c=x', 'call', 1, lambda f: lambda: f(a=None, b=1, c='x')),
        ('10b check, b=2', 'call', 1, lambda f: lambda: f(b=2)),
        ('11 fresh names, lists', 'row', rows,
         lambda f: bound(f, lambda: t.lists, lambda: searched()[0], lambda: searched()[1])),
        ('12 fresh names, tuples', 'row', rows,
         lambda f: bound(f, lambda: t.tuples, lambda: searched()[0], lambda: searched()[1])),
        ('13 fresh names, no match', 'row', rows,
         lambda f: bound(f, lambda: t.lists, lambda: u'absent', lambda: searched()[1])),
        ('14 fresh names, byte rows', 'row', rows,
         lambda f: bound(f, lambda: t.as_bytes, lambda: searched()[0], lambda: searched()[1])),
        ('15 fresh names, installations rows', 'row', rows,
         lambda f: bound(f, lambda: t.varied_installations, lambda: NUEVA_DEFINICION,
                         lambda: u'conjunto%d' % last)),
        # Byte names over byte rows: on Python 3 the twin of 14, whose text
        # names a byte row never equals there.
        ('16 fresh byte names, byte rows', 'row', rows,
         lambda f: bound(f, lambda: t.as_bytes, lambda: as_bytes(searched()[0]),
                         lambda: as_bytes(searched()[1]))),
    ], unicode_rows(1)


def best_time(call, number, repeat):
    return min(timeit.repeat(call, number=number, repeat=repeat)) / number


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--rows', type=int, default=20000)
    parser.add_argument('--repeat', type=int, default=7)
    options = parser.parse_args(argv[1:])

    table, _ = workloads(options.rows)
    # One untimed pass first, so that the first workload does not pay for
    # warming the caches and the processor's clock.
    warm_until = timeit.default_timer() + 1.0
    while timeit.default_timer() < warm_until:
        for _, _, _, factory in table[:6]:
            factory(calculosVarios.getDatosEconomicosMedidas)()
    print('%-30s %12s %14s %8s' % ('workload', 'module', 'interpreted', 'ratio'))
    for name, unit, units, factory in table:
        if name.startswith('10'):
            pair = (calculosVarios.comprobacionArgumentosBoolean,
                    interpreted.comprobacionArgumentosBoolean)
        else:
            pair = (calculosVarios.getDatosEconomicosMedidas,
                    interpreted.getDatosEconomicosMedidas)
        module_call, python_call = factory(pair[0]), factory(pair[1])
        if module_call() != python_call():
            raise SystemExit('%s: the module answers %r, the interpreted version %r'
                             % (name, module_call(), python_call()))
        number = max(1, 200000 // units)
        module_time = best_time(module_call, number, options.repeat) / units
        python_time = best_time(python_call, number, options.repeat) / units
        print('%-30s %9.1f ns %11.1f ns %7.1fx  (per %s)' % (
            name, module_time * 1e9, python_time * 1e9, python_time / module_time, unit))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
