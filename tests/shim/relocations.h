/* importTable.h's counterpart on Linux: a shim stands in front of a
 * function by rewriting the module's own slot for it, the GOT entry that its
 * calls go through (a JUMP_SLOT or GLOB_DAT relocation of that name, found
 * through the module's dynamic section).  LD_PRELOAD cannot do this for an
 * interpreter whose C API is linked into its executable: the executable
 * comes first in every lookup, before anything preloaded.  The module is
 * loaded (not initialised: dlopen runs no PyInit_calculosVarios) with every
 * slot bound, and patched before the interpreter imports it; the
 * interpreter's own dlopen of the same file then gets the same module,
 * already patched.
 */
#ifndef CALCULOSVARIOS_RELOCATIONS_H
#define CALCULOSVARIOS_RELOCATIONS_H

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#if defined(__x86_64__)
#define SLOT_OF_A_CALL R_X86_64_JUMP_SLOT
#define SLOT_OF_AN_ADDRESS R_X86_64_GLOB_DAT
#elif defined(__i386__)
#define SLOT_OF_A_CALL R_386_JMP_SLOT
#define SLOT_OF_AN_ADDRESS R_386_GLOB_DAT
#elif defined(__aarch64__)
#define SLOT_OF_A_CALL R_AARCH64_JUMP_SLOT
#define SLOT_OF_AN_ADDRESS R_AARCH64_GLOB_DAT
#else
/* patchImports fails, and the tests that need it skip, saying why. */
#define RELOCATIONS_UNKNOWN "the shim does not know the GOT relocations of this processor"
#endif

#if __ELF_NATIVE_CLASS == 64
#define RELOCATION_SYMBOL ELF64_R_SYM
#define RELOCATION_TYPE ELF64_R_TYPE
#else
#define RELOCATION_SYMBOL ELF32_R_SYM
#define RELOCATION_TYPE ELF32_R_TYPE
#endif

/* One function to stand in front of: `name` as the module imports it, and
 * where the address that the slot held goes (the function to forward to). */
typedef struct {
    const char* name;
    void* replacement;
    void** original;
} ImportHook;

/* The module's read-only-after-relocation pages, as the loader protected
 * them: [start, end). */
typedef struct {
    ElfW(Addr) base;
    uintptr_t start;
    uintptr_t end;
} RelroPages;

static int findRelro(struct dl_phdr_info* info, size_t size, void* data)
{
    RelroPages* relro = (RelroPages*)data;
    uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
    ElfW(Half) i;
    (void)size;
    if (info->dlpi_addr != relro->base) {
        return 0;
    }
    for (i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)* header = &info->dlpi_phdr[i];
        if (header->p_type == PT_GNU_RELRO) {
            uintptr_t start = info->dlpi_addr + header->p_vaddr;
            relro->start = start & ~(page - 1);
            relro->end = (start + header->p_memsz) & ~(page - 1);
        }
    }
    return 1;
}

static int writeSlot(void** slot, void* value, const RelroPages* relro)
{
    uintptr_t pageSize = (uintptr_t)sysconf(_SC_PAGESIZE);
    uintptr_t page = (uintptr_t)slot & ~(pageSize - 1);
    int readOnly = page >= relro->start && page < relro->end;
    if (readOnly && mprotect((void*)page, pageSize, PROT_READ | PROT_WRITE) != 0) {
        return -1;
    }
    *slot = value;
    if (readOnly && mprotect((void*)page, pageSize, PROT_READ) != 0) {
        return -1;
    }
    return 0;
}

/* A pointer of the dynamic section: the loader has relocated most of them
 * in place; one it has not is still relative to the load address. */
static const char* dynamicAddress(ElfW(Addr) base, ElfW(Addr) pointer)
{
    return (const char*)(pointer < base ? base + pointer : pointer);
}

/* Points the slots of `module`'s imports that `hooks` name at the
 * replacements, in one table of relocations (Rel or Rela: both begin with
 * r_offset and r_info), and marks the hooks found in `found`.  0, or -1. */
