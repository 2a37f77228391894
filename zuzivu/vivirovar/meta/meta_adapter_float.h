#pragma once
// Writer and reader of float tags ("meta::type::float").
//
// Each value is written in decimal followed by one TAB; the size is the
// number of values:
//
//   _meta_tag tag = _meta_tag_write_float::create_tag(values);
//   std::vector<float> back = _meta_tag_read_float::mget(tag);
//
// Readers check the kind name and a non-zero size first and throw
// _brxerror_runtime "Meta tag is not float", "Incorrect size of float
// metatag" or, for text that does not hold the values, "Incorrect data of
// float metatag". `get` returns the first value.
// Adapters refer to their tag, which must outlive them.

#include <vector>

#include "vivirovar/meta_tag.h"

namespace vov::image {

class _meta_tag_write_float {
public:
    virtual ~_meta_tag_write_float() = default;
    // The tag holds exactly this one value.
    virtual void put(float value) = 0;
    // The tag holds exactly these values in order.
    virtual void mput(const std::vector<float>& values) = 0;

    // A new writer bound to tag (owned by the caller); the tag is reset at once.
    static _meta_tag_write_float* create(_meta_tag& tag);
    static void put(_meta_tag& tag, float value);
    static void mput(_meta_tag& tag, const std::vector<float>& values);
    static _meta_tag create_tag(float value);
    static _meta_tag create_tag(const std::vector<float>& values);
};

class _meta_tag_read_float {
public:
    virtual ~_meta_tag_read_float() = default;
    // The first value.
    virtual float get() const = 0;
    // Exactly size values.
    virtual std::vector<float> mget() const = 0;

    // A new reader bound to tag (owned by the caller); throws when the tag's
    // kind or size is wrong.
    static _meta_tag_read_float* create(const _meta_tag& tag);
    static float get(const _meta_tag& tag);
    static std::vector<float> mget(const _meta_tag& tag);
};

}  // namespace vov::image
