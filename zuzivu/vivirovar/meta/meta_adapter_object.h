#pragma once
// Writer and reader of object tags ("meta::type::object::<serial type>").
//
// The writer stores any _serializable: the type is "meta::type::object", "::"
// and the object's serial_type(), the size 1 and the data the base64 form of
// its serial_data(). The reader is a template over the class T it rebuilds,
// which must offer `static T* deserialize(const std::string& bytes)`:
//
//   _meta_tag tag = _meta_tag_write_object::create_tag(thumbnail);
//   std::unique_ptr<_bitmap_image_uint8> back(
//       _meta_tag_read_object<_bitmap_image_uint8>::get(tag));
//
// A tag whose type does not begin with "meta::type::object::" makes the reader
// throw std::logic_error "Invalid tag passed to _meta_tag_read_object"; the
// base64 decoder's and T's errors pass through. The serial type after the
// prefix is not compared with T's. Adapters refer to their tag, which must
// outlive them.

#include <stdexcept>
#include <string>

#include "vivirovar/meta_tag.h"
#include "vivirovar/utils/base64.h"

namespace vov::image {

class _meta_tag_write_object {
public:
    virtual ~_meta_tag_write_object() = default;
    virtual void put(const _serializable& object) = 0;

    static _meta_tag_write_object* create(_meta_tag& tag);
    static void put(_meta_tag& tag, const _serializable& object);
    static _meta_tag create_tag(const _serializable& object);
};

template <class T>
class _meta_tag_read_object {
public:
    virtual ~_meta_tag_read_object() = default;
    // A new T owned by the caller.
    virtual T* get() const = 0;

    static T* get(const _meta_tag& tag);
};

namespace {

template <class T>
class _meta_tag_read_object_impl final : public _meta_tag_read_object<T> {
public:
    explicit _meta_tag_read_object_impl(const _meta_tag& tag) : m_tag(&tag) {}

    T* get() const override {
        const std::string prefix = std::string(G_MTT_OBJECT) + "::";
        if (m_tag->type().compare(0, prefix.size(), prefix) != 0)
            throw std::logic_error("Invalid tag passed to _meta_tag_read_object");
        return T::deserialize(utils::base64::decode(m_tag->data()));
    }

private:
    const _meta_tag* m_tag;
};

}  // namespace

template <class T>
T* _meta_tag_read_object<T>::get(const _meta_tag& tag) {
    return _meta_tag_read_object_impl<T>(tag).get();
}

}  // namespace vov::image
