#pragma once
// Writer and reader of integer tags ("meta::type::integer").
//
// Each value is written in decimal followed by one TAB; the size is the
// number of values:
//
//   _meta_tag tag = _meta_tag_write_int::create_tag(values);
//   std::vector<int> back = _meta_tag_read_int::mget(tag);
//
// Readers check the kind name and a non-zero size first and throw
// _brxerror_runtime "Meta tag is not integer", "Incorrect size of integer
// metatag" or, for text that does not hold the values, "Incorrect data of
// integer metatag". `get` returns the first value.
// Adapters refer to their tag, which must outlive them.

#include <vector>

#include "vivirovar/meta_tag.h"

namespace vov::image {

class _meta_tag_write_int {
public:
    virtual ~_meta_tag_write_int() = default;
    // The tag holds exactly this one value.
    virtual void put(int value) = 0;
    // The tag holds exactly these values in order.
    virtual void mput(const std::vector<int>& values) = 0;

    // A new writer bound to tag (owned by the caller); the tag is reset at once.
    static _meta_tag_write_int* create(_meta_tag& tag);
    static void put(_meta_tag& tag, int value);
    static void mput(_meta_tag& tag, const std::vector<int>& values);
    static _meta_tag create_tag(int value);
    static _meta_tag create_tag(const std::vector<int>& values);
};

class _meta_tag_read_int {
public:
    virtual ~_meta_tag_read_int() = default;
    // The first value.
    virtual int get() const = 0;
    // Exactly size values.
    virtual std::vector<int> mget() const = 0;

    // A new reader bound to tag (owned by the caller); throws when the tag's
    // kind or size is wrong.
    static _meta_tag_read_int* create(const _meta_tag& tag);
    static int get(const _meta_tag& tag);
    static std::vector<int> mget(const _meta_tag& tag);
};

}  // namespace vov::image
