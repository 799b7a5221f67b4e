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
    result = unittest.TextTestRunner(verbosity=2, resultclass=_Result).run(suite)
    if not result.wasSuccessful():
        return 1
    # Whether skipped tests count as run differs between versions (3.12.1
    # counts none): the tests that passed decide.
    if result.skipped and not (result.passed or result.expectedFailures
                               or result.unexpectedSuccesses):
        return SKIPPED
    return 0


class _Result(unittest.TextTestResult):
    """Counts the tests that passed."""
    passed = 0

    def addSuccess(self, test):
        super(_Result, self).addSuccess(test)
        self.passed += 1


if __name__ == '__main__':
    sys.exit(main(sys.argv))
