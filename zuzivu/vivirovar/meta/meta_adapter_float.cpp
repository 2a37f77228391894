/*
 * Writes float values into a tag and reads them back. The text form, parsing and validation are
 * left to meta_support's encode, decode_first, decode_all and check, driven by the kind descriptor
 * below. Each adapter shares only a pointer to the caller's tag. The static helpers build a
 * temporary adapter per call. create_tag fills a freshly constructed tag through put or mput, so
 * no earlier content can reach the result.
 */
#include "vivirovar/meta/meta_adapter_float.h"


#include "vivirovar/meta/adapter_support.h"

namespace vov::image {

namespace {

// The three error entries are, in order, for a wrong kind, a wrong size and text that does not
// hold the values.
const meta_support::_kind kKind = {
    "meta::type::float",
    "zuzivu/vivirovar/meta/meta_adapter_float",
    {84, "Meta tag is not float"},
    {90, "Incorrect size of float metatag"},
    {105, "Incorrect data of float metatag"},
};

class _meta_tag_write_float_impl final : public _meta_tag_write_float {
public:
    explicit _meta_tag_write_float_impl(_meta_tag& tag) : m_tag(&tag) {
        meta_support::reset(*m_tag, kKind.type);
    }
    // A single value is passed as a one-element array, so put(1.5f) and mput({1.5f}) produce the
    // same tag.
    void put(float value) override { meta_support::encode(*m_tag, kKind, &value, 1); }
    void mput(const std::vector<float>& values) override {
        meta_support::encode(*m_tag, kKind, values.data(), values.size());
    }

private:
    _meta_tag* m_tag;
};

class _meta_tag_read_float_impl final : public _meta_tag_read_float {
public:
    // The constructor checks at once, so create throws for a tag of another kind instead of
    // returning a reader.
    explicit _meta_tag_read_float_impl(const _meta_tag& tag) : m_tag(&tag) { _check(); }
    float get() const override { return meta_support::decode_first<float>(*m_tag, kKind); }
    std::vector<float> mget() const override {
        return meta_support::decode_all<float>(*m_tag, kKind);
    }

private:
    void _check() const { meta_support::check(*m_tag, kKind); }

    const _meta_tag* m_tag;
};

}  // namespace

_meta_tag_write_float* _meta_tag_write_float::create(_meta_tag& tag) {
    return new _meta_tag_write_float_impl(tag);
}

void _meta_tag_write_float::put(_meta_tag& tag, float value) {
    _meta_tag_write_float_impl(tag).put(value);
}

void _meta_tag_write_float::mput(_meta_tag& tag, const std::vector<float>& values) {
    _meta_tag_write_float_impl(tag).mput(values);
}

_meta_tag _meta_tag_write_float::create_tag(float value) {
    _meta_tag tag;
    put(tag, value);
    return tag;
}

_meta_tag _meta_tag_write_float::create_tag(const std::vector<float>& values) {
    _meta_tag tag;
    mput(tag, values);
    return tag;
}

_meta_tag_read_float* _meta_tag_read_float::create(const _meta_tag& tag) {
    return new _meta_tag_read_float_impl(tag);
}

float _meta_tag_read_float::get(const _meta_tag& tag) {
    return _meta_tag_read_float_impl(tag).get();
}

std::vector<float> _meta_tag_read_float::mget(const _meta_tag& tag) {
    return _meta_tag_read_float_impl(tag).mget();
}

}  // namespace vov::image
