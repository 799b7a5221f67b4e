// The lines that getDatosEconomicosMedidas reports: its registration, its
// argument binding and its body, each with its statement in
// functions/calculosVarios.listing.py; and how a row ends, with the line that
// a failed rule reports.
#pragma once

#include "module/sourceLines.h"

namespace calculosVarios {
namespace lookup {

constexpr SourceLine lookupDefinitionLine{
    10,
    "def getDatosEconomicosMedidas(datosEconomicosMMCex=[], nombreMedida=u'', nombreConjunto=u''):"};
constexpr SourceLine walkLine{21, "for mm in datosEconomicosMMCex:"};
constexpr SourceLine vidaUtilLine{22, "vidaUtil = mm[3]"};
constexpr SourceLine inversionLine{23, "inversion = mm[4]"};
constexpr SourceLine costeMantenimientoLine{24, "costeMantenimiento = mm[5]"};
constexpr SourceLine firstRuleLine{
    25,
    "if (text_differs(mm[2], INSTALACIONES) and truth(nombreMedida == mm[0]) and "
    "truth(nombreConjunto == mm[1]) or"};
constexpr SourceLine secondRuleLine{
    26,
    "text_equals(mm[2], INSTALACIONES) and text_equals(nombreMedida, NUEVA_DEFINICION) and "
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

// How a row ends, in the walk's rules (lookup.cpp) and in the row pass
// (rowPass.h) alike.  passedEnd and needsSteps are the pass's alone: it went
// past the last row, or it leaves the row to the walk's own steps.  The
// failures come last, so that one comparison tells them.
enum class RowEnd { missed, matched, needsSteps, passedEnd, firstRuleFailed, secondRuleFailed };

constexpr bool ruleFailed(RowEnd end)
{
    return end >= RowEnd::firstRuleFailed;
}

// The line that a row whose rule failed reports.
constexpr SourceLine lineOf(RowEnd failed)
{
    return failed == RowEnd::firstRuleFailed ? firstRuleLine : secondRuleLine;
}

} // namespace lookup
} // namespace calculosVarios
