"""The module inside the application's package folder, imported by its dotted
name and from a module of the same package (by the bare name on 2.7, relative
to the package on Python 3): the import name follows the path, the functions'
module and the traceback entries do not."""

import os
import shutil
import sys
import tempfile

from installing import MODULE_FILE, MODULE_NAME, InstallTestCase, probe, reference
from support import QUALIFIED_MODULE

PACKAGE = QUALIFIED_MODULE.rpartition('.')[0]
SIBLING = PACKAGE + '.medidas'
SIBLING_IMPORT = ('import calculosVarios\n' if sys.version_info < (3,)
                  else 'from . import calculosVarios\n')


class InsidePackage(InstallTestCase):

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix='cv-package-')
        try:
            cls.build_package()
        except BaseException:
            # tearDownClass does not run when setUpClass fails.
            shutil.rmtree(cls.root)
            raise

    @classmethod
    def build_package(cls):
        folder = cls.root
        for part in PACKAGE.split('.'):
            folder = os.path.join(folder, part)
            os.mkdir(folder)
            open(os.path.join(folder, '__init__.py'), 'w').close()
        cls.folder = folder
        # copyfile: Windows 3.12 and later copy2 through CopyFile2, which Wine lacks.
        shutil.copyfile(MODULE_FILE, os.path.join(folder, MODULE_NAME))
        # A module of the package that imports the module by its bare name,
        # which Python 2 resolves inside the package first; Python 3 has
        # absolute imports only, and a module of the package names it
        # relative to the package.
        with open(os.path.join(folder, 'medidas.py'), 'w') as sibling:
            sibling.write(SIBLING_IMPORT)
        cls.dotted = probe(QUALIFIED_MODULE, cls.root)
        cls.relative = probe(SIBLING + ':calculosVarios', cls.root)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root)

    def test_name_follows_the_import_path(self):
        for report in (self.dotted, self.relative):
            self.assertSeesOnly(report, self.folder)
            self.assertEqual(report['name'], QUALIFIED_MODULE)
            # One module, under its dotted name only, and an attribute of its package.
            self.assertEqual(report['modules'], [QUALIFIED_MODULE])
            self.assertTrue(report['attribute_of_package'])

    def test_bare_import_outside_the_package(self):
        built = reference()
        self.assertEqual(built['name'], 'calculosVarios')
        self.assertEqual(built['modules'], ['calculosVarios'])

    def test_functions_and_traceback_entries_unchanged(self):
        for report in (self.dotted, self.relative):
            self.assertBehavesAsBuilt(report)
