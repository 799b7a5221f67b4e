"""The module as import leaves it: attributes, shared constants, the version
check and the error exit of a failed initialisation (in child interpreters)."""

import ctypes
import inspect
import sys
import traceback
import unittest

import calculosVarios
from support import (INIT_ENTRY, LINE, LOOKUP_ENTRY, PY3, QUALIFIED_MODULE, SOURCE_PATH,
                     ModuleTestCase, builtins_module, run_child, run_listing, text_type)

LISTING_FUNCTIONS = run_listing()

LOOKUP_DOC = ('\n    getDatosEconomicosMedidas\n    \n'
              '    Le llega el listado de precios de mm de la tabla de cex y \n'
              '    el nombre de la medida y el conjunto que estamos buscando\n'
              '    Devuelve vida util, inversion y coste mantenimiento\n    ')
CHECK_DOC = ('\n    Method: comprobacionArgumentosBoolean\n'
             '    Si en kwargs llega alguno que es False, devuelve False, sino devuelve True\n    ')


class ModuleAttributes(unittest.TestCase):

    def test_namespace(self):
        # What the import machinery sets on every module it loads (3.x also
        # sets __loader__ and __spec__, its record of how it found the module).
        names = set(vars(calculosVarios)) - {'__name__', '__file__', '__package__',
                                             '__loader__', '__spec__'}
        self.assertEqual(names, {'__doc__', '__builtins__', '__test__',
                                 'getDatosEconomicosMedidas', 'comprobacionArgumentosBoolean'})
        self.assertTrue(calculosVarios.__doc__.startswith('\nCreated on 12 de jun. de 2017\n\n'))
        self.assertTrue(calculosVarios.__doc__.endswith('\n'))
        self.assertEqual(calculosVarios.__doc__.count('\n'), 4)
        self.assertIs(calculosVarios.__builtins__, builtins_module)
        self.assertEqual(calculosVarios.__test__, {})
        self.assertIs(type(calculosVarios.__test__), dict)

    def test_functions(self):
        for function, name, doc in [
                (calculosVarios.getDatosEconomicosMedidas, 'getDatosEconomicosMedidas', LOOKUP_DOC),
                (calculosVarios.comprobacionArgumentosBoolean, 'comprobacionArgumentosBoolean',
                 CHECK_DOC)]:
            self.assertEqual(function.__name__, name)
            self.assertEqual(function.__doc__, doc)
            self.assertIs(type(function.__module__), str)
            self.assertEqual(function.__module__, QUALIFIED_MODULE)
            self.assertIsNone(function.__self__)
            # 3.13's compiler strips the indentation of a docstring of plain
            # Python; the module keeps the text as it stands in the listing.
            listing_doc = LISTING_FUNCTIONS[name].__doc__
            if sys.version_info >= (3, 13):
                self.assertNotEqual(listing_doc, doc)
                self.assertEqual(inspect.cleandoc(listing_doc), inspect.cleandoc(doc))
            else:
                self.assertEqual(listing_doc, doc)

    def test_shared_constants(self):
        lookup = calculosVarios.getDatosEconomicosMedidas
        no_match = lookup()
        self.assertEqual(no_match, (None, None, None))
        self.assertIs(lookup([]), no_match)
        self.assertIs(lookup(iter([])), no_match)
        self.assertIs(lookup(nombreMedida=u'x'), no_match)


class EntryPoint(unittest.TestCase):
    """The library exports the entry that this interpreter's loader calls,
    and not the other generation's."""

    def test_entry(self):
        library = ctypes.PyDLL(calculosVarios.__file__)
        entries = ['PyInit_calculosVarios', 'initcalculosVarios']
        if not PY3:
            entries.reverse()
        self.assertTrue(hasattr(library, entries[0]))
        self.assertFalse(hasattr(library, entries[1]))


class ConstantTexts(unittest.TestCase):
    """The empty defaults are unicode, not byte strings (which would compare
    equal to them)."""

    def test_defaults_are_empty_unicode(self):
        lookup = calculosVarios.getDatosEconomicosMedidas
        seen = []

        class Probe(object):
            def __eq__(self, other):
                seen.append(other)
                return False
        lookup([[Probe(), Probe(), u'X', 1, 2, 3]])
        self.assertEqual(len(seen), 1)
        self.assertIs(type(seen[0]), text_type)
        self.assertEqual(seen[0], u'')


# The major and minor numbers of the interpreter that the module is built for.
MAJOR, MINOR = sys.version_info[:2]
BUILT_FOR = '%d.%d' % (MAJOR, MINOR)
VERSION_WARNING = ("compiletime version %s of module '%s' does not match runtime version %%s"
                   % (BUILT_FOR, QUALIFIED_MODULE))
