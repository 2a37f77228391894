#pragma once
// One entry of an image's processing history, and the XML text utilities.
//
// A _history_op says which software, in which version and when applied which
// operations to an image. Its text form, one LF-terminated line per field,
//
//   Software <name>
//   Version <version>
//   Date and time <when>
//   Operation <first operation>
//   Operation <second operation> ...
//
// is UTF-8 with the five XML characters written as entities; history tags
// (vivirovar/meta/meta_adapter_history.h) carry it. A line break inside a
// text cannot be carried, so the writer puts a blank in its place.
//
// escape_xml / unescape_xml replace the five characters & < > ' " by their
// entities and back; unescape_xml(escape_xml(t)) == t for every text t.

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace vov::image {

// Entry 0: the characters & < > ' " in this order; entries 1 to 5: their
// entities.
extern const char* const g_xmlmap[6];

std::string escape_xml(const std::string& text);
std::string unescape_xml(const std::string& text);

// The part of text after the first occurrence of key; _brxerror_runtime
// "Can't find substring" when key does not occur.
std::string scan_string(const std::string& text, const std::string& key);

class _history_op {
public:
    _history_op() = default;
    _history_op(std::wstring& software, std::wstring& version, std::wstring& datetime,
                std::vector<std::wstring>& operations);

    const std::wstring& get_software() const { return software_; }
    const std::wstring& get_version() const { return version_; }
    const std::wstring& get_datetime() const { return datetime_; }
    const std::vector<std::wstring>& get_operations() const { return operations_; }

    void set_software(const std::wstring& software) { software_ = software; }
    void set_version(const std::wstring& version) { version_ = version; }
    void set_datetime(const std::wstring& datetime) { datetime_ = datetime; }
    void set_operations(const std::vector<std::wstring>& operations) { operations_ = operations; }

private:
    std::wstring software_;
    std::wstring version_;
    std::wstring datetime_;
    std::vector<std::wstring> operations_;
};

// Writes the text form in one insertion; the stream's state is the caller's
// to check.
std::ostream& operator<<(std::ostream& os, const _history_op& op);

// Reads the text form. A missing keyword throws "Can't find substring": in
// the first three lines before the record changes, in an operation line
// after its three texts were replaced. Invalid UTF-8 raises the converter's
// error.
std::istream& operator>>(std::istream& is, _history_op& op);

}  // namespace vov::image
