/*
 * Stores one wide text in a tag as UTF-8 and reads it back, either as wide text or narrowed to
 * Latin-1 through the charconv helpers. The kind check goes through meta_support. The size and
 * data entries have no error text, and the writer always sets the size to 1. The static helpers
 * wrap a temporary adapter per call.
 */
#include "vivirovar/meta/meta_adapter_string.h"

#include "vivirovar/meta/adapter_support.h"
#include "vivirovar/utils/charconv.h"

namespace vov::image {

namespace {

const meta_support::_kind kKind = {
    "meta::type::string",
    "zuzivu/vivirovar/meta/meta_adapter_string",
    {64, "Meta tag is not string"},
    {0, nullptr},
    {0, nullptr},
};

class _meta_tag_write_string_impl final : public _meta_tag_write_string {
public:
    explicit _meta_tag_write_string_impl(_meta_tag& tag) : m_tag(&tag) {
        meta_support::reset(*m_tag, kKind.type);
    }
    void put(const std::wstring& value) override {
        // The conversion runs before the tag is touched, so if wcs2utf8 throws, this call assigns
        // no field.
        std::string data = utils::_charconv::wcs2utf8(value);
        m_tag->type() = kKind.type;
        m_tag->size() = 1;
        m_tag->data() = std::move(data);
    }

private:
    _meta_tag* m_tag;
};

class _meta_tag_read_string_impl final : public _meta_tag_read_string {
public:
    explicit _meta_tag_read_string_impl(const _meta_tag& tag) : m_tag(&tag) { _check(); }
    // get is built on wget, so it passes the kind check and UTF-8 decoding first and then narrows.
    // For example, L"Zürich" comes back as 6 Latin-1 bytes, with ü as one byte.
    std::string get() const override { return utils::_charconv::wcs2latin1(wget()); }
    std::wstring wget() const override {
        // The check is repeated on every call because the reader refers to the tag rather than
        // holding its content.
        _check();
        return utils::_charconv::utf82wcs(m_tag->data());
    }

private:
    void _check() const { meta_support::check(*m_tag, kKind); }

    const _meta_tag* m_tag;
};

}  // namespace

_meta_tag_write_string* _meta_tag_write_string::create(_meta_tag& tag) {
    return new _meta_tag_write_string_impl(tag);
}

void _meta_tag_write_string::put(_meta_tag& tag, const std::wstring& value) {
    _meta_tag_write_string_impl(tag).put(value);
}

_meta_tag _meta_tag_write_string::create_tag(const std::wstring& value) {
    _meta_tag tag;
    put(tag, value);
    return tag;
}

_meta_tag_read_string* _meta_tag_read_string::create(const _meta_tag& tag) {
    return new _meta_tag_read_string_impl(tag);
}

std::string _meta_tag_read_string::get(const _meta_tag& tag) {
    return _meta_tag_read_string_impl(tag).get();
}

std::wstring _meta_tag_read_string::wget(const _meta_tag& tag) {
    return _meta_tag_read_string_impl(tag).wget();
}

}  // namespace vov::image
