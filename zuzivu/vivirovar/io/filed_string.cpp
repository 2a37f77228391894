/*
 * Reads a whole file, opened in binary mode, into the string this class derives from, or throws
 * when the file cannot be opened.
 */
#include "vivirovar/io/filed_string.h"

#include "vivirovar/intl/gettext.h"
#include "vivirovar/iobase/basic_types.h"
#include "vivirovar/iobase/zorfstream.h"
#include "vivirovar/utils/charconv.h"
#include "zuzivu/throwif.h"

namespace vov::io {

namespace {
// The where-text of the open failure.
constexpr const char* kSource = "zuzivu/vivirovar/io/filed_string.h";
// Reported as the line of the open failure, together with kSource.
constexpr int kLineCantRead = 42;
constexpr std::size_t kBlock = 1024;
}  // namespace

_filed_string::_filed_string(const std::wstring& file_name) {
    _basic_zorifstream in(file_name, std::ios::in | std::ios::binary);
    if (!in)
        brxthrowif_impl<_brxerror_runtime>(
            kSource, kLineCantRead,
            utils::_mformat(intl::_dgettext(G_IO_DOMAIN).tr("Can''t read file ''{0}''")) %
                utils::_charconv::wcs2utf8(file_name));
    char block[kBlock];
    // Blocks of kBlock bytes are appended until a read yields nothing. The last, short block still
    // counts, because gcount holds its size even though that read set failbit.
    for (;;) {
        in.read(block, kBlock);
        const std::streamsize got = in.gcount();
        if (got <= 0) break;
        append(block, std::size_t(got));
    }
}

}  // namespace vov::io
