#pragma once
// File-system helpers over wide file names.
//
// Names are wide strings everywhere in the library; these functions are
// where they meet the system. Names go to the system in the multibyte
// encoding of the process's current locale (zorfstream::wcs2mbs) and come
// back decoded the same way. A name the locale cannot encode is never
// handed over in an approximate form: rename and remove refuse it.
//
//   dirname(L"a/b/")   == L"a"      basename(L"a/b/") == L"b"
//   dirname(L"/x")     == L""       basename(L"/")    == L""
//   dirname(L"name")   == L"."
//
// '/' is the only separator; doubled slashes are not merged.

#include <string>
#include <vector>

namespace vov::io::utils {

// The part before the last '/' once trailing slashes are stripped; "." when
// no '/' is left.
std::wstring dirname(const std::wstring& path);
// The part after the last '/' once trailing slashes are stripped.
std::wstring basename(const std::wstring& path);
// The target of "/proc/self/exe", or "." when it cannot be read.
std::wstring get_executable_path();
// The names of all entries of the folder, "." and ".." included, in the
// system's order; an empty list when the folder cannot be opened.
std::vector<std::wstring> listdir(const std::wstring& folder);
// Moves a file, replacing an existing one of the new name; _brxerror_runtime
// "Renaming failed" otherwise, with the system's reason left in errno (EXDEV
// for a move between file systems).
void rename(const std::wstring& from, const std::wstring& to);
// Removes a file or an empty folder; _brxerror_runtime "Remove failed".
void remove(const std::wstring& path);

}  // namespace vov::io::utils
