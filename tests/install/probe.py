"""What callers see of the module, printed as JSON.  Its text is the -c code
of a fresh interpreter that sees only the folders it is given:

    python -E -S -c "$(cat probe.py)" TARGET FOLDER...

TARGET is the dotted name to import, optionally followed by ':attribute'
when the module is reached as an attribute of the module imported (a module
of a package that imports it by its bare name)."""

import json
import sys
import traceback

SOURCE_PATH = 'Brenoxa\\librerias\\enlaceDatos_v4710\\calculosVarios.py'

target = sys.argv[1]
sys.path[0:0] = sys.argv[2:]
import_name, _, attribute = target.partition(':')
__import__(import_name)
module = sys.modules[import_name]
if attribute:
    module = getattr(module, attribute)


def entries(tb):
    return [[line, name] for (path, line, name, _) in traceback.extract_tb(tb)
            if path == SOURCE_PATH]


def outcome(func, *args, **kwargs):
    try:
        return ['returned', func(*args, **kwargs)]
    except Exception:
        _, value, tb = sys.exc_info()
        return ['raised', type(value).__name__, str(value), entries(tb)]


class FailingEquality(object):
    def __eq__(self, other):
        raise ValueError('no equality here')


lookup = module.getDatosEconomicosMedidas
check = module.comprobacionArgumentosBoolean
rows = [[u'Ventanas', u'C1', u'Envolvente', '25', 100, 2.5],
        [u'Caldera', u'C1', u'Instalaciones', 15, '300', 'n/d']]
calls = [
    outcome(lookup, rows, u'Ventanas', u'C1'),
    outcome(lookup, rows, u'Nueva definici\xf3n de las instalaciones', u'C1'),
    outcome(lookup, rows, u'Ventanas', u'C2'),
    outcome(lookup, rows, u'Ventanas', u'C1', u'sobra'),
    outcome(lookup, [[u'Ventanas', u'C1', u'Envolvente']], u'Ventanas', u'C1'),
    outcome(check),
    outcome(check, a=None, b=0),
    outcome(check, a=1.0),
    outcome(check, True),
    outcome(check, a=FailingEquality()),
]

parent_name, _, own_name = module.__name__.rpartition('.')
json.dump({
    'name': module.__name__,
    'file': module.__file__,
    'attribute_of_package': bool(parent_name)
                            and getattr(sys.modules[parent_name], own_name, None) is module,
    'modules': sorted(name for name in sys.modules if name.endswith('calculosVarios')),
    'sys_path': sys.path,
    'functions': [[f.__name__, f.__module__, f.__self__ is None] for f in (lookup, check)],
    'no_match_shared': lookup() is lookup([]),
    'calls': calls,
}, sys.stdout)
