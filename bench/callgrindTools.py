"""What both callgrind counts share: the check that valgrind is here, the
children's environment, and a line on stderr as each workload starts (each
takes seconds under valgrind)."""

import os
import subprocess
import sys


def missing_valgrind():
    """None when valgrind and callgrind_annotate run here, else the sentence
    that says what to install."""
    for program in ('valgrind', 'callgrind_annotate'):
        try:
            subprocess.call([program, '--version'], stdout=open(os.devnull, 'w'),
                            stderr=subprocess.STDOUT)
        except OSError:
            return '%s: needs valgrind (Debian: valgrind): %s is not on PATH' % (
                os.path.basename(sys.argv[0]), program)
    return None


def starting(what):
    """Says on stderr that `what` starts, after the table's rows so far."""
    sys.stdout.flush()
    sys.stderr.write('... %s\n' % what)
    sys.stderr.flush()


def child_environment():
    """This environment with the hashing of texts fixed: Python 3 draws a new
    seed for each process, and the tables that the interpreter builds as it
    starts then take other instructions in each run, by far more than a call
    costs.  2.7 draws none unless asked, which this seed stands for."""
    env = dict(os.environ)
    env['PYTHONHASHSEED'] = '0'
    return env
