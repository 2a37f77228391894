#include "vivirovar/init.h"

#include "vivirovar/color.h"
#include "vivirovar/sysinfo.h"
#include "vivirovar/utils/locus.h"
#include "vivirovar/utils/logger.h"
#include "zuzivu/threads.h"

namespace vov {

namespace {
constexpr const char* kLibraryVersion = "4.10.22.4387";
}  // namespace

void init() {
    threads::init();
    sysinfo::init();
    // The graph must exist before the locus, which converts colours.
    color::color_init();
    utils::logger::init();
    utils::locus::init();
}

std::string get_library_version() { return kLibraryVersion; }

}  // namespace vov