static int patchTable(ElfW(Addr) base, const char* table, size_t size, size_t entrySize,
                      const ElfW(Sym) * symbols, const char* strings, const ImportHook* hooks,
                      size_t count, const RelroPages* relro, unsigned long* found)
{
    size_t at;
    if (table == NULL || entrySize == 0) {
        return 0;
    }
    for (at = 0; at + entrySize <= size; at += entrySize) {
        const ElfW(Rel)* relocation = (const ElfW(Rel)*)(table + at);
        unsigned long type = RELOCATION_TYPE(relocation->r_info);
        const char* name;
        void** slot;
        size_t i;
#ifdef RELOCATIONS_UNKNOWN
        (void)type;
        return -1;
#else
        if (type != SLOT_OF_A_CALL && type != SLOT_OF_AN_ADDRESS) {
            continue;
        }
#endif
        name = strings + symbols[RELOCATION_SYMBOL(relocation->r_info)].st_name;
        slot = (void**)(base + relocation->r_offset);
        for (i = 0; i < count; ++i) {
            if (strcmp(name, hooks[i].name) != 0) {
                continue;
            }
            if (*slot != hooks[i].replacement) { /* else patched before */
                *hooks[i].original = *slot;
                if (writeSlot(slot, hooks[i].replacement, relro) < 0) {
                    return -1;
                }
            }
            *found |= 1ul << i;
            break;
        }
    }
    return 0;
}

/* Points the slots of `module`'s imports that `hooks` (at most as many as
 * a long has bits) name at the replacements.  The number of hooks whose
 * slots were found (a function both called and taken as an address has two
 * slots), or -1. */
static int patchImports(void* module, const ImportHook* hooks, size_t count)
{
    struct link_map* map;
    const ElfW(Dyn) * entry;
    const ElfW(Sym)* symbols = NULL;
    const char* strings = NULL;
    const char* calls = NULL;
    size_t callsSize = 0;
    ElfW(Sxword) callsKind = DT_NULL;
    size_t callsEntry;
    const char* others = NULL;
    size_t othersSize = 0;
    size_t othersEntry = 0;
    RelroPages relro = {0, 0, 0};
    unsigned long found = 0;
    int hooked = 0;
    size_t i;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0) {
        return -1;
    }
    for (entry = map->l_ld; entry->d_tag != DT_NULL; ++entry) {
        ElfW(Addr) pointer = entry->d_un.d_ptr;
        switch (entry->d_tag) {
        case DT_SYMTAB:
            symbols = (const ElfW(Sym)*)dynamicAddress(map->l_addr, pointer);
            break;
        case DT_STRTAB:
            strings = dynamicAddress(map->l_addr, pointer);
            break;
        case DT_JMPREL:
            calls = dynamicAddress(map->l_addr, pointer);
            break;
        case DT_PLTRELSZ:
            callsSize = entry->d_un.d_val;
            break;
        case DT_PLTREL:
            callsKind = (ElfW(Sxword))entry->d_un.d_val;
            break;
        case DT_RELA:
        case DT_REL:
            others = dynamicAddress(map->l_addr, pointer);
            break;
        case DT_RELASZ:
        case DT_RELSZ:
            othersSize = entry->d_un.d_val;
            break;
        case DT_RELAENT:
        case DT_RELENT:
            othersEntry = entry->d_un.d_val;
            break;
        default:
            break;
        }
    }
    if (symbols == NULL || strings == NULL) {
        return -1;
    }
    relro.base = map->l_addr;
    dl_iterate_phdr(findRelro, &relro);
    callsEntry = callsKind == DT_RELA ? sizeof(ElfW(Rela)) : sizeof(ElfW(Rel));
    if (patchTable(map->l_addr, calls, callsSize, callsEntry, symbols, strings, hooks, count,
                   &relro, &found)
        < 0) {
        return -1;
    }
    if (patchTable(map->l_addr, others, othersSize, othersEntry, symbols, strings, hooks, count,
                   &relro, &found)
        < 0) {
        return -1;
    }
    for (i = 0; i < count; ++i) {
        hooked += (int)((found >> i) & 1u);
    }
    return hooked;
}

/* The module at `path`, loaded as the interpreter's import loads it, every
 * slot bound now: a slot's original is then the function itself, not the
 * stub that would bind it at its first call. */
static void* loadModule(const char* path)
{
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

#endif
