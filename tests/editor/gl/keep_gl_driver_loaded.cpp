// Mesa unloads its driver when the X connection closes, before the leak
// check at exit runs; leaks inside the driver would then show without a
// module name, and no suppression could single them out. Loading the driver
// once more with RTLD_NODELETE keeps it mapped until the process ends.

#include <dlfcn.h>

namespace {

struct KeepGlDriverLoaded {
    KeepGlDriverLoaded() {
#ifdef VOV_MESA_SOFTWARE_DRIVER
        (void)::dlopen(VOV_MESA_SOFTWARE_DRIVER, RTLD_NOW | RTLD_NODELETE);
#endif
    }
};

const KeepGlDriverLoaded keepGlDriverLoaded;

}  // namespace
