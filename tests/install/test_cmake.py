"""cmake --install puts the module and its type stub into site-packages: the
interpreter's own, or the one below a prefix given at install time, laid out
as the interpreter's own install scheme lays it out (Debian's python3:
local/lib/python3.11/dist-packages)."""

import os
import sysconfig
import unittest

from installing import (BUILD_DIR, MODULE_FILE, MODULE_NAME, STUB_FILE, STUB_NAME,
                        InstallTestCase, clean_environment, listing, probe, read, run)

CMAKE = os.environ.get('CALCULOSVARIOS_CMAKE', 'cmake')
CONFIG = os.environ.get('CALCULOSVARIOS_CONFIG', '')


def _site_packages():
    """The interpreter's platlib below any prefix, relative to it, with '/'."""
    prefix = os.path.abspath(os.sep + 'prefix')
    platlib = sysconfig.get_path('platlib', vars={'base': prefix, 'platbase': prefix})
    return os.path.relpath(platlib, prefix).replace(os.sep, '/')


SITE_PACKAGES = _site_packages()


def cmake_install(*options, **env):
    command = [CMAKE, '--install', BUILD_DIR] + list(options)
    if CONFIG:
        command += ['--config', CONFIG]
    run(command, env=clean_environment(**env))


def cmake_uninstall(**env):
    command = [CMAKE, '--build', BUILD_DIR, '--target', 'uninstall']
    if CONFIG:
        command += ['--config', CONFIG]
    return run(command, env=clean_environment(**env))


class CMakeInstall(InstallTestCase):

    def assertInstalled(self, root, site_packages):
        self.assertEqual(listing(root), {site_packages + '/' + MODULE_NAME,
                                         site_packages + '/' + STUB_NAME})
        folder = os.path.join(root, site_packages)
        self.assertEqual(read(os.path.join(folder, MODULE_NAME)), read(MODULE_FILE))
        self.assertEqual(read(os.path.join(folder, STUB_NAME)), read(STUB_FILE))
        report = probe('calculosVarios', folder)
        self.assertSeesOnly(report, folder)
        self.assertBehavesAsBuilt(report)

    def test_prefix_given_at_install_time(self):
        prefix = self.make_folder()
        cmake_install('--prefix', prefix)
        self.assertInstalled(prefix, SITE_PACKAGES)

    @unittest.skipIf(os.name == 'nt', 'DESTDIR staging of drive-letter paths')
    def test_uninstall_takes_away_what_the_install_put(self):
        prefix = self.make_folder()
        staging = self.make_folder()
        others = {SITE_PACKAGES + '/other.py'}
        for env, root in [({}, prefix),
                          ({'DESTDIR': staging}, os.path.join(staging, prefix.lstrip('/')))]:
            site_packages = os.path.join(root, SITE_PACKAGES)
            os.makedirs(site_packages)
            # A file of someone else's in the same folder stays.
            open(os.path.join(site_packages, 'other.py'), 'w').close()
            cmake_install('--prefix', prefix, **env)
            self.assertIn(MODULE_NAME, os.listdir(site_packages))
            out, _ = cmake_uninstall(**env)
            self.assertIn('Removing: ' + os.path.join(site_packages, MODULE_NAME), out)
            self.assertEqual(listing(root), others)
            self.assertEqual(listing(prefix), others)

    @unittest.skipIf(os.environ.get('CALCULOSVARIOS_DEFAULT_DESTINATION') != '1',
                     'the build was configured with a prefix or folder of its own')
    @unittest.skipIf(os.name == 'nt', 'DESTDIR staging of drive-letter paths')
    def test_default_is_the_interpreters_site_packages(self):
        # Staged below DESTDIR: the interpreter's own site-packages stays untouched.
        staging = self.make_folder()
        cmake_install(DESTDIR=staging)
        platlib = sysconfig.get_path('platlib')
        self.assertInstalled(staging, platlib.lstrip('/'))

