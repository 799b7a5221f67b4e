"""The listing of the module as plain Python and the line table of the C++
name the same statements at the same lines, and the listing's functions
carry the module's own docstrings."""

import re
import unittest

import calculosVarios

from support import LINE, LINE_HEADERS, LISTING, SOURCE_LINES


def compiled_docstring(text):
    """The docstring that this interpreter's compiler gives a function of
    the listing whose docstring is written as `text`."""
    names = {}
    exec(compile("def f():\n    '''%s'''\n" % text, '<docstring>', 'exec'), names)
    return names['f'].__doc__


class ListingTest(unittest.TestCase):

    def setUp(self):
        self.listing = open(LISTING).read().splitlines()

    def test_each_reported_line_holds_its_statement(self):
        for name, (number, statement) in sorted(SOURCE_LINES.items()):
            self.assertEqual(self.listing[number - 1].strip(), statement, name)

    def test_the_table_names_every_reported_line(self):
        self.assertEqual(sorted(LINE.values()),
                         [1, 10, 21, 22, 23, 24, 25, 26, 28, 29, 33, 34, 38, 39, 42, 44,
                          48, 54, 57, 58])

    def test_the_code_object_tables_hold_every_reported_line(self):
        limit = re.search(r'constexpr int listingLineLimit = (\d+);',
                          open(LINE_HEADERS[0]).read()).group(1)
        self.assertLess(max(LINE.values()), int(limit))

    def test_the_listing_carries_the_module_docstrings(self):
        names = {}
        exec(compile('\n'.join(self.listing), LISTING, 'exec'), names)
        for function in (calculosVarios.getDatosEconomicosMedidas,
                         calculosVarios.comprobacionArgumentosBoolean):
            # The module keeps the text as written; a compiler may change a
            # docstring's indentation (3.13's strips it), and the listing's
            # is what this interpreter's compiler makes of that text.
            self.assertEqual(names[function.__name__].__doc__, compiled_docstring(function.__doc__))
            self.assertEqual(names[function.__name__].__code__.co_firstlineno,
                             LINE['lookupDefinition' if function.__name__.startswith('get')
                                  else 'checkDefinition'])


if __name__ == '__main__':
    unittest.main()
