# Type stub of the native module calculosVarios (Python 2.7), installed beside
# the module.  Stub syntax of PEP 484, which checkers read for Python 2 too.
#
# The module is one module of the package
# pyx.Brenoxa.librerias.enlaceDatos_v4710: its functions report
# 'pyx.Brenoxa.librerias.enlaceDatos_v4710.calculosVarios' as their module,
# however it is imported.

from typing import Any, Dict, Iterable, Optional, Tuple

__test__: Dict[Any, Any]

# The first row of the price list whose measure name and set name match gives
# (vidaUtil, inversion, costeMantenimiento), each a float, or None where the
# row's value does not convert; no matching row gives (None, None, None).
def getDatosEconomicosMedidas(datosEconomicosMMCex: Iterable[Any] = ...,
                              nombreMedida: Any = ...,
                              nombreConjunto: Any = ...) -> Tuple[Optional[float], Optional[float], Optional[float]]: ...

# Keyword arguments only: None when no value equals False or True, False when
# some value equals False, True otherwise.
def comprobacionArgumentosBoolean(**kwargs: Any) -> Optional[bool]: ...
