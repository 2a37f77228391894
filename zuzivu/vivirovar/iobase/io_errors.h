#pragma once
// Errors of the I/O framework (private to the library).
//
// Messages are translated in the framework's domain "vov_io" with tr() and
// raised as _brxerror_runtime with an empty why; the where names the source
// unit (the constant `kSource` of the translation unit) and a line:
//
//   constexpr const char* kSource = "zuzivu/vivirovar/iobase/utils";
//   VOV_IO_FAIL(tr("Can't create temporary file"));        // the line of the throw
//
// Where a line is part of the library's observable texts, the throw site
// names it as a constant and calls fail() itself:
//
//   constexpr int kCantOpenLine = 78;
//   fail(kSource, kCantOpenLine, utils::_mformat(tr("Input file ''{0}'' can''t be opened")) % name);

#include <string>

#include "vivirovar/intl/gettext.h"
#include "vivirovar/iobase/basic_types.h"
#include "zuzivu/throwif.h"

namespace vov::io {

// The text in the "vov_io" domain.
inline std::string tr(const char* text) { return intl::_dgettext(G_IO_DOMAIN).tr(text); }

// Raises _brxerror_runtime with the message at the source unit and line.
template <class M>
[[noreturn]] void fail(const char* source, int line, const M& message) {
    brxthrowif_impl<_brxerror_runtime>(source, line, message);
}

// The source unit of the TIFF classes (tiff.cpp, tiff_reader.cpp and
// tiff_writer.cpp report as one).
inline constexpr const char* G_TIFF_SOURCE = "zuzivu/vivirovar/iobase/tiff";

}  // namespace vov::io

// Raises _brxerror_runtime with the message at `kSource` and the line of
// the throw.
#define VOV_IO_FAIL(message) ::vov::io::fail(kSource, __LINE__, (message))
