// The module's entry, on top of the two functions (functions/) and the frame
// they stand on (module/): the one exported symbol, which checks the
// interpreter, makes the module state and registers both functions' method
// records.  Only this unit knows both functions.

#include "functions/check.h"
#include "functions/check/sourceLines.h"
#include "functions/lookup.h"
#include "functions/lookup/lookupState.h"
#include "functions/lookup/sourceLines.h"
#include "module/moduleState.h"
#include "module/sourceLines.h"
#include "module/traceback.h"

namespace calculosVarios {
namespace {

const char moduleName[] = "calculosVarios";
const char qualifiedModuleName[] = "pyx.Brenoxa.librerias.enlaceDatos_v4710.calculosVarios";
const char initEntryName[] = "init pyx.Brenoxa.librerias.enlaceDatos_v4710.calculosVarios";
TracebackEntries initEntries{initEntryName};
const char moduleDoc[] = "\nCreated on 12 de jun. de 2017\n\n"
                         "Calculos varios sobre los datos economicos de las medidas de mejora\n";

const char builtForVersionFormat[] = "%d.%d";
const char runningVersionFormat[] = "%s";
const char versionWarningFormat[] =
    "compiletime version %s of module '%.100s' does not match runtime version %s";

// Py_InitModule4 wants a method table; the functions are registered one by
// one afterwards, with the qualified module name as their module.
PyMethodDef noMethods[] = {{nullptr, nullptr, 0, nullptr}};

// The names that only initialisation uses, held like the module state.
struct ModuleNames {
    PyObject* comprobacionArgumentosBoolean;
    PyObject* getDatosEconomicosMedidas;
    PyObject* qualifiedModule;
    PyObject* test;
} moduleNames;

// The module's constant texts, made in this order: unicode texts that the
// lookup compares with and binds as defaults, and names as interned str (the
// lookup's parameters, which find keyword entries by identity, and the names
// that initialisation registers and stores).
enum class TextKind { unicode, internedStr };

struct ConstantText {
    PyObject** target;
    const char* text;
    Py_ssize_t size; // bytes, the closing NUL counted
    TextKind kind;
};

#define CONSTANT_TEXT(target, text, kind)                                                          \
    {                                                                                              \
        &target, text, sizeof(text), TextKind::kind                                                \
    }
const ConstantText constantTexts[] = {
    CONSTANT_TEXT(lookup::lookupState.textInstalaciones, "Instalaciones", unicode),
    CONSTANT_TEXT(lookup::lookupState.textNuevaDefinicion,
                  "Nueva definici\xc3\xb3n de las instalaciones", unicode),
    CONSTANT_TEXT(lookup::lookupState.textEmpty, "", unicode),
    CONSTANT_TEXT(moduleNames.comprobacionArgumentosBoolean, "comprobacionArgumentosBoolean",
                  internedStr),
    CONSTANT_TEXT(lookup::lookupState.nameDatosEconomicosMMCex, "datosEconomicosMMCex",
                  internedStr),
    CONSTANT_TEXT(moduleNames.getDatosEconomicosMedidas, "getDatosEconomicosMedidas", internedStr),
    CONSTANT_TEXT(lookup::lookupState.nameNombreConjunto, "nombreConjunto", internedStr),
    CONSTANT_TEXT(lookup::lookupState.nameNombreMedida, "nombreMedida", internedStr),
    CONSTANT_TEXT(moduleNames.qualifiedModule,
                  "pyx.Brenoxa.librerias.enlaceDatos_v4710.calculosVarios", internedStr),
    CONSTANT_TEXT(moduleNames.test, "__test__", internedStr),
};
#undef CONSTANT_TEXT

struct ExposedFunction {
    PyMethodDef* record;
    PyObject** name;
    int definitionLine;
};

const ExposedFunction exposedFunctions[] = {
    {&getDatosEconomicosMedidasRecord, &moduleNames.getDatosEconomicosMedidas,
     lookup::lookupDefinitionLine.number},
    {&comprobacionArgumentosBooleanRecord, &moduleNames.comprobacionArgumentosBoolean,
     checkDefinitionLine.number},
};

// Points a module-state reference at a new object.  A repeated initialisation
// releases what the earlier one left there.
void keep(PyObject*& slot, PyObject* object)
{
    PyObject* old = slot;
    slot = object;
    Py_XDECREF(old);
}

// The module is built for 2.7; the running interpreter matches when the first
// and third characters of its version text are 2 and 7.  A mismatch only
// warns, unless the warning filters turn it into an error.
bool checkInterpreterVersion()
{
    char builtFor[4];
    char running[4];
    PyOS_snprintf(builtFor, sizeof builtFor, builtForVersionFormat, PY_MAJOR_VERSION,
                  PY_MINOR_VERSION);
    PyOS_snprintf(running, sizeof running, runningVersionFormat, Py_GetVersion());
    if (builtFor[0] == running[0] && builtFor[2] == running[2]) {
        return true;
    }
    char message[200];
    PyOS_snprintf(message, sizeof message, versionWarningFormat, builtFor, qualifiedModuleName,
                  running);
    return PyErr_WarnEx(nullptr, message, 1) >= 0;
}

bool makeConstantTexts()
{
    for (const ConstantText& row : constantTexts) {
        PyObject* object = row.kind == TextKind::unicode
            ? PyUnicode_DecodeUTF8(row.text, row.size - 1, "strict")
            : PyString_InternFromString(row.text);
        if (object == nullptr) {
            return false;
        }
        keep(*row.target, object);
        // Computed once here, so that no call hashes a constant.
        if (PyObject_Hash(object) == -1) {
            return false;
        }
    }
    return true;
}

// Stores `object` (a new reference, or nullptr when making it failed) in the
// module dictionary under `name`; the dictionary holds it from then on.
bool storeInModule(PyObject* name, Ref object)
{
    return object && PyDict_SetItem(moduleState.moduleDict, name, object.get()) == 0;
}

// How far a failed initialisation got, for its error exit.
struct InitProgress {
    int failedLine = moduleLine.number;
    bool moduleCreated = false;
    bool dictObtained = false;
};

bool initialise(InitProgress& progress)
{
    int& failedLine = progress.failedLine;
    if (!checkInterpreterVersion()) {
        return false;
    }
    PyObject* emptyTuple = PyTuple_New(0);
    if (emptyTuple == nullptr) {
        return false;
    }
    keep(moduleState.emptyTuple, emptyTuple);
    PyObject* emptyStr = PyString_FromStringAndSize("", 0);
    if (emptyStr == nullptr) {
        return false;
    }
    keep(moduleState.emptyStr, emptyStr);

    // Module creation lends its reference; the state takes one of its own.
    PyObject* module =
        Py_InitModule4(moduleName, noMethods, moduleDoc, nullptr, PYTHON_API_VERSION);
    if (module == nullptr) {
        return false;
    }
    Py_INCREF(module);
    keep(moduleState.module, module);
    progress.moduleCreated = true;
    PyObject* moduleDict = PyModule_GetDict(module);
    if (moduleDict == nullptr) {
        return false;
    }
    Py_INCREF(moduleDict);
    keep(moduleState.moduleDict, moduleDict);
    progress.dictObtained = true;
    // Borrowed: the interpreter keeps its builtins module for good.
    PyObject* builtins = PyImport_AddModule("__builtin__");
    if (builtins == nullptr) {
        return false;
    }
    // Frames of the traceback entries find their builtins through it.
    if (PyObject_SetAttrString(module, "__builtins__", builtins) < 0) {
        return false;
    }
    if (!makeConstantTexts()) {
        return false;
    }

    failedLine = lookup::noMatchLine.number;
    PyObject* noMatch = PyTuple_Pack(3, Py_None, Py_None, Py_None);
    if (noMatch == nullptr) {
        return false;
    }
    keep(lookup::lookupState.noMatchTriple, noMatch);

    failedLine = lookup::lookupDefinitionLine.number;
    PyObject* defaultList = PyList_New(0);
    if (defaultList == nullptr) {
        return false;
    }
    keep(lookup::lookupState.defaultMeasureList, defaultList);

    for (const ExposedFunction& function : exposedFunctions) {
        failedLine = function.definitionLine;
        Ref object =
            Ref::steal(PyCFunction_NewEx(function.record, nullptr, moduleNames.qualifiedModule));
        if (!storeInModule(*function.name, std::move(object))) {
            return false;
        }
    }

    failedLine = moduleLine.number;
    return storeInModule(moduleNames.test, Ref::steal(PyDict_New()));
}

} // namespace

} // namespace calculosVarios

#if defined(_WIN32)
#define CALCULOSVARIOS_EXPORT
#else
#define CALCULOSVARIOS_EXPORT __attribute__((visibility("default")))
#endif

// The one exported symbol: the interpreter's loader calls it on import.
PyMODINIT_FUNC CALCULOSVARIOS_EXPORT initcalculosVarios(void)
{
    using namespace calculosVarios;
    InitProgress progress;
    if (initialise(progress)) {
        return;
    }
    if (!progress.moduleCreated) {
        if (!PyErr_Occurred()) {
            PyErr_SetString(PyExc_ImportError, initEntryName);
        }
        return;
    }
    // Frames need the module dictionary as their globals.
    if (progress.dictObtained) {
        initEntries.add(progress.failedLine);
    }
    PyObject* module = moduleState.module;
    moduleState.module = nullptr;
    Py_DECREF(module);
}
