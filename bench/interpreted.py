# -*- coding: utf-8 -*-
"""The two functions as a programmer would write them in plain Python (2.7,
and 3 alike): the plain baseline that the benchmark measures the module
against.

It is not the model of the module's behaviour: that is tests/model.py, which
runs functions/calculosVarios.listing.py with the module's binding, text
test and conversions, and which the differential test and the fuzzer use."""


def getDatosEconomicosMedidas(datosEconomicosMMCex=[], nombreMedida=u'', nombreConjunto=u''):
    for mm in datosEconomicosMMCex:
        vidaUtil = mm[3]
        inversion = mm[4]
        costeMantenimiento = mm[5]
        if ((mm[2] != u'Instalaciones' and nombreMedida == mm[0] and nombreConjunto == mm[1])
                or (mm[2] == u'Instalaciones'
                    and nombreMedida == u'Nueva definición de las instalaciones'
                    and nombreConjunto == mm[1])):
            try:
                vidaUtil = float(vidaUtil)
            except:
                vidaUtil = None
            try:
                inversion = float(inversion)
            except:
                inversion = None
            try:
                costeMantenimiento = float(costeMantenimiento)
            except:
                costeMantenimiento = None
            return (vidaUtil, inversion, costeMantenimiento)
    return (None, None, None)


def comprobacionArgumentosBoolean(**kwargs):
    if False in kwargs.values() or True in kwargs.values():
        for key in kwargs:
            if kwargs[key] == False:
                return False
        return True
    return None
