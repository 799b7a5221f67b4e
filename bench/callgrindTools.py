"""What both callgrind counts share: the check that valgrind is here, and a
line on stderr as each workload starts (each takes seconds under valgrind)."""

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
