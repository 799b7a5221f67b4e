"""Runs unittest modules, classes or methods by name, as ctest runs each test
module, and says in the exit status how it went:

    0   every test ran and passed (some may have been skipped)
    1   a test failed or raised, or a name did not load
    77  every test that was run was skipped: ctest reports the module as
        skipped (its SKIP_RETURN_CODE), not as passed

    runModule.py test_lookup
    runModule.py test_lookup.SomeClass.test_some_method
"""

import sys
import unittest

SKIPPED = 77


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    suite = unittest.defaultTestLoader.loadTestsFromNames(argv[1:])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    # A class skipped in setUpClass is one entry without a test case of its
    # own, and its tests do not count as run.
    skipped = sum(1 for test, _ in result.skipped if isinstance(test, unittest.TestCase))
    if result.skipped and result.testsRun == skipped:
        return SKIPPED
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
