#pragma once
// Raster channels: one plane of samples of an image.
//
// A _raster_channel<T> holds width x height samples row-major, rows back to
// back without gaps, so sample (x, y) is element y * width + x. The planes of
// the internal image, the results of the averaging filters and every
// temporary plane of the library are raster channels:
//
//   vov::image::_raster_channel<float> plane(width, height);   // all 0
//   float* row = plane.row_begin(y);                            // row y
//   for (auto it = plane.col_begin(x); it != plane.col_end(x); ++it) *it *= 2.f;
//
// The samples live in an automatic buffer (vivirovar: vov::utils::_copyable_
// autobuf), so planes copy deeply and large planes sit on huge pages. An
// empty plane still owns one sample: data() is never null. Negative sizes and
// rows or columns outside the plane are _brxerror_logic assertions.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "zuzivu/throwif.h"
#include "zuzivu/utils/autobuf.h"

namespace vov::image {

template <class T>
class _raster_channel {
public:
    // Walks one column: each step moves the pointer down one row.
    class col_iterator {
    public:
        col_iterator(int stride, T* pointer) : m_stride(stride), m_pointer(pointer) {}
        T& operator*() const { return *m_pointer; }
        T* operator->() const { return m_pointer; }
        col_iterator& operator++() {
            m_pointer += m_stride;
            return *this;
        }
        col_iterator operator++(int) {
            col_iterator old = *this;
            ++*this;
            return old;
        }
        T* pointer() const { return m_pointer; }
        int stride() const { return m_stride; }
        bool operator==(const col_iterator& other) const { return m_pointer == other.m_pointer; }
        bool operator!=(const col_iterator& other) const { return m_pointer != other.m_pointer; }

    private:
        int m_stride;
        T* m_pointer;
    };

    // Tag of the constructor that leaves the samples unset, for planes that
    // their maker overwrites whole.
    struct _uninitialized {};

    // A plane of width x height samples, all T(0).
    _raster_channel(int width, int height)
        : m_width(width), m_height(height), m_size(0),
          m_buffer(checked_count(width, height), utils::_zeroed{}) {
        m_size = m_buffer.size();
    }

    // A plane of width x height samples whose values are not set.
    _raster_channel(int width, int height, _uninitialized)
        : m_width(width), m_height(height), m_size(0), m_buffer(checked_count(width, height)) {
        m_size = m_buffer.size();
        if (m_size == 0) m_buffer[0] = T(0);  // the one sample of an empty plane
    }
    // The same for a maker that writes every sample before any is read: the
    // memory may be an earlier plane's, old samples and all.
    _raster_channel(int width, int height, utils::_overwritten overwritten)
        : m_width(width), m_height(height), m_size(0),
          m_buffer(checked_count(width, height), overwritten) {
        m_size = m_buffer.size();
        if (m_size == 0) m_buffer[0] = T(0);  // the one sample of an empty plane
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    // width * height.
    int size() const { return m_size; }

    T* data() { return m_buffer.data(); }
    const T* data() const { return m_buffer.data(); }
    utils::_copyable_autobuf<T>& buffer() { return m_buffer; }
    const utils::_copyable_autobuf<T>& buffer() const { return m_buffer; }

    T* row_begin(int row) {
        if (!((row >= 0) && (row < height())))
            brxthrowif_impl<_brxerror_logic>(kSource, 88,
                                             "Assertion '( row >= 0 ) && ( row < height() )'");
        return data() + std::ptrdiff_t(row) * m_width;
    }
    const T* row_begin(int row) const {
        if (!((row >= 0) && (row < height())))
            brxthrowif_impl<_brxerror_logic>(kSource, 98,
                                             "Assertion '( row >= 0 ) && ( row < height() )'");
        return data() + std::ptrdiff_t(row) * m_width;
    }

    col_iterator col_begin(int col) {
        check_col(col);
        return col_iterator(m_width, data() + col);
    }
    // One step past the last row of the column.
    col_iterator col_end(int col) {
        check_col(col);
        return col_iterator(m_width, data() + col + std::ptrdiff_t(m_width) * m_height);
    }

    // New size with fresh, unset samples (at least one); the old contents are
    // gone. A negative size throws and leaves the plane as it was.
    void resize(int width, int height) {
        if (!((width >= 0) && (height >= 0)))
            brxthrowif_impl<_brxerror_logic>(kSource, 254,
                                             "Assertion '( width >= 0 ) && ( height >= 0 )'");
        utils::_copyable_autobuf<T> fresh(std::int64_t(width) * height);
        m_buffer = std::move(fresh);
        m_width = width;
        m_height = height;
        m_size = m_buffer.size();
    }

private:
    static constexpr const char* kSource = "zuzivu/zuzivu/channel";

    static std::int64_t checked_count(int width, int height) {
        if (!((width >= 0) && (height >= 0)))
            brxthrowif_impl<_brxerror_logic>(kSource, 243,
                                             "Assertion '( width >= 0 ) && ( height >= 0 )'");
        return std::int64_t(width) * height;
    }

    void check_col(int col) const {
        if (!((col >= 0) && (col < width())))
            brxthrowif_impl<_brxerror_logic>(kSource, 201,
                                             "Assertion '( col >= 0 ) && ( col < width() )'");
    }

    int m_width;
    int m_height;
    int m_size;
    utils::_copyable_autobuf<T> m_buffer;
};

}  // namespace vov::image
