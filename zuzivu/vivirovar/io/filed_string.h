#pragma once
// A whole file as a byte string.
//
//   const std::string profile = _filed_string(L"/profiles/press.icc");
//
// Used by the output drivers to load the ICC profile their "profile"
// parameter names. A file that cannot be opened is _brxerror_runtime
// "Can't read file '<name>'", the name in UTF-8.

#include <string>

namespace vov::io {

class _filed_string : public std::string {
public:
    explicit _filed_string(const std::wstring& file_name);
};

}  // namespace vov::io