if PY3:
    # Version texts that begin with this major and minor, whatever stands
    # between them; those that do not, and the major and minor shown.
    MATCHING_VERSIONS = ['%s.1 (main, May  9 2026)' % BUILT_FOR, '%dx%d' % (MAJOR, MINOR),
                         BUILT_FOR, '%d-%d-9 whatever' % (MAJOR, MINOR), BUILT_FOR + 'rc1']
    OTHER_VERSIONS = [('2.7.18 (default)', '2.7'),
                      ('%d.%d.0' % (MAJOR, MINOR + 1), '%d.%d' % (MAJOR, MINOR + 1)),
                      ('%d.%d' % (MAJOR, MINOR // 10), '%d.%d' % (MAJOR, MINOR // 10)),
                      ('%d.%d0.1' % (MAJOR, MINOR), '%d.%d0' % (MAJOR, MINOR)),
                      ('%d.%d' % (MAJOR + 1, MINOR), '%d.%d' % (MAJOR + 1, MINOR)),
                      ('%d%d' % (MAJOR, MINOR), '%d%d' % (MAJOR, MINOR))]
else:
    MATCHING_VERSIONS = ['2.7.18 (default)', '2x7', '2.7', '2-7-9 whatever']
    OTHER_VERSIONS = [('2.6.9 (default)', '2.6'), ('3.7.1', '3.7'), ('2.8', '2.8'), ('27', '27')]

CHILD_IMPORT = '''
import warnings, sys
with warnings.catch_warnings(record=True) as caught:
    warnings.simplefilter("always")
    import calculosVarios
for w in caught:
    print("%s|%s" % (w.category.__name__, w.message))
print("imported %r" % (calculosVarios.getDatosEconomicosMedidas(),))
'''


class VersionCheck(unittest.TestCase):
    """The running interpreter's version text, as Py_GetVersion gives it, is
    replaced in a child interpreter."""

    def test_matching_versions_import_silently(self):
        for version in MATCHING_VERSIONS:
            rc, out, err = run_child(CHILD_IMPORT, fake_version=version)
            self.assertEqual((rc, out), (0, 'imported (None, None, None)\n'), err)

    def test_mismatch(self):
        # 2.7 warns and imports; on 3.x, where each minor version lays its
        # objects out in its own way, the import fails with the same words
        # before the module is made.
        for version, shown in OTHER_VERSIONS:
            for options in [[], ['-W', 'error']]:
                rc, out, err = run_child(CHILD_MISMATCH, fake_version=version,
                                         extra_args=options)
                self.assertEqual(rc, 0, err)
                message = VERSION_WARNING % shown
                if PY3:
                    expected = ['ImportError | ' + message, '[]', 'False']
                elif options:
                    expected = ['RuntimeWarning | ' + message, '[]', 'False']
                else:
                    expected = ['RuntimeWarning|' + message, 'imported (None, None, None)']
                self.assertEqual(out.splitlines(), expected, (version, options))


CHILD_MISMATCH = '''
import sys, traceback, warnings
try:
    with warnings.catch_warnings(record=True) as caught:
        if not sys.warnoptions:
            warnings.simplefilter("always")
        import calculosVarios
except BaseException:
    t, v, tb = sys.exc_info()
    print("%s | %s" % (t.__name__, v))
    print([e[0] for e in traceback.extract_tb(tb) if e[0].startswith("Brenoxa")])
    print("calculosVarios" in sys.modules)
else:
    for w in caught:
        print("%s|%s" % (w.category.__name__, w.message))
    print("imported %r" % (calculosVarios.getDatosEconomicosMedidas(),))
'''


FAILED_IMPORT = '''
import sys, traceback
arm(%r)
try:
    import calculosVarios
except BaseException:
    t, v, tb = sys.exc_info()
    print("%%s|%%s" %% (t.__name__, v))
    for path, line, name, text in traceback.extract_tb(tb):
        if path.startswith("Brenoxa"):
            print("%%s|%%d|%%s" %% (path, line, name))
else:
    print("imported")
'''


class FailedInitialisation(unittest.TestCase):
    """Faults injected into the steps of initialisation."""

    def test_error_exits(self):
        memory = 'MemoryError|'
        entry = SOURCE_PATH + '|%d|' + INIT_ENTRY
        for fault, expected in [
                ('store:getDatosEconomicosMedidas', [memory, entry % LINE['lookupDefinition']]),
                ('store:comprobacionArgumentosBoolean', [memory, entry % LINE['checkDefinition']]),
                ('store:__test__', [memory, entry % LINE['module']]),
                ('noMatchTriple', [memory, entry % LINE['noMatch']]),
                ('initModule', ['ImportError|' + INIT_ENTRY])]:
            rc, out, err = run_child(FAILED_IMPORT % fault)
            self.assertEqual((rc, out.splitlines()), (0, expected), fault + err)


IMPORT_AGAIN = '''
import sys, traceback


def entries():
    return [(line, name) for (path, line, name, _) in traceback.extract_tb(sys.exc_info()[2])
            if path.startswith("Brenoxa")]

arm("store:getDatosEconomicosMedidas")
try:
    import calculosVarios
except MemoryError:
    print(entries())
arm("")
# 2.7 leaves the module of the failed initialisation in sys.modules.
print(sys.modules.pop("calculosVarios", None) is not None)
import calculosVarios
try:
    calculosVarios.getDatosEconomicosMedidas(1, 2, 3, 4)
except TypeError:
    print(entries())
'''


class ImportAgain(unittest.TestCase):
    """A failed initialisation and the import after it: each entry at the
    line of the function's definition carries its own name."""

    def test_failed_registration_then_a_binding_error(self):
        definition = LINE['lookupDefinition']
        rc, out, err = run_child(IMPORT_AGAIN)
        self.assertEqual((rc, out.splitlines()),
                         (0, [repr([(definition, INIT_ENTRY)]), repr(not PY3),
                              repr([(definition, LOOKUP_ENTRY)])]), err)


IMPORT_AFTER_REMOVAL = '''
import sys
import calculosVarios as first
sys.modules.pop("calculosVarios")
arm("initModule")
try:
    import calculosVarios as second
except ImportError as error:
    print("ImportError|%s" % (error,))
else:
    lookup = second.getDatosEconomicosMedidas
    print("%s %s %s %s" % (second is first, vars(second) is vars(first),
                           lookup is first.getDatosEconomicosMedidas,
                           lookup() is first.getDatosEconomicosMedidas()))
    print("%r %r" % (lookup([[u"a", u"b", u"k", 1, 2, 3]], u"a", u"b"), second.__test__))
arm("")
'''


class ImportAfterRemoval(unittest.TestCase):
    """The module imported again once sys.modules no longer holds it: the
    interpreter calls the initialisation once per process (a fault armed for
    it does not fire) and gives a new module whose namespace is a copy of
    the first's, the same functions in it."""

    def test_table(self):
        rc, out, err = run_child(IMPORT_AFTER_REMOVAL)
        self.assertEqual((rc, out.splitlines()),
                         (0, ['False False True True', '(1.0, 2.0, 3.0) {}']), err)


class TracebackEntries(ModuleTestCase):
    """Entries added by the module: file, line, name, and where they stand
    in the chain."""

    def test_entry_between_caller_and_deeper_callback(self):
        class Deep(object):
            def __eq__(self, other):
                raise ZeroDivisionError('deep')

        def caller():
            return calculosVarios.getDatosEconomicosMedidas([[Deep(), u'B', u'X', 1, 2, 3]],
                                                            u'A', u'B')
        try:
            caller()
        except ZeroDivisionError:
            chain = traceback.extract_tb(sys.exc_info()[2])
        self.assertEqual([(name, line) for (_, line, name, _) in chain[-3:]][1],
                         (LOOKUP_ENTRY, LINE['firstRule']))
        self.assertEqual([name for (_, _, name, _) in chain[-3:]],
                         ['caller', LOOKUP_ENTRY, '__eq__'])
        self.assertEqual(chain[-2][0], SOURCE_PATH)

    def test_entries_at_one_line_share_their_code_object(self):
        lookup = calculosVarios.getDatosEconomicosMedidas

        def code_of(func, *args):
            try:
                func(*args)
            except Exception:
                tb = sys.exc_info()[2]
                while tb.tb_frame.f_code.co_filename != SOURCE_PATH:
                    tb = tb.tb_next
                return tb.tb_frame.f_code
        first = code_of(lookup, [[1]])
        second = code_of(lookup, [[1, 2]])
        other = code_of(lookup, [[1, 2, 3, 4, 5]])
        self.assertIs(first, second)
        self.assertIsNot(first, other)
        self.assertEqual((first.co_firstlineno, other.co_firstlineno),
                         (LINE['vidaUtil'], LINE['costeMantenimiento']))
        self.assertEqual(first.co_name, LOOKUP_ENTRY)
        self.assertEqual(first.co_filename, SOURCE_PATH)

    def test_frame_globals_are_the_module_namespace(self):
        try:
            calculosVarios.getDatosEconomicosMedidas(None)
        except TypeError:
            tb = sys.exc_info()[2]
            while tb.tb_next is not None:
                tb = tb.tb_next
            self.assertIs(tb.tb_frame.f_globals, vars(calculosVarios))
            self.assertEqual(tb.tb_lineno, LINE['walk'])


if __name__ == '__main__':
    unittest.main()
