/* What the Windows shims share: Windows has no LD_PRELOAD, so a shim stands
 * in front of a function by rewriting the slot of that function in the
 * import table of the module that calls it.  The module is loaded (not
 * initialised: LoadLibrary runs no initcalculosVarios) and patched before
 * the interpreter imports it; the interpreter's own LoadLibraryEx of the
 * same file then gets the same module, already patched.
 */
#ifndef CALCULOSVARIOS_IMPORT_TABLE_H
#define CALCULOSVARIOS_IMPORT_TABLE_H

#include <windows.h>

#include <string.h>

#ifdef _MSC_VER
#include <intrin.h>
#pragma intrinsic(_ReturnAddress)
#define RETURN_ADDRESS() _ReturnAddress()
#else
#define RETURN_ADDRESS() __builtin_return_address(0)
#endif

/* One function to stand in front of: `name` as imported from the DLL, and
 * where the address that the slot held goes (the function to forward to). */
typedef struct {
    const char* name;
    void* replacement;
    void** original;
} ImportHook;

static IMAGE_NT_HEADERS* ntHeaders(HMODULE module)
{
    BYTE* base = (BYTE*)module;
    return (IMAGE_NT_HEADERS*)(base + ((IMAGE_DOS_HEADER*)base)->e_lfanew);
}

static int writeProtected(void* at, const void* bytes, size_t size)
{
    DWORD was;
    if (!VirtualProtect(at, size, PAGE_EXECUTE_READWRITE, &was)) {
        return -1;
    }
    memcpy(at, bytes, size);
    VirtualProtect(at, size, was, &was);
    FlushInstructionCache(GetCurrentProcess(), at, size);
    return 0;
}

/* Points the slots of `module`'s imports from `dll` that `hooks` name at
 * the replacements.  The number of slots rewritten, or -1. */
static int patchImports(HMODULE module, const char* dll, const ImportHook* hooks, size_t count)
{
    BYTE* base = (BYTE*)module;
    IMAGE_DATA_DIRECTORY directory =
        ntHeaders(module)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    IMAGE_IMPORT_DESCRIPTOR* descriptor;
    int rewritten = 0;
    if (directory.VirtualAddress == 0) {
        return 0;
    }
    for (descriptor = (IMAGE_IMPORT_DESCRIPTOR*)(base + directory.VirtualAddress);
         descriptor->Name != 0; ++descriptor) {
        IMAGE_THUNK_DATA* names;
        IMAGE_THUNK_DATA* slots;
        if (_stricmp((const char*)(base + descriptor->Name), dll) != 0) {
            continue;
        }
        /* The names stay in the original thunks; the slots now hold addresses. */
        names =
            (IMAGE_THUNK_DATA*)(base
                                + (descriptor->OriginalFirstThunk ? descriptor->OriginalFirstThunk
                                                                  : descriptor->FirstThunk));
        slots = (IMAGE_THUNK_DATA*)(base + descriptor->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            const char* name;
            size_t i;
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            name = (const char*)((IMAGE_IMPORT_BY_NAME*)(base + names->u1.AddressOfData))->Name;
            for (i = 0; i < count; ++i) {
                ULONG_PTR replacement = (ULONG_PTR)hooks[i].replacement;
                if (strcmp(name, hooks[i].name) != 0) {
                    continue;
                }
                if (slots->u1.Function == replacement) {
                    break; /* patched before */
                }
                *hooks[i].original = (void*)slots->u1.Function;
                if (writeProtected(&slots->u1.Function, &replacement, sizeof replacement) < 0) {
                    return -1;
                }
                ++rewritten;
                break;
            }
        }
    }
    return rewritten;
}

/* The module at `path`, loaded as the interpreter's import loads it. */
static HMODULE loadModule(const wchar_t* path)
{
    return LoadLibraryExW(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
}

#endif
