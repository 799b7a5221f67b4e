// The source lines that the module's traceback entries report, each with the
// statement that stands at that line of functions/calculosVarios.listing.py,
// the module written as plain Python.  tests/test_listing.py holds the two
// together; the tests read their line numbers from here.
#pragma once

namespace calculosVarios {

struct SourceLine {
    int number;
    const char* statement;  // as the listing has it, less its indentation
};

// No line at all, for an outcome that carries a line only when it failed; it
// is not a reported line, and the table's readers (tests/support.py) pass it by.
constexpr SourceLine noLine = {0, ""};

// The module as a whole: initialisation up to the interned names, and __test__.
constexpr SourceLine moduleLine{
    1, "\"\"\"calculosVarios, as plain Python: the lines its traceback entries name."};

// getDatosEconomicosMedidas: its registration and its argument binding.
constexpr SourceLine lookupDefinitionLine{
    10,
    "def getDatosEconomicosMedidas(datosEconomicosMMCex=[], nombreMedida=u'', nombreConjunto=u''):"};
constexpr SourceLine walkLine{21, "for mm in datosEconomicosMMCex:"};
constexpr SourceLine vidaUtilLine{22, "vidaUtil = mm[3]"};
constexpr SourceLine inversionLine{23, "inversion = mm[4]"};
constexpr SourceLine costeMantenimientoLine{24, "costeMantenimiento = mm[5]"};
constexpr SourceLine firstRuleLine{
    25, "if (text_differs(mm[2], INSTALACIONES) and truth(nombreMedida == mm[0]) and "
        "truth(nombreConjunto == mm[1]) or"};
constexpr SourceLine secondRuleLine{
    26, "text_equals(mm[2], INSTALACIONES) and text_equals(nombreMedida, NUEVA_DEFINICION) and "
        "truth(nombreConjunto == mm[1])):"};
constexpr SourceLine vidaUtilConversionLine{28, "vidaUtil = float(vidaUtil)"};
constexpr SourceLine vidaUtilExceptLine{29, "except:"};
constexpr SourceLine inversionConversionLine{33, "inversion = float(inversion)"};
constexpr SourceLine inversionExceptLine{34, "except:"};
constexpr SourceLine costeMantenimientoConversionLine{
    38, "costeMantenimiento = float(costeMantenimiento)"};
constexpr SourceLine costeMantenimientoExceptLine{39, "except:"};
constexpr SourceLine resultLine{42, "return (vidaUtil, inversion, costeMantenimiento)"};
// Where the function gives back the no-match triple: reported when
// initialisation cannot make it.
constexpr SourceLine noMatchLine{44, "return (None, None, None)"};

// comprobacionArgumentosBoolean: its registration, then its body.
constexpr SourceLine checkDefinitionLine{48, "def comprobacionArgumentosBoolean(**kwargs):"};
constexpr SourceLine membershipLine{
    54, "if False in kwargs.values() or True in kwargs.values():"};
constexpr SourceLine loopLine{57, "for key in kwargs:"};
constexpr SourceLine compareLine{58, "if kwargs[key] == False:"};

} // namespace calculosVarios
