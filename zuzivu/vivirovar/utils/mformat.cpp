/*
 * Reports a template error: hands brxthrowif_impl the _brxerror_runtime kind and "Template error:
 * " followed by the reason.
 */
#include "zuzivu/utils/mformat.h"

#include "zuzivu/throwif.h"

namespace vov::utils::mformat {

void throw_error(const std::string& reason) {
    brxthrowif_impl<_brxerror_runtime>("zuzivu/zuzivu/utils/mformat", 30,
                                       "Template error: " + reason);
}

}  // namespace vov::utils::mformat
