/*
 * Writes _rational values into a tag and reads them back. It uses the same meta_support encode,
 * decode and check helpers as the integer and float adapters; only the kind descriptor and the
 * value type differ. A writer resets its tag when built, and each put or mput then replaces the
 * content. A reader checks its tag when built and decodes on each get or mget.
 */
#include "vivirovar/meta/meta_adapter_rational.h"


#include "vivirovar/meta/adapter_support.h"

namespace vov::image {

namespace {

// Unlike the binary and string kinds, all three entries carry text, so a wrong kind, a wrong size
// and bad data each produce their own message.
const meta_support::_kind kKind = {
    "meta::type::rational",
    "zuzivu/vivirovar/meta/meta_adapter_rational",
    {87, "Meta tag is not rational"},
    {95, "Incorrect size of rational metatag"},
    {113, "Incorrect data of rational metatag"},
};

class _meta_tag_write_rational_impl final : public _meta_tag_write_rational {
public:
    explicit _meta_tag_write_rational_impl(_meta_tag& tag) : m_tag(&tag) {
        meta_support::reset(*m_tag, kKind.type);
    }
    // put is mput over a one-element array, so a single 3/4 is encoded exactly as mput({3/4})
    // would encode it.
    void put(const _rational& value) override { meta_support::encode(*m_tag, kKind, &value, 1); }
    void mput(const std::vector<_rational>& values) override {
        meta_support::encode(*m_tag, kKind, values.data(), values.size());
    }

private:
    _meta_tag* m_tag;
};

class _meta_tag_read_rational_impl final : public _meta_tag_read_rational {
public:
    explicit _meta_tag_read_rational_impl(const _meta_tag& tag) : m_tag(&tag) { _check(); }
    // get yields only the first value even when size is larger; mget returns all of them in stored
    // order.
    _rational get() const override { return meta_support::decode_first<_rational>(*m_tag, kKind); }
    std::vector<_rational> mget() const override {
        return meta_support::decode_all<_rational>(*m_tag, kKind);
    }

private:
    void _check() const { meta_support::check(*m_tag, kKind); }

    const _meta_tag* m_tag;
};

}  // namespace

_meta_tag_write_rational* _meta_tag_write_rational::create(_meta_tag& tag) {
    return new _meta_tag_write_rational_impl(tag);
}

void _meta_tag_write_rational::put(_meta_tag& tag, const _rational& value) {
    _meta_tag_write_rational_impl(tag).put(value);
}

void _meta_tag_write_rational::mput(_meta_tag& tag, const std::vector<_rational>& values) {
    _meta_tag_write_rational_impl(tag).mput(values);
}

// The tag is built fresh and locally, so the result never carries fields left over from another
// tag.
_meta_tag _meta_tag_write_rational::create_tag(const _rational& value) {
    _meta_tag tag;
    put(tag, value);
    return tag;
}

_meta_tag _meta_tag_write_rational::create_tag(const std::vector<_rational>& values) {
    _meta_tag tag;
    mput(tag, values);
    return tag;
}

_meta_tag_read_rational* _meta_tag_read_rational::create(const _meta_tag& tag) {
    return new _meta_tag_read_rational_impl(tag);
}

_rational _meta_tag_read_rational::get(const _meta_tag& tag) {
    return _meta_tag_read_rational_impl(tag).get();
}

std::vector<_rational> _meta_tag_read_rational::mget(const _meta_tag& tag) {
    return _meta_tag_read_rational_impl(tag).mget();
}

}  // namespace vov::image
