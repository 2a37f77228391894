#pragma once
// Writer and reader of binary tags ("meta::type::binary").
//
// The tag holds one byte string as base64 text, size 1:
//
//   _meta_tag tag = _meta_tag_write_binary::create_tag(icc_bytes);
//   std::string back = _meta_tag_read_binary::get(tag);
//
// The reader throws _brxerror_runtime "Metatag is not of binary type" for
// another kind and passes on the base64 decoder's errors. Adapters refer to
// their tag, which must outlive them.

#include <string>

#include "vivirovar/meta_tag.h"

namespace vov::image {

class _meta_tag_write_binary {
public:
    virtual ~_meta_tag_write_binary() = default;
    virtual void put(const std::string& bytes) = 0;

    static _meta_tag_write_binary* create(_meta_tag& tag);
    static void put(_meta_tag& tag, const std::string& bytes);
    static _meta_tag create_tag(const std::string& bytes);
};

class _meta_tag_read_binary {
public:
    virtual ~_meta_tag_read_binary() = default;
    virtual std::string get() const = 0;

    static _meta_tag_read_binary* create(const _meta_tag& tag);
    static std::string get(const _meta_tag& tag);
};

}  // namespace vov::image
