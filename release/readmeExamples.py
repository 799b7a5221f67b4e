"""Runs the README's examples (its ```python blocks, as doctests) against the
calculosVarios that this interpreter imports, and says which file that is:

    python readmeExamples.py README.md

On 2.7 the examples' texts are unicode, as the README says a 2.7 caller
passes them (unicode_literals).  The exit status is the number of examples
that failed.
"""

import __future__
import doctest
import io
import os
import re
import sys

import calculosVarios


def main(readme):
    with io.open(readme, encoding='utf-8') as text:
        blocks = re.findall(r'^```python\n(.*?)^```', text.read(), re.M | re.S)
    globs = {'calculosVarios': calculosVarios}
    if sys.version_info[0] == 2:
        globs['unicode_literals'] = __future__.unicode_literals
    parser = doctest.DocTestParser()
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    for number, block in enumerate(blocks, 1):
        test = parser.get_doctest(block, dict(globs), 'README.md, example %d' % number,
                                  readme, 0)
        runner.run(test)
    failed, attempted = runner.summarize(verbose=False)
    sys.stdout.write('readmeExamples: %d of %d examples in %d blocks passed, with %s\n'
                     % (attempted - failed, attempted, len(blocks),
                        os.path.realpath(calculosVarios.__file__)))
    return failed if attempted else 1


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
