#pragma once
// Owns pipeline elements while a list of them is being built.
//
// Builders append new elements as they make them; if anything throws on the
// way, the holder deletes what was made. release() hands the elements over
// as a _transop_vect in the order appended:
//
//   _transop_holder chain;
//   chain.add(create_matrix3(columns));
//   chain.add(convertor.build_conversion());   // takes a whole list over
//   return chain.release();

#include <memory>
#include <vector>

#include "vivirovar/cmss/transformation_op.h"

namespace vov::cmss {

class _transop_holder {
public:
    _transop_holder() = default;
    _transop_holder(const _transop_holder&) = delete;
    _transop_holder& operator=(const _transop_holder&) = delete;

    // Takes one element over, deleting it when the list cannot grow; null
    // is ignored.
    void add(_transformation_op_itf* op) { add(std::unique_ptr<_transformation_op_itf>(op)); }
    template <class T>
    void add(std::unique_ptr<T> op) {
        if (op) m_ops.emplace_back(std::move(op));
    }
    // Takes every element of the list over, in its order.
    void add(const _transop_vect& ops) {
        for (std::size_t k = 0; k < ops.size(); ++k) {
            try {
                add(ops[k]);
            } catch (...) {
                // Nothing of the list may be left without an owner.
                for (std::size_t j = k + 1; j < ops.size(); ++j) delete ops[j];
                throw;
            }
        }
    }

    std::size_t size() const { return m_ops.size(); }

    // The elements in order; the caller owns them and the holder is empty.
    _transop_vect release() {
        _transop_vect out;
        out.reserve(m_ops.size());
        for (auto& op : m_ops) out.push_back(op.get());
        for (auto& op : m_ops) op.release();
        m_ops.clear();
        return out;
    }

private:
    std::vector<std::unique_ptr<_transformation_op_itf>> m_ops;
};

}  // namespace vov::cmss
