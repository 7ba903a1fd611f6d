/*
 * Finds the table entry through which a module calls an imported function and swaps the address in
 * it. The constructor does the lookups: first the function's address in the already loaded
 * library, then the module's entry. If either fails, AddressOfFunction stays null and InstallHook
 * returns false. UnInstallHook or the destructor writes OldFunction back, so while the hook is
 * installed both the module and the replacement must stay loaded.
 */
#include "Units/base/ApiHook.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Units/base/QVLibrary.h"
#include "platform/vcl/SysUtils.h"

namespace {

// The last part of a library path ("/usr/lib/libc.so.6" -> "libc.so.6").
std::string BaseName(const std::string& Path)
{
    const size_t Slash = Path.rfind('/');
    return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

// The table entry of Function in the module, when the module imports it from a library named
// DllName.
void** FindImportEntry(const link_map* Module, const std::string& DllName, const std::string& Function)
{
    const ElfW(Addr) Base = Module->l_addr;
    // The dynamic section may hold addresses or offsets from the load base. A value below Base is
    // taken as an offset: with Base 0x7000, 0x300 becomes 0x7300, while 0x7300 stays.
    auto Absolute = [&](ElfW(Addr) P) { return P < Base ? P + Base : P; };
    const char* Strings = nullptr;
    const ElfW(Sym)* Symbols = nullptr;
    // The first table holds the procedure linkage relocations, the second the general ones; an
    // import may be in either.
    const ElfW(Rela)* Tables[2] = {nullptr, nullptr};
    size_t Sizes[2] = {0, 0};
    for (const ElfW(Dyn)* D = Module->l_ld; D->d_tag != DT_NULL; ++D) {
        switch (D->d_tag) {
        case DT_STRTAB: Strings = reinterpret_cast<const char*>(Absolute(D->d_un.d_ptr)); break;
        case DT_SYMTAB: Symbols = reinterpret_cast<const ElfW(Sym)*>(Absolute(D->d_un.d_ptr)); break;
        case DT_JMPREL: Tables[0] = reinterpret_cast<const ElfW(Rela)*>(Absolute(D->d_un.d_ptr)); break;
        case DT_PLTRELSZ: Sizes[0] = D->d_un.d_val; break;
        case DT_RELA: Tables[1] = reinterpret_cast<const ElfW(Rela)*>(Absolute(D->d_un.d_ptr)); break;
        case DT_RELASZ: Sizes[1] = D->d_un.d_val; break;
        default: break;
        }
    }
    if (!Strings || !Symbols)
        return nullptr;
    bool Needed = false;
    // This needs a second pass because a needed library's name is an offset into the string table,
    // whose own entry may come later.
    for (const ElfW(Dyn)* D = Module->l_ld; D->d_tag != DT_NULL && !Needed; ++D)
        Needed = D->d_tag == DT_NEEDED && SameText(BaseName(Strings + D->d_un.d_val), BaseName(DllName));
    if (!Needed)
        return nullptr;
    for (int T = 0; T < 2; ++T) {
        for (size_t I = 0; Tables[T] && I < Sizes[T] / sizeof(ElfW(Rela)); ++I) {
            const ElfW(Rela)& R = Tables[T][I];
            const auto Type = ELF64_R_TYPE(R.r_info);
            // Entries of these two kinds hold the plain function address, so a hook can replace
            // them with a pointer.
            if (Type != R_X86_64_JUMP_SLOT && Type != R_X86_64_GLOB_DAT)
                continue;
            // Unlike the library name, the function name must match in case.
            if (std::strcmp(Strings + Symbols[ELF64_R_SYM(R.r_info)].st_name, Function.c_str()) == 0)
                return reinterpret_cast<void**>(Base + R.r_offset);
        }
    }
    return nullptr;
}

// The path of the loaded library whose file name equals Name ignoring case, as Windows finds
// its modules; Name itself when none is loaded.
std::string LoadedLibraryPath(const std::string& Name)
{
    struct TSearch {
        std::string Wanted, Found;
    } Search{BaseName(Name), Name};
    dl_iterate_phdr(
        [](dl_phdr_info* Info, size_t, void* Data) {
            auto* S = static_cast<TSearch*>(Data);
            // The main program is listed with an empty name and is skipped.
            if (Info->dlpi_name && *Info->dlpi_name && SameText(BaseName(Info->dlpi_name), S->Wanted)) {
                S->Found = Info->dlpi_name;
                // A nonzero result ends the iteration at the first match.
                return 1;
            }
            return 0;
        },
        &Search);
    return Search.Found;
}

// The protection of the mapping that holds Address, from the process's map list.
int ProtectionOf(const void* Address)
{
    std::ifstream Maps("/proc/self/maps");
    const auto A = reinterpret_cast<uintptr_t>(Address);
    for (std::string Line; std::getline(Maps, Line);) {
        uintptr_t From = 0, To = 0;
        char Perms[5] = {};
        if (std::sscanf(Line.c_str(), "%lx-%lx %4s", &From, &To, Perms) != 3 || A < From || A >= To)
            continue;
        return (Perms[0] == 'r' ? PROT_READ : 0) | (Perms[1] == 'w' ? PROT_WRITE : 0) |
               (Perms[2] == 'x' ? PROT_EXEC : 0);
    }
    // -1 means no mapping was found; 0 would be a mapping without any access.
    return -1;
}

// Writes the entry with its page made writable for the moment.
bool WriteEntry(void** Entry, void* Value)
{
    const int Old = ProtectionOf(Entry);
    if (Old < 0)
        return false;
    const long Page = sysconf(_SC_PAGESIZE);
    // mprotect needs a page-aligned address. The page size is a power of two, so the mask clears
    // the offset: 0x5123 becomes 0x5000 with 4096-byte pages.
    void* PageStart = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(Entry) & ~uintptr_t(Page - 1));
    // The loader may have made the table read-only after relocation; a page that is already
    // writable is left alone.
    if (!(Old & PROT_WRITE) && mprotect(PageStart, size_t(Page), Old | PROT_READ | PROT_WRITE) != 0)
        return false;
    // Another thread may be calling through the entry, so it must see either the old or the new
    // address, never a mixture.
    __atomic_store_n(Entry, Value, __ATOMIC_RELEASE);
    if (!(Old & PROT_WRITE))
        mprotect(PageStart, size_t(Page), Old);
    return true;
}

} // namespace

