#pragma once
// How colour management reports errors.
//
// Messages are looked up in the colour-management domain ("vov_cmss") before
// they reach the error; a pattern is translated before its arguments are
// bound. Where-texts that the library pins are named constants at the throw
// site; every other site takes its own line through VOV_CMSS_FAIL. Both
// expect the translation unit to define `kSource` (see zuzivu/throwif.h).
//
//   cmss_fail(kSource, kLineInvalidTable, cmss_tr("Invalid 1d table"));
//   VOV_CMSS_FAIL(cmss_tr("Invalid LUT dimensions"));
//   VOV_CMSS_FAIL(cmss_format("Duplicated tag ''{0}''", tag));
//   VOV_CMSS_FAIL("Can't decode curve");          // kept as written

#include <string>

#include "vivirovar/intl/gettext.h"
#include "zuzivu/throwif.h"
#include "zuzivu/utils/mformat.h"

namespace vov::cmss {

// Message domain of colour management.
inline constexpr const char* G_CMSS_DOMAIN = "vov_cmss";

// The translation of `text` in the colour-management domain.
inline std::string cmss_tr(const char* text) { return intl::_gettext::dtr(G_CMSS_DOMAIN, text); }

// The translated pattern with `arg` bound to {0}.
inline std::string cmss_format(const char* pattern, const std::string& arg) {
    return (utils::_mformat(cmss_tr(pattern)) % arg).str();
}

// Throws E (by default _brxerror_runtime) with `message`, an empty why and
// the where-text "<source>, <line>".
template <class E = _brxerror_runtime>
[[noreturn]] void cmss_fail(const char* source, int line, const std::string& message) {
    brxthrowif_impl<E>(source, line, message);
}

}  // namespace vov::cmss

// A _brxerror_runtime whose where-text is this file's `kSource` and line.
#define VOV_CMSS_FAIL(message) ::vov::cmss::cmss_fail(kSource, __LINE__, (message))
