#pragma once
// Meta tags: the one form in which image metadata is held.
//
// A _meta_tag is three plain values: the kind name of what it carries (one of
// the G_MTT_... texts), the number of values it carries and the values
// encoded as text. Code never composes or parses that text itself: the typed
// writers and readers of vivirovar/meta/ do it, for example
//
//   _meta_tag tag = _meta_tag_write_float::create_tag(0.5f);   // "0.5\t"
//   float dpi = _meta_tag_read_float::get(tag);
//
// Tags are stored by name in a _meta_collection (vivirovar/meta_collection.h).
// This header also holds the well-known tag names, the rational number type
// and the interface of objects that object tags carry.

#include <cstdint>
#include <string>

namespace vov::image {

// Kind names.
extern const char* const G_MTT_UNKNOWN;   // "unknown TYPE": no writer has set the tag
extern const char* const G_MTT_INTEGER;   // 32-bit signed integers
extern const char* const G_MTT_FLOAT;     // 32-bit floats
extern const char* const G_MTT_STRING;    // one wide text, stored as UTF-8
extern const char* const G_MTT_BINARY;    // one byte string, stored as base64
extern const char* const G_MTT_RATIONAL;  // _rational values
extern const char* const G_MTT_OBJECT;    // one object; the type is this, "::" and its serial type
extern const char* const G_MTT_HISTORY;   // one operation-history record

// Well-known tag names.
extern const char* const VOV_META_WIDTH;      // "width", integer
extern const char* const VOV_META_HEIGHT;     // "height", integer
extern const char* const VOV_META_THUMBNAIL;  // "Thumbnail", object "rgb24"
extern const char* const VOV_META_DPI;        // "DPI", float
extern const char* const VOV_META_B0;         // "ZUZ::B0", float

class _meta_tag {
public:
    _meta_tag();

    const std::string& type() const { return type_; }
    std::string& type() { return type_; }
    // The number of values; 1 for string, binary and object tags.
    unsigned long size() const { return size_; }
    unsigned long& size() { return size_; }
    const std::string& data() const { return data_; }
    std::string& data() { return data_; }

    // Type, size and data all equal, byte for byte.
    bool operator==(const _meta_tag& other) const;

private:
    std::string type_;
    unsigned long size_;
    std::string data_;
};

// A fraction, never normalised: 2/4 stays 2/4. Equality compares values by
// cross-multiplication; 0/0 equals only 0/0, and every non-zero n/0 equals
// every other non-zero m/0.
class _rational {
public:
    _rational() = default;
    _rational(long numerator, unsigned long denominator)
        : numerator(numerator), denominator(denominator) {}

    bool operator==(const _rational& other) const;

    long numerator = 0;
    unsigned long denominator = 1;
};

// An object that can be stored in an object tag: a short name of its serial
// form and the bytes of that form.
class _serializable {
public:
    virtual ~_serializable() = default;
    virtual std::string serial_type() const = 0;
    virtual std::string serial_data() const = 0;
};

}  // namespace vov::image
