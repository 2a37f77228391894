/*
 * Stores an operation-history record in a tag through the record's own stream operators and reads
 * it back the same way. The writer sets the size to the record's operation count. The reader
 * checks kind and size through meta_support before it parses. The static helpers wrap a temporary
 * adapter. create returns a heap adapter that the caller must delete.
 */
#include "vivirovar/meta/meta_adapter_history.h"

#include <sstream>

#include "vivirovar/meta/adapter_support.h"

namespace vov::image {

namespace {

const meta_support::_kind kKind = {
    "meta::type::history",
    "zuzivu/vivirovar/meta/meta_adapter_history",
    {64, "Meta tag is not history operations"},
    {72, "Incorrect size of history operations metatag"},
    {0, nullptr},
};

class _meta_tag_write_history_impl final : public _meta_tag_write_history {
public:
    explicit _meta_tag_write_history_impl(_meta_tag& tag) : m_tag(&tag) {
        meta_support::reset(*m_tag, kKind.type);
    }
    // The record is formatted before any field is assigned, so a failure while streaming leaves
    // the tag as the constructor's reset left it.
    void put(const _history_op& record) override {
        std::ostringstream out;
        out << record;
        m_tag->type() = kKind.type;
        // A record of three operations gives size 3. A record with no operations gives size 0,
        // which the reader's size check refuses.
        m_tag->size() = record.get_operations().size();
        m_tag->data() = out.str();
    }

private:
    _meta_tag* m_tag;
};

class _meta_tag_read_history_impl final : public _meta_tag_read_history {
public:
    explicit _meta_tag_read_history_impl(const _meta_tag& tag) : m_tag(&tag) { _check(); }
    _history_op get() const override {
        // The check is repeated on every call because the tag is referenced, not held, and may
        // have been changed after construction.
        _check();
        _history_op record;
        std::istringstream in(m_tag->data());
        in >> record;  // the record's reader reports its own failures
        return record;
    }

private:
    void _check() const { meta_support::check(*m_tag, kKind); }

    const _meta_tag* m_tag;
};

}  // namespace

_meta_tag_write_history* _meta_tag_write_history::create(_meta_tag& tag) {
    return new _meta_tag_write_history_impl(tag);
}

void _meta_tag_write_history::put(_meta_tag& tag, const _history_op& record) {
    _meta_tag_write_history_impl(tag).put(record);
}

_meta_tag _meta_tag_write_history::create_tag(const _history_op& record) {
    _meta_tag tag;
    put(tag, record);
    return tag;
}

_meta_tag_read_history* _meta_tag_read_history::create(const _meta_tag& tag) {
    return new _meta_tag_read_history_impl(tag);
}

_history_op _meta_tag_read_history::get(const _meta_tag& tag) {
    return _meta_tag_read_history_impl(tag).get();
}

}  // namespace vov::image
