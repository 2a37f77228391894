/*
 * Defines the kind names and well-known tag names that meta_tag.h declares, the state of a tag no
 * writer has set, and the equality of tags and of rationals.
 */
#include "vivirovar/meta_tag.h"

namespace vov::image {

const char* const G_MTT_UNKNOWN = "unknown TYPE";
const char* const G_MTT_INTEGER = "meta::type::integer";
const char* const G_MTT_FLOAT = "meta::type::float";
const char* const G_MTT_STRING = "meta::type::string";
const char* const G_MTT_BINARY = "meta::type::binary";
const char* const G_MTT_RATIONAL = "meta::type::rational";
const char* const G_MTT_OBJECT = "meta::type::object";
const char* const G_MTT_HISTORY = "meta::type::history";

const char* const VOV_META_WIDTH = "width";
const char* const VOV_META_HEIGHT = "height";
const char* const VOV_META_THUMBNAIL = "Thumbnail";
const char* const VOV_META_DPI = "DPI";
const char* const VOV_META_B0 = "ZUZ::B0";

// A tag no writer has touched has the unknown kind, size 0 and empty data.
_meta_tag::_meta_tag() : type_(G_MTT_UNKNOWN), size_(0) {}

bool _meta_tag::operator==(const _meta_tag& other) const {
    return type_ == other.type_ && size_ == other.size_ && data_ == other.data_;
}

bool _rational::operator==(const _rational& other) const {
    // Zero numerators are settled first because cross-multiplication alone would make 0/0 equal to
    // any fraction, e.g. 0/0 against 3/4 gives 0*4 == 3*0.
    if (numerator == 0) {
        if (denominator == 0) return other.numerator == 0 && other.denominator == 0;
        return other.numerator == 0 && other.denominator != 0;
    }
    // From here numerator is non-zero. For 1/2 against 2/4 the products are 1*4 and 2*2, so they
    // are equal.
    if (other.numerator == 0) return false;
    // Products wrap on overflow, as 64-bit integer arithmetic does.
    const auto lhs = static_cast<unsigned long>(numerator) * other.denominator;
    const auto rhs = static_cast<unsigned long>(other.numerator) * denominator;
    return lhs == rhs;
}

}  // namespace vov::image
