#include "module_imports.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace vav_host {

namespace {

// The relocations that bind a word of the module to a function: a call's
// slot, an address taken in code, an address stored in data.
#if defined(__x86_64__)
constexpr std::uint32_t kBindings[] = {R_X86_64_JUMP_SLOT, R_X86_64_GLOB_DAT, R_X86_64_64};
#elif defined(__aarch64__)
constexpr std::uint32_t kBindings[] = {R_AARCH64_JUMP_SLOT, R_AARCH64_GLOB_DAT, R_AARCH64_ABS64};
#else
#error "no relocation types for this processor"
#endif

bool binds(std::uint32_t type) {
    for (const std::uint32_t b : kBindings)
        if (type == b) return true;
    return false;
}

// What the module's dynamic section names. The loader has made most of its
// addresses absolute; one still relative to the module is made so here.
struct Tables {
    const ElfW(Sym)* symbols = nullptr;
    const char* names = nullptr;
    const ElfW(Rela)* relocations = nullptr;
    std::size_t relocation_bytes = 0;
    const ElfW(Rela)* calls = nullptr;
    std::size_t call_bytes = 0;
    bool calls_with_addends = true;
};

Tables tables(const link_map& module) {
    const auto base = ElfW(Addr)(module.l_addr);
    const auto absolute = [base](ElfW(Addr) a) { return a < base ? a + base : a; };
    Tables t;
    for (const ElfW(Dyn)* d = module.l_ld; d->d_tag != DT_NULL; ++d) {
        switch (d->d_tag) {
        case DT_SYMTAB:
            t.symbols = reinterpret_cast<const ElfW(Sym)*>(absolute(d->d_un.d_ptr));
            break;
        case DT_STRTAB:
            t.names = reinterpret_cast<const char*>(absolute(d->d_un.d_ptr));
            break;
        case DT_RELA:
            t.relocations = reinterpret_cast<const ElfW(Rela)*>(absolute(d->d_un.d_ptr));
            break;
        case DT_RELASZ:
            t.relocation_bytes = d->d_un.d_val;
            break;
        case DT_JMPREL:
            t.calls = reinterpret_cast<const ElfW(Rela)*>(absolute(d->d_un.d_ptr));
            break;
        case DT_PLTRELSZ:
            t.call_bytes = d->d_un.d_val;
            break;
        case DT_PLTREL:
            t.calls_with_addends = d->d_un.d_val == DT_RELA;
            break;
        default:
            break;
        }
    }
    return t;
}

// The module's part that the loader makes read-only once it has relocated
// it.
struct ReadOnlyAfterLoad {
    ElfW(Addr) base;
    std::uintptr_t begin = 0, end = 0;
};

int find_read_only_part(dl_phdr_info* info, std::size_t, void* data) {
    auto* part = static_cast<ReadOnlyAfterLoad*>(data);
    if (info->dlpi_addr != part->base) return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& h = info->dlpi_phdr[i];
        if (h.p_type != PT_GNU_RELRO) continue;
        part->begin = info->dlpi_addr + h.p_vaddr;
        part->end = part->begin + h.p_memsz;
        return 1;
    }
    return 0;
}

// Writes the word at slot, opening its page for writing, and closing it
// again when the loader had closed it.
bool write_word(void** slot, void* value, const ReadOnlyAfterLoad& read_only) {
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto at = reinterpret_cast<std::uintptr_t>(slot);
    void* start = reinterpret_cast<void*>(at & ~(page - 1));
    if (mprotect(start, page, PROT_READ | PROT_WRITE) != 0) return false;
    *slot = value;
    if (at >= read_only.begin && at < read_only.end) mprotect(start, page, PROT_READ);
    return true;
}

// Rewrites the entries of the table bound to name; the count, or -1.
int rewrite(const Tables& t, const ElfW(Rela)* table, std::size_t bytes, const char* name,
            void* replacement, const ReadOnlyAfterLoad& read_only, ElfW(Addr) base) {
    int rewritten = 0;
    for (std::size_t i = 0; i < bytes / sizeof(ElfW(Rela)); ++i) {
        const ElfW(Rela)& r = table[i];
        const auto type = std::uint32_t(ELF64_R_TYPE(r.r_info));
        const auto symbol = std::size_t(ELF64_R_SYM(r.r_info));
        if (!binds(type) || symbol == 0 || r.r_addend != 0) continue;
        if (std::strcmp(t.names + t.symbols[symbol].st_name, name) != 0) continue;
        if (!write_word(reinterpret_cast<void**>(base + r.r_offset), replacement, read_only))
            return -1;
        ++rewritten;
    }
    return rewritten;
}

}  // namespace

int redirect_imports(void* module, const char* name, void* replacement) {
    link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map) return -1;
    const Tables t = tables(*map);
    if (!t.symbols || !t.names || !t.calls_with_addends) return -1;
    ReadOnlyAfterLoad read_only{map->l_addr};
    dl_iterate_phdr(&find_read_only_part, &read_only);
    const int data = rewrite(t, t.relocations, t.relocation_bytes, name, replacement, read_only,
                             map->l_addr);
    const int calls =
        rewrite(t, t.calls, t.call_bytes, name, replacement, read_only, map->l_addr);
    return data < 0 || calls < 0 ? -1 : data + calls;
}

}  // namespace vav_host
