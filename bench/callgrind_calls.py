# -*- coding: utf-8 -*-
"""Instructions per call of the module's functions, counted by callgrind.

    python callgrind_calls.py [--calls N]      (Python 2.7 or 3)

Each call of the table runs in a loop of N and of 2N calls under valgrind
--tool=callgrind, once with the module and once with calculosVariosDoNothing,
whose functions only return None.  The module's cost of one call is the
growth of the first loop's instructions from N to 2N calls, less the growth
of the second's, over N: what the interpreter spends around a call, and the
start-up of both, cancel out.
"""

from __future__ import print_function

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

from callgrindTools import child_environment, missing_valgrind, starting

ROW = "[u'Medida 0', u'Conjunto 1', u'Envolvente', u'25', 3400, 45.5]"

# (what the table shows, the call, the target in instructions per call)
CALLS = [
    ("getDatosEconomicosMedidas(rows, u'Medida 0', u'Conjunto 1')",
     "f(rows, u'Medida 0', u'Conjunto 1')", 520),
    ("the same with the three arguments as keywords",
     "f(datosEconomicosMMCex=rows, nombreMedida=u'Medida 0', nombreConjunto=u'Conjunto 1')",
     600),
    ("getDatosEconomicosMedidas()", "f()", 65),
    ("comprobacionArgumentosBoolean(a=None, b=1, c='x')", "g(a=None, b=1, c='x')", 150),
    ("comprobacionArgumentosBoolean(a=None, b=2, c='x')", "g(a=None, b=2, c='x')", 150),
]

CHILD = r'''
import sys
module = __import__(sys.argv[1])
f = module.getDatosEconomicosMedidas
g = module.comprobacionArgumentosBoolean
rows = [%s]
try:
    steps = xrange
except NameError:
    steps = range
def loop(n):
    for _ in steps(n):
        %s
loop(int(sys.argv[2]))
'''


def instructions(module, call, calls, workdir):
    out = os.path.join(workdir, 'callgrind.out')
    subprocess.check_call(
        ['valgrind', '--tool=callgrind', '--callgrind-out-file=' + out,
         sys.executable, '-c', CHILD % (ROW, call), module, str(calls)],
        stdout=open(os.devnull, 'w'), stderr=open(os.devnull, 'w'), env=child_environment())
    for line in open(out):
        match = re.match(r'(?:summary|totals): (\d+)', line)
        if match:
            return int(match.group(1))
    raise RuntimeError('no totals in ' + out)


def per_call(call, calls, workdir):
    def growth(module):
        return (instructions(module, call, 2 * calls, workdir)
                - instructions(module, call, calls, workdir))
    return (growth('calculosVarios') - growth('calculosVariosDoNothing')) / float(calls)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--calls', type=int, default=2000)
    options = parser.parse_args(argv[1:])
    missing = missing_valgrind()
    if missing:
        print(missing, file=sys.stderr)
        return 2
    print('%-90s %10s %8s' % ('call (rows: one row %s)' % ROW, 'Ir/call', 'target'))
    workdir = tempfile.mkdtemp(prefix='callgrind-calls-')
    try:
        for label, call, target in CALLS:
            starting('%s: loops of %d and %d calls' % (label, options.calls, 2 * options.calls))
            print('%-90s %10.0f %8d' % (label, per_call(call, options.calls, workdir), target))
    finally:
        shutil.rmtree(workdir)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
