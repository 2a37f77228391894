/*
 * Defines the library's error base class, the out-of-line destructors of its five subclasses, and
 * two helpers that raise particular errors. _brxerror stores its what and why texts and builds its
 * "file, line" where text once, at construction. brxcancel and brxtodo throw through
 * brxthrowif_impl and name this file as the source.
 */
#include "vivirovar/zorerror.h"

#include "zuzivu/throwif.h"
#include "zuzivu/utils/mformat.h"

namespace vov {

namespace {
constexpr const char* kSource = "zuzivu/vivirovar/zorerror";
}

const char* const G_CANT_EXPLAIN = "";

_brxerror::_brxerror(const std::string& what, const std::string& why, const std::string& file,
                     int line)
    : what_(what),
      where_((utils::_basic_mformat<char>("{0}, {1}") % file % line).str()),
      why_(why) {}

_brxerror::~_brxerror() = default;

const char* _brxerror::what() const noexcept { return what_.c_str(); }

const char* _brxerror::why() const noexcept {
    // With no hint given, the shared constant is returned instead of the member's buffer.
    return why_.empty() ? G_CANT_EXPLAIN : why_.c_str();
}

const char* _brxerror::where() const noexcept { return where_.c_str(); }

_brxerror_logic::~_brxerror_logic() = default;
_brxerror_runtime::~_brxerror_runtime() = default;
_brxerror_bad_argument::~_brxerror_bad_argument() = default;
_brxerror_not_implemented::~_brxerror_not_implemented() = default;
_brxerror_cancelled::~_brxerror_cancelled() = default;

void brxcancel() { brxthrowif_impl<_brxerror_cancelled>(kSource, 132, "Cancelled by user"); }

void brxtodo(const std::string& message) {
    // An empty message is replaced by a default text. brxtodo never returns, so the throw below
    // runs only for a non-empty message.
    if (message.empty())
        brxthrowif_impl<_brxerror_not_implemented>(
            kSource, 123, "Not implemented yet, sorry. Please, contact author");
    brxthrowif_impl<_brxerror_not_implemented>(kSource, 116, message);
}

}  // namespace vov
