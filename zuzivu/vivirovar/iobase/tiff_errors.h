#pragma once
// Error helpers shared by the TIFF sources (private to the library).

#include <string>

#include "vivirovar/intl/gettext.h"
#include "vivirovar/iobase/basic_types.h"
#include "zuzivu/throwif.h"

namespace vov::io::tiff::detail {

inline constexpr const char* kTiffSource = "zuzivu/vivirovar/iobase/tiff";

inline std::string tr(const char* text) { return intl::_dgettext(G_IO_DOMAIN).tr(text); }

template <class M>
[[noreturn]] void fail(int line, const M& message) {
    brxthrowif_impl<_brxerror_runtime>(kTiffSource, line, message);
}

}  // namespace vov::io::tiff::detail
