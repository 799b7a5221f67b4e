"""calculosVarios, as plain Python: the lines its traceback entries name.

Each statement below stands at the source line that the module reports when
it fails there (file Brenoxa\\librerias\\enlaceDatos_v4710\\calculosVarios.py);
line 1 stands for the module as a whole.  The tests run this text as their
model of the module, with the few helpers it names: truth, text_differs and
text_equals (the module's text test: byte strings decode strictly), and float
(the interpreter's float conversion, PyNumber_Float).  Not importable on purpose.
"""
def getDatosEconomicosMedidas(datosEconomicosMMCex=[], nombreMedida=u'', nombreConjunto=u''):
    '''
    getDatosEconomicosMedidas
    
    Le llega el listado de precios de mm de la tabla de cex y 
    el nombre de la medida y el conjunto que estamos buscando
    Devuelve vida util, inversion y coste mantenimiento
    '''
    # Binding errors are reported at line 10, with the messages of the module's
    # own binding.  Items are read by mm[k]; the first rule is line 25, the
    # second line 26, each stopping at its first false test.
    for mm in datosEconomicosMMCex:
        vidaUtil = mm[3]
        inversion = mm[4]
        costeMantenimiento = mm[5]
        if (text_differs(mm[2], INSTALACIONES) and truth(nombreMedida == mm[0]) and truth(nombreConjunto == mm[1]) or
                text_equals(mm[2], INSTALACIONES) and text_equals(nombreMedida, NUEVA_DEFINICION) and truth(nombreConjunto == mm[1])):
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
    '''
    Method: comprobacionArgumentosBoolean
    Si en kwargs llega alguno que es False, devuelve False, sino devuelve True
    '''

    if False in kwargs.values() or True in kwargs.values():
        # Between False and True the loop decides by itself; a value's
        # equality may change the dictionary under it.
        for key in kwargs:
            if kwargs[key] == False:
                return False
        return True
    return None
