"""Allocation failures at every allocation point of representative calls of
both functions: each case sweeps in a child interpreter of its own (see
allocSweep), with the allocation-failure shim and the fault shim loaded."""

import json
import os
import re
import subprocess
import sys
import unittest

import allocSweep
from support import (PRELOAD_CODE, child_text, preload_environment,
                     skip_unless_shims_stand_in_front)

ALLOC_FAIL_SHIM = os.environ.get('CALCULOSVARIOS_ALLOC_FAIL_SHIM', '')
FAULT_SHIM = os.environ.get('CALCULOSVARIOS_FAULT_SHIM', '')


def run_sweep(name):
    """The child's report for the case `name`, or a failure with its output."""
    env = preload_environment([FAULT_SHIM], interposers=[ALLOC_FAIL_SHIM])
    here = os.path.dirname(os.path.abspath(__file__))
    env['PYTHONPATH'] = os.pathsep.join([here, env.get('PYTHONPATH', '')])
    child = subprocess.Popen(
        [sys.executable, '-c', PRELOAD_CODE + 'import allocSweep; allocSweep.main(%r)' % name],
        env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out, err = child.communicate()
    return child.returncode, child_text(allocSweep.native(out)), child_text(allocSweep.native(err))


class AllocationFailures(unittest.TestCase):
    """Every call gives its answer or MemoryError, never crashes, leaks or
    leaves the caller's handled exception changed, and the next call answers
    as ever."""

    swept = []

    @classmethod
    def tearDownClass(cls):
        sys.stderr.write('\nallocation points swept, by count and by name:\n%s\n' % '\n'.join(
            '  %4d %4d  %s' % (points, by_name, name) for name, points, by_name in cls.swept))

    def sweep(self, name):
        self.assertTrue(ALLOC_FAIL_SHIM and FAULT_SHIM, 'the shims are not built')
        skip_unless_shims_stand_in_front()
        rc, out, err = run_sweep(name)
        self.assertEqual(rc, 0, 'the child ended with %d:\n%s' % (rc, err))
        report = json.loads(out.splitlines()[-1])
        self.swept.append((name, report['points'], report['by_name']))
        self.assertEqual(report['problems'], [], '\n'.join(report['problems']))


def add_sweeps():
    for prefix, case in allocSweep.CASES:
        name = '%s: %s' % (prefix, case.name)
        method = 'test_%s' % re.sub(r'\W+', '_', name.lower()).strip('_')

        def test(self, name=name):
            self.sweep(name)
        test.__name__ = method
        test.__doc__ = name
        setattr(AllocationFailures, method, test)


add_sweeps()

if __name__ == '__main__':
    unittest.main()
