# -*- coding: utf-8 -*-
"""The demo as a user runs it: its command line, what it says about the
measure, the set and the row it found, and its arguments and output in the
encoding of the user's locale: on Windows the ANSI code page, whatever the
locale variables say.

The demo's command line and output are bytes.  This file writes them as
native strings: on 2.7 the bytes themselves; on Python 3 a str of one
character per byte (Latin-1), turned into bytes and back at the child's
boundary (on Windows, whose Python 3 takes its command line as text, the
arguments into the text those bytes are), so that one table of cases serves
both generations."""

import codecs
import locale
import os
import subprocess
import sys
import unittest

from support import SOURCE_DIR, WINDOWS, child_text, without_refs_line

PYTHON3 = sys.version_info >= (3,)
DEMO = os.path.join(SOURCE_DIR, 'examples', 'demo.py')
UTF8 = {'LC_ALL': 'C.UTF-8'}
USAGE = 'usage: demo.py [-h] [MEDIDA CONJUNTO]\n'
# The encoding of the arguments and the output under UTF8: on Windows the
# ANSI code page, in which Windows hands over the command line.
ENCODING = codecs.lookup(locale.getpreferredencoding()).name if WINDOWS else 'utf-8'


def to_bytes(native):
    return native.encode('latin-1') if PYTHON3 else native


def from_bytes(data):
    return data.decode('latin-1') if PYTHON3 else data


def local(text):
    """This file's `text` in ENCODING: what a terminal gives and shows."""
    return from_bytes(text.encode(ENCODING) if PYTHON3 else text.decode('utf-8').encode(ENCODING))


def shown_bytes(native):
    """repr() of the bytes of native, as the demo shows them: without
    Python 3's b prefix."""
    return repr(to_bytes(native))[1:] if PYTHON3 else repr(native)


NUEVA = local('Nueva definición de las instalaciones')
LOCALE_ADVICE = ("give the names in the locale's encoding, or run under a locale that holds "
                 "them (for instance LC_ALL=C.UTF-8)")


# What Python 3 reads besides the locale variables to choose its encodings.
ENCODING_VARIABLES = ('PYTHONUTF8', 'PYTHONCOERCECLOCALE', 'PYTHONIOENCODING')
# Python 3 without its UTF-8 mode and its coercion of the C locale: it then
# takes the C locale for ASCII, as 2.7 does.
C_LOCALE_AS_IT_IS = {'PYTHONUTF8': '0', 'PYTHONCOERCECLOCALE': '0'} if PYTHON3 else {}


def child_argument(native):
    """What the child is handed for an argument: its bytes; on Windows
    Python 3, whose command line is text, the text that they are in
    ENCODING."""
    if PYTHON3 and WINDOWS:
        return to_bytes(native).decode(ENCODING)
    return to_bytes(native)


