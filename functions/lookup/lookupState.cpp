/*
 * Makes the objects that the lookup calls share: the constant texts from one table, then the
 * triple for a miss and the default list.
 */
#include "functions/lookup/lookupState.h"

#include "functions/lookup.h"
#include "functions/lookup/sourceLines.h"
#include "module/moduleState.h"

namespace calculosVarios {
namespace lookup {

LookupState lookupState;

namespace {

// The bytes \xc3\xb3 are ó in UTF-8, and the n after them is no hex digit, so the escape ends
// there.
const ConstantText constantTexts[] = {
    {lookupState.textInstalaciones, instalacionesText, TextKind::unicode},
    {lookupState.textNuevaDefinicion, "Nueva definici\xc3\xb3n de las instalaciones",
     TextKind::unicode},
    {lookupState.textEmpty, "", TextKind::unicode},
    {lookupState.nameDatosEconomicosMMCex, "datosEconomicosMMCex", TextKind::internedStr},
    {lookupState.nameNombreConjunto, "nombreConjunto", TextKind::internedStr},
    {lookupState.nameNombreMedida, "nombreMedida", TextKind::internedStr},
};

} // namespace

// failedLine is set ahead of each step, so it means something only when the result is false.
bool makeState(int& failedLine)
{
    failedLine = moduleLine.number;
    if (!makeConstantTexts(constantTexts)) {
        return false;
    }

    failedLine = noMatchLine.number;
    Ref noMatch = Ref::steal(PyTuple_Pack(3, Py_None, Py_None, Py_None));
    if (!noMatch) {
        return false;
    }
    lookupState.noMatchTriple.keep(std::move(noMatch));

    failedLine = lookupDefinitionLine.number;
    Ref defaultList = Ref::steal(PyList_New(0));
    if (!defaultList) {
        return false;
    }
    // One list serves every call that omits the argument, so the entry checks its length before
    // answering without a walk.
    lookupState.defaultMeasureList.keep(std::move(defaultList));
    return true;
}

} // namespace lookup
} // namespace calculosVarios
