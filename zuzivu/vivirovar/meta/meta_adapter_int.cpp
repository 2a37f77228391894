/*
 * Writes int values into a tag as text and reads them back. Formatting, parsing and the kind and
 * size checks are all done by meta_support with the kind descriptor below. Writers and readers
 * share no state beyond the pointer to the caller's tag, which must outlive them. The static
 * helpers make a temporary adapter per call. create_tag starts from a default-constructed tag, so
 * the result holds only the given values.
 */
#include "vivirovar/meta/meta_adapter_int.h"


#include "vivirovar/meta/adapter_support.h"

namespace vov::image {

namespace {

// All three error entries have text: a wrong kind, a wrong size and unparsable data each have
// their own message.
const meta_support::_kind kKind = {
    "meta::type::integer",
    "zuzivu/vivirovar/meta/meta_adapter_int",
    {81, "Meta tag is not integer"},
    {89, "Incorrect size of integer metatag"},
    {104, "Incorrect data of integer metatag"},
};

class _meta_tag_write_int_impl final : public _meta_tag_write_int {
public:
    explicit _meta_tag_write_int_impl(_meta_tag& tag) : m_tag(&tag) {
        meta_support::reset(*m_tag, kKind.type);
    }
    // One int is encoded as a one-element array, so put(7) writes exactly what mput({7}) writes.
    void put(int value) override { meta_support::encode(*m_tag, kKind, &value, 1); }
    void mput(const std::vector<int>& values) override {
        meta_support::encode(*m_tag, kKind, values.data(), values.size());
    }

private:
    _meta_tag* m_tag;
};

class _meta_tag_read_int_impl final : public _meta_tag_read_int {
public:
    explicit _meta_tag_read_int_impl(const _meta_tag& tag) : m_tag(&tag) { _check(); }
    // _check runs only in the constructor; get and mget instead pass the kind descriptor on to the
    // decoders.
    int get() const override { return meta_support::decode_first<int>(*m_tag, kKind); }
    std::vector<int> mget() const override {
        return meta_support::decode_all<int>(*m_tag, kKind);
    }

private:
    void _check() const { meta_support::check(*m_tag, kKind); }

    const _meta_tag* m_tag;
};

}  // namespace

_meta_tag_write_int* _meta_tag_write_int::create(_meta_tag& tag) {
    return new _meta_tag_write_int_impl(tag);
}

void _meta_tag_write_int::put(_meta_tag& tag, int value) {
    _meta_tag_write_int_impl(tag).put(value);
}

void _meta_tag_write_int::mput(_meta_tag& tag, const std::vector<int>& values) {
    _meta_tag_write_int_impl(tag).mput(values);
}

_meta_tag _meta_tag_write_int::create_tag(int value) {
    _meta_tag tag;
    put(tag, value);
    return tag;
}

_meta_tag _meta_tag_write_int::create_tag(const std::vector<int>& values) {
    _meta_tag tag;
    mput(tag, values);
    return tag;
}

_meta_tag_read_int* _meta_tag_read_int::create(const _meta_tag& tag) {
    return new _meta_tag_read_int_impl(tag);
}

int _meta_tag_read_int::get(const _meta_tag& tag) {
    return _meta_tag_read_int_impl(tag).get();
}

std::vector<int> _meta_tag_read_int::mget(const _meta_tag& tag) {
    return _meta_tag_read_int_impl(tag).mget();
}

}  // namespace vov::image
