"""Runs a build folder's Python suite against the module that a wheel
installed, as ctest runs it against the build's own:

    runInstalled.py BUILD PYTHON [--jobs N] [--env NAME=VALUE]...

BUILD is a CMake build folder for the interpreter that PYTHON (a venv's, or
the interpreter itself with a user site) is made from: each of its tests
that runs the module through the interpreter (python.*, reliability.*,
install.package) is taken from ctest with its command, folder and
environment, and run by PYTHON with the build folder left off PYTHONPATH and
CALCULOSVARIOS_MODULE naming the installed file.  Before them, the module
that the tests' environment imports must be the installed one, the file that
PYTHON imports from an empty folder outside the source tree.  The exit status
is 0 when every test passed or skipped, else 1.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

SELECTED = re.compile(r'^(python\.|reliability\.|install\.package$)')
SKIPPED = 77
WHERE = 'import calculosVarios, os; print(os.path.realpath(calculosVarios.__file__))'


def ctest_tests(build):
    shown = subprocess.run(['ctest', '--test-dir', build, '--show-only=json-v1'],
                           check=True, stdout=subprocess.PIPE, universal_newlines=True)
    tests = []
    for test in json.loads(shown.stdout)['tests']:
        properties = dict((p['name'], p['value']) for p in test.get('properties', []))
        tests.append((test['name'], test['command'], properties))
    return tests


def test_environment(properties, build, extra, module):
    env = dict(os.environ)
    env.update(extra)
    build = os.path.realpath(build)
    for entry in properties.get('ENVIRONMENT', []):
        name, value = entry.split('=', 1)
        if name == 'PYTHONPATH':
            value = os.pathsep.join(folder for folder in value.split(os.pathsep)
                                    if os.path.realpath(folder) != build)
        elif name == 'CALCULOSVARIOS_MODULE':
            value = module
        env[name] = value
    return env


def run(command, env, cwd):
    return subprocess.run(command, env=env, cwd=cwd, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, universal_newlines=True, timeout=900)


def imported(python, env, cwd):
    """The file of the calculosVarios that python imports there (its
    warnings, such as 3.14t's that the module turns the lock back on, left
    out)."""
    return subprocess.run([python, '-c', WHERE], env=env, cwd=cwd, stdout=subprocess.PIPE,
                          universal_newlines=True, timeout=120).stdout.strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('build')
    parser.add_argument('python')
    parser.add_argument('--jobs', type=int, default=2)
    parser.add_argument('--env', action='append', default=[])
    options = parser.parse_args()
    extra = dict(entry.split('=', 1) for entry in options.env)

    outside = tempfile.mkdtemp(prefix='calculosVarios-outside-')
    env = dict(os.environ)
    env.pop('PYTHONPATH', None)
    env.update(extra)
    module = imported(options.python, env, outside)
    os.rmdir(outside)
    source = os.path.realpath(os.path.join(os.path.dirname(__file__), '..'))
    if not os.path.isfile(module) or module.startswith(source + os.sep):
        sys.exit('runInstalled: %s imports no installed calculosVarios: %s' % (options.python, module))
    print('runInstalled: the installed module: %s' % module)

    tests = [test for test in ctest_tests(options.build) if SELECTED.match(test[0])]
    if not tests:
        sys.exit('runInstalled: %s has no tests of the module' % options.build)
    for name, command, properties in tests:
        env = test_environment(properties, options.build, extra, module)
        there = imported(options.python, env, properties['WORKING_DIRECTORY'])
        if there != module:
            sys.exit('runInstalled: %s would import %s, not the installed module' % (name, there))

    def one(test):
        name, command, properties = test
        begun = time.time()
        done = run([options.python] + command[1:],
                   test_environment(properties, options.build, extra, module),
                   properties['WORKING_DIRECTORY'])
        return name, done, time.time() - begun

    failed = []
    counts = {'passed': 0, 'skipped': 0, 'failed': 0}
    with ThreadPoolExecutor(options.jobs) as pool:
        for name, done, seconds in pool.map(one, tests):
            if done.returncode == 0:
                outcome = 'passed'
            elif done.returncode == SKIPPED:
                outcome = 'skipped'
            else:
                outcome = 'failed'
                failed.append(name)
            counts[outcome] += 1
            print('%-7s %s (%.0f s)' % (outcome, name, seconds))
            if outcome == 'failed':
                print(done.stdout)
    print('runInstalled: %(passed)d passed, %(failed)d failed, %(skipped)d skipped' % counts)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
