/*
 * Takes an output format name from a file name's extension, lower-cased and in UTF-8, and raises
 * an error when the name holds no dot.
 */
#include "vivirovar/iobase/guess_format.h"

#include <cwctype>

#include "vivirovar/iobase/io_errors.h"
#include "vivirovar/utils/charconv.h"

namespace vov::io {

namespace {

// The error reports where the saver's own text put it.
constexpr const char* kSource = "zuzivu/vivirovar/iobase/output_driver";
constexpr int kCantGuessLine = 76;

}  // namespace

_guess_format::_guess_format(const std::wstring& file) {
    // rfind takes the last dot, so "a.tar.GZ" gives "gz"; a trailing dot gives an empty format.
    const std::size_t dot = file.rfind(L'.');
    if (dot == std::wstring::npos)
        fail(kSource, kCantGuessLine, tr("Can't guess output format from filename"));
    std::wstring ext = file.substr(dot + 1);
    for (wchar_t& c : ext) c = wchar_t(std::towlower(std::wint_t(c)));
    format_ = utils::_charconv::wcs2utf8(ext);
}

}  // namespace vov::io
