# -*- coding: utf-8 -*-
"""Side-by-side timings of the module and of the plain interpreted Python
that does the same job.

    python2.7 bench.py [--rows N] [--repeat R]

Prints, for each workload, the time per row (walks of a table) or per call,
for both, and the ratio of the interpreted time to the module's: how many
times faster the module is, in this run.
"""

import argparse
import sys
import timeit

import calculosVarios
import interpreted

NUEVA_DEFINICION = u'Nueva definici\xf3n de las instalaciones'


def unicode_rows(count, kind=u'Envolvente'):
    return [[u'medida%d' % i, u'conjunto%d' % (i % 7), kind, u'25', 1200, 3.5]
            for i in range(count)]


def bytes_rows(count):
    return [['medida%d' % i, 'conjunto%d' % (i % 7), 'Envolvente', '25', 1200, 3.5]
            for i in range(count)]


def workloads(rows):
    """(name, unit, units per call, call factory) for each workload; the
    factory takes the function to call and gives a callable without arguments."""
    last = rows - 1
    lists = unicode_rows(rows)
    tuples = [tuple(row) for row in lists]
    medida, conjunto = lists[last][0], lists[last][1]
    as_bytes = bytes_rows(rows)
    installations = unicode_rows(rows, kind=u'Instalaciones')
    # Only the last installations row belongs to the set searched for.
    for row in installations[:-1]:
        row[1] = u'otro'
    one_row = [lists[last]]
    small = unicode_rows(1)
    return [
        ('1 lists of unicode rows', 'row', rows, lambda f: lambda: f(lists, medida, conjunto)),
        ('2 tuples of unicode rows', 'row', rows, lambda f: lambda: f(tuples, medida, conjunto)),
        ('3 no matching row', 'row', rows, lambda f: lambda: f(lists, u'ninguna', conjunto)),
        ('4a byte rows, byte names', 'row', rows,
         lambda f: lambda: f(as_bytes, str(medida), str(conjunto))),
        ('4b byte rows, unicode names', 'row', rows,
         lambda f: lambda: f(as_bytes, medida, conjunto)),
        ('5 installations rows', 'row', rows,
         lambda f: lambda: f(installations, NUEVA_DEFINICION, conjunto)),
        ('6 generator, no match', 'row', rows,
         lambda f: lambda: f((row for row in lists), u'ninguna', conjunto)),
        ('7 one row, positional', 'call', 1,
         lambda f: lambda: f(one_row, medida, conjunto)),
        ('8 one row, keywords', 'call', 1,
         lambda f: lambda: f(datosEconomicosMMCex=one_row, nombreMedida=medida,
                             nombreConjunto=conjunto)),
        ('9 no arguments', 'call', 1, lambda f: lambda: f()),
        ('10a check, a=None b=1 c=x', 'call', 1, lambda f: lambda: f(a=None, b=1, c='x')),
        ('10b check, b=2', 'call', 1, lambda f: lambda: f(b=2)),
    ], small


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
    print '%-30s %12s %14s %8s' % ('workload', 'module', 'interpreted', 'ratio')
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
        print '%-30s %9.1f ns %11.1f ns %7.1fx  (per %s)' % (
            name, module_time * 1e9, python_time * 1e9, python_time / module_time, unit)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
