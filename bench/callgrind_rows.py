# -*- coding: utf-8 -*-
"""Instructions per row of the table walk, counted by callgrind.

    python callgrind_rows.py [--rows N]      (Python 2.7 or 3)

For each table workload, one call is run under valgrind --tool=callgrind
with tables of N and 2N rows, counting only inside the module's entry.  The
difference over N is the cost of one row; the whole walk of N rows over N,
call and all, is shown beside it (the figure that workloads 11 to 16, whose
rows differ in their names' lengths, are held to, on 100,000 rows).  The
instructions spent in the allocators are shown for both sizes: equal counts
mean that no row touches the allocator (the match's own result and floats
are all it allocates).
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

# The interpreter's allocators (Python 3's calloc and raw ones too) and the C
# library's.
ALLOCATORS = ('PyObject_Malloc', 'PyObject_Calloc', 'PyObject_Realloc', 'PyMem_Malloc',
              'PyMem_Calloc', 'PyMem_Realloc', 'PyMem_RawMalloc', 'PyMem_RawCalloc',
              'PyMem_RawRealloc', 'malloc', 'realloc', 'calloc')

CHILD = r'''
import sys
import calculosVarios
import bench
rows = int(sys.argv[1])
name = sys.argv[2]
table, _ = bench.workloads(rows)
for workload, _, _, factory in table:
    if workload.startswith(name + ' '):
        factory(calculosVarios.getDatosEconomicosMedidas)()
'''

WORKLOADS = ['1', '2', '3', '4a', '4b', '5', '11', '12', '13', '14', '15', '16']


def count(rows, workload, workdir):
    out = os.path.join(workdir, 'callgrind.%s.%d' % (workload, rows))
    subprocess.check_call(
        ['valgrind', '--tool=callgrind', '--callgrind-out-file=' + out,
         '--toggle-collect=*getDatosEconomicosMedidasEntry*',
         sys.executable, '-c', CHILD, str(rows), workload],
        stdout=open(os.devnull, 'w'), stderr=open(os.devnull, 'w'), env=child_environment())
    report = subprocess.check_output(['callgrind_annotate', '--inclusive=yes', out])
    report = report.decode('utf-8', 'replace')
    total = allocating = 0
    for line in report.splitlines():
        match = re.match(r'\s*([\d,]+) .*?(PROGRAM TOTALS|:(\w+)[ (\[])', line)
        if not match:
            continue
        instructions = int(match.group(1).replace(',', ''))
        if match.group(2) == 'PROGRAM TOTALS':
            total = instructions
        elif match.group(3) in ALLOCATORS:
            allocating += instructions
    return total, allocating


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--rows', type=int, default=10000)
    options = parser.parse_args(argv[1:])
    missing = missing_valgrind()
    if missing:
        print(missing, file=sys.stderr)
        return 2
    small, large = options.rows, 2 * options.rows
    print('%-4s %16s %16s %14s %14s %22s' % ('', 'Ir, %d rows' % small, 'Ir, %d rows' % large,
                                             'Ir per row', 'walk / rows', 'allocator Ir (both)'))
    workdir = tempfile.mkdtemp(prefix='callgrind-rows-')
    try:
        for workload in WORKLOADS:
            starting('workload %s: %d and %d rows' % (workload, small, large))
            small_total, small_alloc = count(small, workload, workdir)
            large_total, large_alloc = count(large, workload, workdir)
            print('%-4s %16d %16d %14.1f %14.1f %11d %10d' % (
                workload, small_total, large_total, (large_total - small_total) / float(small),
                small_total / float(small), small_alloc, large_alloc))
    finally:
        shutil.rmtree(workdir)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
