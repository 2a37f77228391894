/*
 * Asks Linux for the machine's memory: physical size from sysconf page counts, available memory
 * from the MemAvailable line of /proc/meminfo.
 */
#include "vivirovar/utils/system_memory.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>

namespace vov::utils {

std::size_t physical_memory() {
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0) return 0;
    return std::size_t(pages) * std::size_t(page);
}

std::size_t available_memory() {
    std::FILE* f = std::fopen("/proc/meminfo", "re");
    if (!f) return SIZE_MAX;
    char line[256];
    std::size_t found = SIZE_MAX;
    while (std::fgets(line, sizeof line, f)) {
        unsigned long long kib = 0;
        // Other lines fail to match; 8000000 kB becomes 8192000000 bytes.
        if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) {
            found = std::size_t(kib) * 1024;
            break;
        }
    }
    std::fclose(f);
    return found;
}

}  // namespace vov::utils
