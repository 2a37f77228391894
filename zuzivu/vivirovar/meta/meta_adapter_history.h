#pragma once
// Writer and reader of history tags ("meta::type::history").
//
// The tag holds one operation-history record in its text form
// (vivirovar/history_op.h); its size is the record's number of operations:
//
//   _meta_tag tag = _meta_tag_write_history::create_tag(record);
//   _history_op back = _meta_tag_read_history::get(tag);
//
// The reader throws _brxerror_runtime "Meta tag is not history operations"
// for another kind, "Incorrect size of history operations metatag" for a
// record without operations, and passes on the record reader's errors.
// Adapters refer to their tag, which must outlive them.

#include "vivirovar/history_op.h"
#include "vivirovar/meta_tag.h"

namespace vov::image {

class _meta_tag_write_history {
public:
    virtual ~_meta_tag_write_history() = default;
    virtual void put(const _history_op& record) = 0;

    static _meta_tag_write_history* create(_meta_tag& tag);
    static void put(_meta_tag& tag, const _history_op& record);
    static _meta_tag create_tag(const _history_op& record);
};

class _meta_tag_read_history {
public:
    virtual ~_meta_tag_read_history() = default;
    virtual _history_op get() const = 0;

    static _meta_tag_read_history* create(const _meta_tag& tag);
    static _history_op get(const _meta_tag& tag);
};

}  // namespace vov::image
