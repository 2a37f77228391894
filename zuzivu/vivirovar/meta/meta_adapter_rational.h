#pragma once
// Writer and reader of rational tags ("meta::type::rational").
//
// Each value is written as numerator "/" denominator in decimal, followed by
// one TAB; the size is the number of values:
//
//   _meta_tag tag = _meta_tag_write_rational::create_tag(values);
//   std::vector<_rational> back = _meta_tag_read_rational::mget(tag);
//
// Readers check the kind name and a non-zero size first and throw
// _brxerror_runtime "Meta tag is not rational", "Incorrect size of rational
// metatag" or, for text that does not hold the values (a blank before the
// slash, a zero denominator), "Incorrect data of rational metatag". `get`
// returns the first value.
// Adapters refer to their tag, which must outlive them.

#include <vector>

#include "vivirovar/meta_tag.h"

namespace vov::image {

class _meta_tag_write_rational {
public:
    virtual ~_meta_tag_write_rational() = default;
    // The tag holds exactly this one value.
    virtual void put(const _rational& value) = 0;
    // The tag holds exactly these values in order.
    virtual void mput(const std::vector<_rational>& values) = 0;

    // A new writer bound to tag (owned by the caller); the tag is reset at once.
    static _meta_tag_write_rational* create(_meta_tag& tag);
    static void put(_meta_tag& tag, const _rational& value);
    static void mput(_meta_tag& tag, const std::vector<_rational>& values);
    static _meta_tag create_tag(const _rational& value);
    static _meta_tag create_tag(const std::vector<_rational>& values);
};

class _meta_tag_read_rational {
public:
    virtual ~_meta_tag_read_rational() = default;
    // The first value.
    virtual _rational get() const = 0;
    // Exactly size values.
    virtual std::vector<_rational> mget() const = 0;

    // A new reader bound to tag (owned by the caller); throws when the tag's
    // kind or size is wrong.
    static _meta_tag_read_rational* create(const _meta_tag& tag);
    static _rational get(const _meta_tag& tag);
    static std::vector<_rational> mget(const _meta_tag& tag);
};

}  // namespace vov::image
