// The module's entry, on top of the two functions (functions/) and the frame
// they stand on (module/): the one exported symbol, which checks the
// interpreter, makes the module state, has the lookup make its own and
// registers both functions' method records.  Only this unit knows both
// functions, and only by their headers.

#include "functions/check.h"
#include "functions/lookup.h"
#include "module/generation.h"
#include "module/moduleState.h"
#include "module/sourceLines.h"
#include "module/traceback.h"

#include <cstring>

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

// Module creation wants a method table; the functions are registered one by
// one afterwards, with the qualified module name as their module.
PyMethodDef noMethods[] = {{nullptr, nullptr, 0, nullptr}};

// The names that only initialisation uses, kept like the module state.
struct ModuleNames {
    KeptRef comprobacionArgumentosBoolean;
    KeptRef getDatosEconomicosMedidas;
    KeptRef qualifiedModule;
    KeptRef test;
} moduleNames;

// The names that initialisation registers and stores, and the frame's; the
// lookup makes its own (lookup::makeState).
const ConstantText constantTexts[] = {
    {moduleNames.comprobacionArgumentosBoolean, "comprobacionArgumentosBoolean",
     TextKind::internedStr},
    {moduleNames.getDatosEconomicosMedidas, "getDatosEconomicosMedidas", TextKind::internedStr},
    {moduleNames.qualifiedModule, qualifiedModuleName, TextKind::internedStr},
    {moduleNames.test, "__test__", TextKind::internedStr},
    {moduleState.valuesName, "values", TextKind::internedStr},
};

struct ExposedFunction {
    PyMethodDef* record;
    KeptRef* name;
    const SourceLine* definitionLine;
};

const ExposedFunction exposedFunctions[] = {
    {&getDatosEconomicosMedidasRecord, &moduleNames.getDatosEconomicosMedidas,
     &getDatosEconomicosMedidasDefinitionLine},
    {&comprobacionArgumentosBooleanRecord, &moduleNames.comprobacionArgumentosBoolean,
     &comprobacionArgumentosBooleanDefinitionLine},
};

// The length of the "major.minor" that begins a version text: the major's
// digits, the one character after them and the minor's digits.
std::size_t majorMinorLength(const char* version)
{
    std::size_t length = 0;
    while (version[length] >= '0' && version[length] <= '9') {
        ++length;
    }
    if (version[length] == '\0') {
        return length;
    }
    ++length;
    while (version[length] >= '0' && version[length] <= '9') {
        ++length;
    }
    return length;
}

// The length of a version text's major number, its leading digits.
std::size_t majorLength(const char* version)
{
    std::size_t length = 0;
    while (version[length] >= '0' && version[length] <= '9') {
        ++length;
    }
    return length;
}

// The running interpreter matches the one the module is built for when the
// major and minor numbers at the start of its version text are the same,
// whatever character stands between them.  A mismatch warns on 2.x and fails
// the import on 3.x (answerVersionMismatch).
bool checkInterpreterVersion()
{
    char builtFor[16];
    char running[16];
    PyOS_snprintf(builtFor, sizeof builtFor, builtForVersionFormat, PY_MAJOR_VERSION,
                  PY_MINOR_VERSION);
    const char* version = Py_GetVersion();
    std::size_t shown = majorMinorLength(version);
    if (shown >= sizeof running) {
        shown = sizeof running - 1;
    }
    PyOS_snprintf(running, shown + 1, runningVersionFormat, version);
    std::size_t builtMajor = majorLength(builtFor);
    std::size_t runningMajor = majorLength(running);
    if (builtMajor == runningMajor && std::strncmp(builtFor, running, builtMajor) == 0
        && running[runningMajor] != '\0'
        && std::strcmp(builtFor + builtMajor + 1, running + runningMajor + 1) == 0) {
        return true;
    }
    char message[200];
    PyOS_snprintf(message, sizeof message, versionWarningFormat, builtFor, qualifiedModuleName,
                  running);
    return answerVersionMismatch(message);
}

// Stores `object` (a new reference, or nullptr when making it failed) in the
// module dictionary under `name`; the dictionary holds it from then on.
bool storeInModule(PyObject* name, Ref object)
{
    return object && PyDict_SetItem(moduleState.moduleDict.get(), name, object.get()) == 0;
}

// How far a failed initialisation got, for its error exit.
struct InitProgress {
    int failedLine = moduleLine.number;
    Ref module;
    bool moduleCreated = false;
    bool dictObtained = false;
};

bool initialise(InitProgress& progress)
{
    int& failedLine = progress.failedLine;
    if (!checkInterpreterVersion()) {
        return false;
    }

    // The state holds a reference of its own; the entry gives the one made
    // here to the import machinery (3.x) or drops it (2.x).
    progress.module = createModule(moduleName, moduleDoc, noMethods);
    PyObject* module = progress.module.get();
    if (module == nullptr) {
        return false;
    }
    moduleState.module.keep(Ref::borrow(module));
    progress.moduleCreated = true;
    // Borrowed: the module holds it.
    PyObject* moduleDict = PyModule_GetDict(module);
    if (moduleDict == nullptr) {
        return false;
    }
    moduleState.moduleDict.keep(Ref::borrow(moduleDict));
    progress.dictObtained = true;
    // Borrowed: the interpreter keeps its builtins module for good.
    PyObject* builtins = PyImport_AddModule(builtinsModuleName);
    if (builtins == nullptr) {
        return false;
    }
    // Frames of the traceback entries find their builtins through it.
    if (PyObject_SetAttrString(module, "__builtins__", builtins) < 0) {
        return false;
    }
    if (!makeConstantTexts(constantTexts) || !lookup::makeState(failedLine)) {
        return false;
    }

    for (const ExposedFunction& function : exposedFunctions) {
        failedLine = function.definitionLine->number;
        Ref object = Ref::steal(
            PyCFunction_NewEx(function.record, nullptr, moduleNames.qualifiedModule.get()));
        if (!storeInModule(function.name->get(), std::move(object))) {
            return false;
        }
    }

    failedLine = moduleLine.number;
    return storeInModule(moduleNames.test.get(), Ref::steal(PyDict_New()));
}

} // namespace

} // namespace calculosVarios

// The one exported symbol: the interpreter's loader calls it on import.
// Everything else is hidden; PyMODINIT_FUNC exports it on Windows.
#if !defined(_WIN32)
#pragma GCC visibility push(default)
#endif
PyMODINIT_FUNC CALCULOSVARIOS_MODULE_ENTRY(calculosVarios)(void);
#if !defined(_WIN32)
#pragma GCC visibility pop
#endif

PyMODINIT_FUNC CALCULOSVARIOS_MODULE_ENTRY(calculosVarios)(void)
{
    using namespace calculosVarios;
    InitProgress progress;
    if (initialise(progress)) {
        return moduleEntryResult(std::move(progress.module));
    }
    if (!progress.moduleCreated) {
        if (!PyErr_Occurred()) {
            PyErr_SetString(PyExc_ImportError, initEntryName);
        }
        return moduleEntryResult(Ref());
    }
    // Frames need the module dictionary as their globals.
    if (progress.dictObtained) {
        initEntries.add(progress.failedLine);
    }
    // The one place the module state lets its module go.
    moduleState.module.reset();
    return moduleEntryResult(Ref());
}
