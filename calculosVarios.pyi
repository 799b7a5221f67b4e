# Type stub of the native module calculosVarios (Python 2.7 and 3.8 to 3.13),
# installed beside the module.  Stub syntax of PEP 484, which checkers read
# for Python 2 too; the one version test below is one that they understand.
#
# The module is one module of the package
# pyx.Brenoxa.librerias.enlaceDatos_v4710: its functions report
# 'pyx.Brenoxa.librerias.enlaceDatos_v4710.calculosVarios' as their module,
# however it is imported.

import sys
from typing import Any, Dict, Iterable, Optional, Tuple

# The texts the module compares names and row kinds with: unicode on 2.7,
# str on Python 3.
if sys.version_info >= (3,):
    _Text = str
else:
    _Text = unicode

__test__: Dict[Any, Any]

# The first row of the price list whose measure name and set name match gives
# (vidaUtil, inversion, costeMantenimiento), each a float, or None where the
# row's value does not convert; no matching row gives (None, None, None).
# Names are compared with ==, so any object is taken; pass them as texts.
def getDatosEconomicosMedidas(datosEconomicosMMCex: Iterable[Any] = ...,
                              nombreMedida: _Text = ...,
                              nombreConjunto: _Text = ...) -> Tuple[Optional[float], Optional[float], Optional[float]]: ...

# Keyword arguments only: None when no value equals False or True, False when
# some value equals False, True otherwise.
def comprobacionArgumentosBoolean(**kwargs: Any) -> Optional[bool]: ...
