#pragma once
// Throw helpers of the library.
//
// Throw sites test their condition and call brxthrowif_impl with their own
// source-file name and line; it builds the error and never returns:
//
//   if (idx >= size())
//       brxthrowif_impl<_brxerror_runtime>(kSource, 42, "Index out of range");
//
// Assertions use VOV_ASSERT / VOV_ASSERT_AT, which throw _brxerror_logic with
// the text "Assertion '<expression as written>'" and an empty why. Both
// expect the translation unit to define the constant `kSource` (its
// library-relative source name, such as "zuzivu/vivirovar/config_node").

#include <string>

#include "vivirovar/zorerror.h"
#include "zuzivu/utils/mformat.h"

namespace vov {

namespace detail {
inline std::string throw_text(const char* text) { return text ? std::string(text) : std::string(); }
inline std::string throw_text(const std::string& text) { return text; }
inline std::string throw_text(const utils::_basic_mformat<char>& text) { return text.str(); }
}  // namespace detail

template <class E, class W>
[[noreturn]] void brxthrowif_impl(const char* file, int line, const W& message) {
    throw E(detail::throw_text(message), std::string(), std::string(file ? file : ""), line);
}

template <class E, class W, class Y>
[[noreturn]] void brxthrowif_impl(const char* file, int line, const W& message, const Y& hint) {
    throw E(detail::throw_text(message), detail::throw_text(hint), std::string(file ? file : ""),
            line);
}

}  // namespace vov

// Assertion at a line the caller names (for sites whose position is part of
// the library's observable texts).
#define VOV_ASSERT_AT(line, expr)                                                          \
    do {                                                                                   \
        if (!(expr))                                                                       \
            ::vov::brxthrowif_impl<::vov::_brxerror_logic>(kSource, (line),                \
                                                           "Assertion '" #expr "'");       \
    } while (false)

#define VOV_ASSERT(expr)                                                                   \
    do {                                                                                   \
        if (!(expr))                                                                       \
            ::vov::brxthrowif_impl<::vov::_brxerror_logic>(kSource, __LINE__,              \
                                                           "Assertion '" #expr "'");       \
    } while (false)