TApiHook::TApiHook(const std::string& DllName, const std::string& FunctionToReplace, void* SetModuleHandle)
{
    // The program's own handle stays valid for the life of the process.
    CallerModule = SetModuleHandle ? SetModuleHandle : dlopen(nullptr, RTLD_NOW);
    // RTLD_NOLOAD only finds a library that is already loaded. The dlclose gives back the
    // reference this dlopen added.
    if (void* Lib = dlopen(LoadedLibraryPath(DllName).c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        OldFunction = FindEntry(Lib, FunctionToReplace.c_str());
        dlclose(Lib);
    }
    link_map* Module = nullptr;
    // Without OldFunction there would be nothing to restore, so the entry is not even looked up.
    if (OldFunction && CallerModule && dlinfo(CallerModule, RTLD_DI_LINKMAP, &Module) == 0 && Module)
        AddressOfFunction = FindImportEntry(Module, DllName, FunctionToReplace);
}

TApiHook::~TApiHook()
{
    UnInstallHook();
}

bool TApiHook::InstallHook(void* NewFunc)
{
    IsInstalled = false;
    if (!AddressOfFunction)
        return false;
    // A second install replaces the first function, and removal still restores the original,
    // because OldFunction was read in the constructor.
    IsInstalled = WriteEntry(AddressOfFunction, NewFunc);
    return IsInstalled;
}

void TApiHook::UnInstallHook()
{
    // Acting only on an installed hook makes repeated calls harmless, including the destructor's
    // after an explicit one.
    if (AddressOfFunction && IsInstalled)
        WriteEntry(AddressOfFunction, OldFunction);
    IsInstalled = false;
}