def run_demo(arguments, locale, as_text=False):
    """Runs the demo under the locale variables given (and no others);
    returns its exit status, output and errors.  With as_text the arguments
    are text, handed to the child as they are."""
    env = dict((name, value) for name, value in os.environ.items()
               if not (name.startswith('LC_') or name in ('LANG', 'LANGUAGE')
                       or name in ENCODING_VARIABLES))
    env.update(locale)
    if not as_text:
        arguments = [child_argument(a) for a in arguments]
    child = subprocess.Popen([sys.executable, DEMO] + arguments, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out, err = child.communicate()
    return (child.returncode, child_text(from_bytes(out)),
            without_refs_line(child_text(from_bytes(err))))


class Lookups(unittest.TestCase):
    """What the demo says: whether the measure and the set are in the table
    at all, which row matched and which of its values did not convert."""

    def test_lookups(self):
        cases = [
            ([], [
                local('Sustitución de ventanas / Conjunto 1'),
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
            ([local('Sustitución de ventanas'), 'Conjunto 2'], [
                local('Sustitución de ventanas / Conjunto 2'),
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
            ([local('Caldera de condensación'), 'Conjunto 1'], [
                local('Caldera de condensación / Conjunto 1'),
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

    @unittest.skipIf(WINDOWS, 'Windows reads no locale variables (test_ansi_code_page)')
    def test_ascii_locale(self):
        for locale in ({'LANG': 'C'}, {'LC_ALL': 'C'}, {'LC_CTYPE': 'C', 'LANG': 'C.UTF-8'}):
            locale = dict(locale, **C_LOCALE_AS_IT_IS)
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
                 "las instalaciones' is not valid ascii, the encoding of the locale: "
                 + LOCALE_ADVICE + "\n"), locale)

    @unittest.skipIf(WINDOWS, 'Windows reads no locale variables (test_ansi_code_page)')
    @unittest.skipUnless(PYTHON3, 'Python 2.7 takes the C locale for ASCII (test_ascii_locale)')
    def test_c_locale_is_utf_8_on_python_3(self):
        # Python 3 coerces the C locale to UTF-8: the demo then reads and
        # writes UTF-8 where 2.7 reads and writes ASCII.
        for locale in ({'LANG': 'C'}, {'LC_ALL': 'C'}, {'LC_CTYPE': 'C', 'LANG': 'C.UTF-8'}):
            status, out, err = run_demo([NUEVA, 'Conjunto 2'], locale)
            self.assertEqual((status, err), (0, ''), locale)
            self.assertEqual(out.splitlines()[:2],
                             [NUEVA + ' / Conjunto 2',
                              '  measure: the name of every installations row (3 rows in the '
                              'table)'], locale)

    @unittest.skipUnless(WINDOWS, 'only Windows reads arguments in the ANSI code page '
                         '(test_ascii_locale)')
    @unittest.skipIf(PYTHON3, 'Windows hands Python 3 the command line as text, in no code page')
    def test_ansi_code_page(self):
        utf_8 = 'Nueva definición de las instalaciones'
        try:
            taken = utf_8.decode(ENCODING)
        except UnicodeDecodeError:
            taken = None
        for variables in ({'LANG': 'C'}, {'LC_ALL': 'C'}, UTF8):
            status, out, err = run_demo([], variables)
            self.assertEqual((status, err), (0, ''), variables)
            self.assertTrue(out.startswith(local('Sustitución de ventanas / Conjunto 1\n')), out)
            # UTF-8 bytes are read as text of the code page, when they are.
            status, out, err = run_demo([utf_8, 'Conjunto 2'], variables)
            if taken is None:
                self.assertEqual(
                    (status, out, err),
                    (2, '', USAGE + "demo.py: error: argument MEDIDA: %r is not valid %s, the "
                     "encoding of the locale: %s\n" % (utf_8, ENCODING, LOCALE_ADVICE)), variables)
            else:
                self.assertEqual((status, err), (0, ''), variables)
                self.assertEqual(out.splitlines()[:2],
                                 [taken.encode(ENCODING, 'backslashreplace') + ' / Conjunto 2',
                                  '  measure: not in the table'], variables)

    @unittest.skipUnless(PYTHON3 and WINDOWS, 'only Windows hands Python 3 its command line as '
                         'text (test_ansi_code_page, test_bytes_that_are_not_of_the_encoding)')
    def test_text_command_line(self):
        # Whatever the locale variables say, the demo reads the text it was
        # given, and shows what the code page cannot hold as escapes.
        beyond = u'Conjunto \u2603'
        for variables in ({'LANG': 'C'}, {'LC_ALL': 'C'}, UTF8):
            status, out, err = run_demo([NUEVA, 'Conjunto 2'], variables)
            self.assertEqual((status, err), (0, ''), variables)
            self.assertEqual(out.splitlines()[:2],
                             [NUEVA + ' / Conjunto 2',
                              '  measure: the name of every installations row (3 rows in the '
                              'table)'], variables)
            status, out, err = run_demo(['Aislamiento de cubierta', beyond], variables,
                                        as_text=True)
            self.assertEqual((status, err), (0, ''), variables)
            self.assertEqual(out.splitlines()[:3],
                             ['Aislamiento de cubierta / Conjunto \\u2603',
                              '  measure: 1 row in the table', '  set: not in the table'],
                             variables)

    @unittest.skipIf(PYTHON3 and WINDOWS, 'Windows hands Python 3 the command line as text: '
                     'no argument holds bytes outside an encoding')
    def test_bytes_that_are_not_of_the_encoding(self):
        undecodable = [chr(byte) for byte in range(128, 256)
                       if not self.decodes(to_bytes(chr(byte)))]
        if not undecodable:
            self.skipTest('%s decodes every byte' % ENCODING)
        name = 'Conjunto ' + ('\xb9' if '\xb9' in undecodable else undecodable[0])
        self.assertEqual(
            run_demo(['Aislamiento de cubierta', name], UTF8),
            (2, '', USAGE + "demo.py: error: argument CONJUNTO: %s is not valid %s, the "
             "encoding of the locale: %s\n" % (shown_bytes(name), ENCODING, LOCALE_ADVICE)))

    @staticmethod
    def decodes(byte):
        try:
            byte.decode(ENCODING)
        except UnicodeDecodeError:
            return False
        return True

if __name__ == '__main__':
    unittest.main()
