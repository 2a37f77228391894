/*
 * Writes any _serializable into a tag. The type is G_MTT_OBJECT followed by the object's serial
 * type, and the data is the base64 form of its serial bytes. Unlike the other adapters, it has no
 * kind descriptor and no reader here.
 */
#include "vivirovar/meta/meta_adapter_object.h"

#include "vivirovar/meta/adapter_support.h"

namespace vov::image {

namespace {

class _meta_tag_write_object_impl final : public _meta_tag_write_object {
public:
    explicit _meta_tag_write_object_impl(_meta_tag& tag) : m_tag(&tag) {
        meta_support::reset(*m_tag, G_MTT_OBJECT);
    }
    void put(const _serializable& object) override {
        // For example, serial_type() "thumb" gives the type "meta::type::object::thumb".
        m_tag->type() = std::string(G_MTT_OBJECT) + "::" + object.serial_type();
        m_tag->size() = 1;
        m_tag->data() = utils::base64::encode(object.serial_data());
    }

private:
    _meta_tag* m_tag;
};

}  // namespace

_meta_tag_write_object* _meta_tag_write_object::create(_meta_tag& tag) {
    return new _meta_tag_write_object_impl(tag);
}

void _meta_tag_write_object::put(_meta_tag& tag, const _serializable& object) {
    _meta_tag_write_object_impl(tag).put(object);
}

_meta_tag _meta_tag_write_object::create_tag(const _serializable& object) {
    _meta_tag tag;
    put(tag, object);
    return tag;
}

}  // namespace vov::image
