# -*- coding: utf-8 -*-
"""The demo as a user runs it: its command line, what it says about the
measure, the set and the row it found, and its arguments and output in the
encoding of the user's locale."""

import os
import subprocess
import sys
import unittest

from support import SOURCE_DIR, without_refs_line

DEMO = os.path.join(SOURCE_DIR, 'examples', 'demo.py')
UTF8 = {'LC_ALL': 'C.UTF-8'}
NUEVA = 'Nueva definición de las instalaciones'  # the UTF-8 bytes a terminal gives
USAGE = 'usage: demo.py [-h] [MEDIDA CONJUNTO]\n'


def run_demo(arguments, locale):
    """Runs the demo under the locale variables given (and no others);
    returns its exit status, output and errors."""
    env = dict((name, value) for name, value in os.environ.items()
               if not (name.startswith('LC_') or name in ('LANG', 'LANGUAGE')))
    env.update(locale)
    child = subprocess.Popen([sys.executable, DEMO] + arguments, env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out, err = child.communicate()
    return child.returncode, out, without_refs_line(err)


class Lookups(unittest.TestCase):
    """What the demo says: whether the measure and the set are in the table
    at all, which row matched and which of its values did not convert."""

    def test_lookups(self):
        cases = [
            ([], [
                'Sustitución de ventanas / Conjunto 1',
                '  measure: 2 rows in the table',
                '  set: 4 rows in the table',
                "  row: line 4 of precios_medidas.csv; not a number, hence None: inversion '9800,50'",
                '  vidaUtil=25.0 inversion=None costeMantenimiento=45.5',
                '  as a triple: (25.0, None, 45.5)']),
            ([NUEVA, 'Conjunto 2'], [
                NUEVA + ' / Conjunto 2',
                '  measure: the name of every installations row (3 rows in the table)',
                '  set: 3 rows in the table',
                '  row: line 8 of precios_medidas.csv',
                '  vidaUtil=18.0 inversion=8900.9 costeMantenimiento=210.0',
                '  as a triple: (18.0, 8900.9, 210.0)']),
            ([NUEVA, 'Conjunto 3'], [
                NUEVA + ' / Conjunto 3',
                '  measure: the name of every installations row (3 rows in the table)',
                '  set: 2 rows in the table',
                "  row: line 9 of precios_medidas.csv; not a number, hence None: inversion 'sin dato'",
                '  vidaUtil=20.0 inversion=None costeMantenimiento=95.0',
                '  as a triple: (20.0, None, 95.0)']),
            (['Sustitución de ventanas', 'Conjunto 2'], [
                'Sustitución de ventanas / Conjunto 2',
                '  measure: 2 rows in the table',
                '  set: 3 rows in the table',
                "  row: line 5 of precios_medidas.csv; not a number, hence None: costeMantenimiento ''",
                '  vidaUtil=25.0 inversion=11250.0 costeMantenimiento=None',
                '  as a triple: (25.0, 11250.0, None)']),
            # Both in the table, but not in one row.
            (['Aislamiento de cubierta', 'Conjunto 2'], [
                'Aislamiento de cubierta / Conjunto 2',
                '  measure: 1 row in the table',
                '  set: 3 rows in the table',
                '  row: no row of this measure in this set: the module answers (None, None, None)',
                '  vidaUtil=None inversion=None costeMantenimiento=None',
                '  as a triple: (None, None, None)']),
            (['Aislamiento de cubierta', 'Conjunto 9'], [
                'Aislamiento de cubierta / Conjunto 9',
                '  measure: 1 row in the table',
                '  set: not in the table',
                '  row: no row of this measure in this set: the module answers (None, None, None)',
                '  vidaUtil=None inversion=None costeMantenimiento=None',
                '  as a triple: (None, None, None)']),
            (['Ventanas', 'Conjunto 1'], [
                'Ventanas / Conjunto 1',
                '  measure: not in the table',
                '  set: 4 rows in the table',
                '  row: no row of this measure in this set: the module answers (None, None, None)',
                '  vidaUtil=None inversion=None costeMantenimiento=None',
                '  as a triple: (None, None, None)']),
            # An installations row is not found through its own name.
            (['Caldera de condensación', 'Conjunto 1'], [
                'Caldera de condensación / Conjunto 1',
                '  measure: 1 row in the table, all of kind Instalaciones, which are found through '
                'the name "' + NUEVA + '"',
                '  set: 4 rows in the table',
                '  row: no row of this measure in this set: the module answers (None, None, None)',
                '  vidaUtil=None inversion=None costeMantenimiento=None',
                '  as a triple: (None, None, None)']),
        ]
        for arguments, lines in cases:
            self.assertEqual(run_demo(arguments, UTF8), (0, '\n'.join(lines) + '\n', ''),
                             arguments)


class CommandLine(unittest.TestCase):

    def test_help(self):
        for option in ('-h', '--help'):
            status, out, err = run_demo([option], UTF8)
            self.assertEqual((status, err), (0, ''))
            self.assertTrue(out.startswith(USAGE), out)
            self.assertIn('  MEDIDA      the name of the measure', out)
            self.assertIn('  CONJUNTO    the name of the set', out)

    def test_usage_errors(self):
        cases = [
            (['Aislamiento de cubierta'], 'give the set (CONJUNTO) after the measure, or neither'),
            (['Aislamiento de cubierta', 'Conjunto 1', 'Conjunto 2'],
             'unrecognized arguments: Conjunto 2'),
            (['--tabla'], 'unrecognized arguments: --tabla'),
        ]
        for arguments, message in cases:
            self.assertEqual(run_demo(arguments, UTF8),
                             (2, '', USAGE + 'demo.py: error: ' + message + '\n'), arguments)


class Locale(unittest.TestCase):
    """Arguments are read, and the output written, in the locale's encoding."""

    def test_ascii_locale(self):
        for locale in ({'LANG': 'C'}, {'LC_ALL': 'C'}, {'LC_CTYPE': 'C', 'LANG': 'C.UTF-8'}):
            # Names the locale cannot show come out as escapes, not as an error.
            status, out, err = run_demo([], locale)
            self.assertEqual((status, err), (0, ''), locale)
            self.assertTrue(out.startswith('Sustituci\\xf3n de ventanas / Conjunto 1\n'
                                           '  measure: 2 rows in the table\n'), out)
            status, out, err = run_demo(['Aislamiento de cubierta', 'Conjunto 1'], locale)
            self.assertEqual((status, err), (0, ''), locale)
            self.assertTrue(out.endswith('  as a triple: (40.0, 7200.0, 0.0)\n'), out)
            # UTF-8 bytes are no text of this locale.
            self.assertEqual(
                run_demo([NUEVA, 'Conjunto 2'], locale),
                (2, '', USAGE + "demo.py: error: argument MEDIDA: 'Nueva definici\\xc3\\xb3n de "
                 "las instalaciones' is not valid ascii, the encoding of the locale: give the "
                 "names in the locale's encoding, or run under a locale that holds them (for "
                 "instance LC_ALL=C.UTF-8)\n"), locale)

    def test_bytes_that_are_not_utf_8(self):
        self.assertEqual(
            run_demo(['Aislamiento de cubierta', 'Conjunto \xb9'], UTF8),
            (2, '', USAGE + "demo.py: error: argument CONJUNTO: 'Conjunto \\xb9' is not valid "
             "utf-8, the encoding of the locale: give the names in the locale's encoding, or "
             "run under a locale that holds them (for instance LC_ALL=C.UTF-8)\n"))


if __name__ == '__main__':
    unittest.main()
