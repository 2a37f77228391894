#pragma once
// The output format named by a file name's extension (private to the output
// drivers).
//
//   _guess_format(L"/photos/Dusk.TIF").format() == "tif"
//
// The format is the text after the last dot, lower-cased; it may be empty or
// hold a '/' (a dot in a folder name), and such names match no format. A
// name without a dot raises _brxerror_runtime "Can't guess output format
// from filename".

#include <string>

namespace vov::io {

class _guess_format {
public:
    explicit _guess_format(const std::wstring& file);
    const std::string& format() const { return format_; }

private:
    std::string format_;
};

}  // namespace vov::io
