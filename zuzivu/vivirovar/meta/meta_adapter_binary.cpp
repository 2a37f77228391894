/*
 * Stores a byte string in a tag as base64 text and reads it back, with the kind check done through
 * the shared meta_support helpers. Each writer or reader keeps a pointer to the caller's tag. The
 * static put, get and create_tag each run a short-lived adapter for one call. create returns a
 * heap adapter that the caller must delete.
 */
#include "vivirovar/meta/meta_adapter_binary.h"

#include "vivirovar/meta/adapter_support.h"
#include "vivirovar/utils/base64.h"

namespace vov::image {

namespace {

// Only the kind error has text here; the size and data entries are left empty.
const meta_support::_kind kKind = {
    "meta::type::binary",
    "zuzivu/vivirovar/meta/meta_adapter_binary",
    {65, "Metatag is not of binary type"},
    {0, nullptr},
    {0, nullptr},
};

class _meta_tag_write_binary_impl final : public _meta_tag_write_binary {
public:
    explicit _meta_tag_write_binary_impl(_meta_tag& tag) : m_tag(&tag) {
        meta_support::reset(*m_tag, kKind.type);
    }
    // The base64 text is built before any field is assigned. The type and size are set again on
    // every call, so one writer can be used for several puts, each replacing the last.
    void put(const std::string& bytes) override {
        std::string data = utils::base64::encode(bytes);
        m_tag->type() = kKind.type;
        m_tag->size() = 1;
        m_tag->data() = std::move(data);
    }

private:
    _meta_tag* m_tag;
};

class _meta_tag_read_binary_impl final : public _meta_tag_read_binary {
public:
    explicit _meta_tag_read_binary_impl(const _meta_tag& tag) : m_tag(&tag) { _check(); }
    // The kind is checked again on each call, because the reader points at the tag, which may have
    // changed since the constructor checked it.
    std::string get() const override {
        _check();
        return utils::base64::decode(m_tag->data());
    }

private:
    void _check() const { meta_support::check(*m_tag, kKind); }

    const _meta_tag* m_tag;
};

}  // namespace

_meta_tag_write_binary* _meta_tag_write_binary::create(_meta_tag& tag) {
    return new _meta_tag_write_binary_impl(tag);
}

void _meta_tag_write_binary::put(_meta_tag& tag, const std::string& bytes) {
    _meta_tag_write_binary_impl(tag).put(bytes);
}

_meta_tag _meta_tag_write_binary::create_tag(const std::string& bytes) {
    _meta_tag tag;
    put(tag, bytes);
    return tag;
}

_meta_tag_read_binary* _meta_tag_read_binary::create(const _meta_tag& tag) {
    return new _meta_tag_read_binary_impl(tag);
}

std::string _meta_tag_read_binary::get(const _meta_tag& tag) {
    return _meta_tag_read_binary_impl(tag).get();
}

}  // namespace vov::image
