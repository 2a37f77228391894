#pragma once
// Writer and reader of string tags ("meta::type::string").
//
// The tag holds one wide text as UTF-8 bytes, size 1:
//
//   _meta_tag tag = _meta_tag_write_string::create_tag(L"Zürich");
//   std::wstring back = _meta_tag_read_string::wget(tag);
//
// Readers throw _brxerror_runtime "Meta tag is not string" for another kind
// and pass on the UTF-8 decoder's errors; `get` gives the text in Latin-1 and
// fails for characters above 255. Adapters refer to their tag, which must
// outlive them.

#include <string>

#include "vivirovar/meta_tag.h"

namespace vov::image {

class _meta_tag_write_string {
public:
    virtual ~_meta_tag_write_string() = default;
    virtual void put(const std::wstring& value) = 0;

    static _meta_tag_write_string* create(_meta_tag& tag);
    static void put(_meta_tag& tag, const std::wstring& value);
    static _meta_tag create_tag(const std::wstring& value);
};

class _meta_tag_read_string {
public:
    virtual ~_meta_tag_read_string() = default;
    // The text in Latin-1.
    virtual std::string get() const = 0;
    virtual std::wstring wget() const = 0;

    static _meta_tag_read_string* create(const _meta_tag& tag);
    static std::string get(const _meta_tag& tag);
    static std::wstring wget(const _meta_tag& tag);
};

}  // namespace vov::image
