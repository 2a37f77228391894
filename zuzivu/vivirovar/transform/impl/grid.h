#pragma once
// Chromaticity grids: a costly map of chromaticity (e, f) tabulated once on a
// square grid and applied to every pixel by bilinear look-up.
//
// A colour operation that changes each pixel's chromaticity by a function of
// (e, f) alone writes that function as a converter and hands it to a pixel
// pass, which evaluates it at every node of the grid and then moves every
// pixel to the value interpolated from the four nodes around it:
//
//   class _converter_rotate : public grid::_converter_itf<grid::_point_2d> {
//   public:
//       grid::_point_2d run(const grid::_point_2d& p) const override;   // new (e, f)
//   };
//   _ef2ef_grid_converter::run(image, ctl, _converter_rotate(), mask);  // scale 100
//
// A grid of scale s has 2 s + 3 nodes per side, spaced 1 / s, from
// -1 - 1/s to 1 + 1/s on both axes; node j of an axis stands for
// (j - 1) / s - 1, so white (0, 0) is node (s + 1, s + 1) and a pixel exactly
// on a node takes that node's value. Coordinates from 1 + 1/s up read the node
// at +1, those at or below -1 - 1/s the node at -1, and those between -1 - 1/s
// and -1 are extrapolated from the nodes at -1 and -1 + 1/s.
//
// A converter's run is const and called from several threads at once, exactly
// once per node, before any pixel changes; an error it throws reaches the
// caller with the image untouched. The pixel pass runs row-parallel with one
// tick per row before the row is touched, so a cancellation leaves whole rows
// converted or untouched. Pixels whose e or f is not finite stay as they are.
//
// Masks (a plane of the image's size, or null; see
// vivirovar/transformbase/transform_mask.h): a sample m <= 0 keeps the pixel,
// others move it to m * new + (1 - m) * old, unclamped (2 moves it twice as
// far).

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <tbb/blocked_range.h>

#include "vivirovar/internal_image.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/channel.h"
#include "zuzivu/threads.h"
#include "zuzivu/utils/autobuf.h"

namespace vov::transformation {

namespace grid {

// A chromaticity: a grid node handed to a converter, and a 2-D result.
struct _point_2d {
    float e;
    float f;
};

// A 3-D result: the factor on linear brightness B, then the new (e, f).
struct _point_3d {
    float s;
    float e;
    float f;
};

// The map a grid tabulates: what a pixel of chromaticity exactly p becomes.
// p ranges over the whole grid, corners outside the unit circle included.
template <class T>
class _converter_itf {
public:
    virtual ~_converter_itf() = default;
    virtual T run(const _point_2d& p) const = 0;
};

// Where a coordinate falls on one axis: the lower node n and the weight t of
// the node above it.
struct _cell {
    int n;
    float t;
};

// The arithmetic of the look-up, written once for one value (F float, I int)
// and for the lanes of a vector (F and I vectors of float and int of the
// same width), so that every form gives the same bits.
namespace lanes {

// A value, or every lane, converted to To (float to int truncates towards
// zero).
template <class To, class From>
[[gnu::always_inline]] inline To convert(const From& x) {
    if constexpr (std::is_arithmetic_v<From>)
        return To(x);
    else
        return __builtin_convertvector(x, To);
}

// The cell of the coordinates x on a table of the given scale and size (see
// _table::cell).
template <class F, class I>
[[gnu::always_inline]] inline void cell(const F& x, int scale, int size, I& n, F& t) {
    const float s = float(scale);
    F scaled = (x + 1.f) * s;
    scaled = scaled > -2.f ? scaled : F{} - 2.f;
    scaled = scaled > float(size) ? F{} + float(size) : scaled;
    const I k = convert<I>(scaled);
    const I above = k + 1;
    const F lower = convert<F>(k);
    const F inside = (x - (lower / s - 1.f)) * s;
    const auto below_first = above <= 0, beyond_last = above > size - 2;
    const auto outside = below_first | beyond_last;
    n = below_first ? I{} + 1 : beyond_last ? I{} + (size - 2) : above;
    t = outside ? F{} : inside;
}

// v = tf (te a11 + (1 - te) a10) + (1 - tf) (te a01 + (1 - te) a00).
template <class F>
[[gnu::always_inline]] inline void blend(const F& a00, const F& a01, const F& a10, const F& a11,
                                         const F& te, const F& tf, F& v) {
    v = tf * (te * a11 + (1.f - te) * a10) + (1.f - tf) * (te * a01 + (1.f - te) * a00);
}

}  // namespace lanes

// The table of a converter's values at every node, rows following f and
// columns following e (the node of row i and column j at i * size + j).
template <class T>
class _table {
public:
    // Grid spacing 1 / scale, scale >= 1.
    explicit _table(int scale)
        : m_scale(scale), m_size(2 * scale + 3), m_points(std::int64_t(m_size) * m_size) {}

    int scale() const { return m_scale; }
    int size() const { return m_size; }
    const T* points() const { return m_points.data(); }

    // The coordinate of node j on either axis.
    float node(int j) const { return float(j - 1) / float(m_scale) - 1.f; }

    // Evaluates the converter at every node, rows in parallel on the
    // library's pool; reports no progress.
    void fill(const _converter_itf<T>& converter) {
        T* const points = m_points.data();
        threads::parallel_for_limits(tbb::blocked_range<int>(0, m_size, 1),
                                     [&](const tbb::blocked_range<int>& rows) {
                                         for (int i = rows.begin(); i != rows.end(); ++i) {
                                             const float f = node(i);
                                             T* row = points + std::ptrdiff_t(i) * m_size;
                                             for (int j = 0; j < m_size; ++j)
                                                 row[j] = converter.run({node(j), f});
                                         }
                                     });
    }

    // The cell of coordinate x. The product is clamped in float before it
    // becomes an integer, so no x can overflow it (a NaN reads the node at -1;
    // the pixel passes leave such pixels alone before they get here).
    _cell cell(float x) const {
        _cell c;
        lanes::cell(x, m_scale, m_size, c.n, c.t);
        return c;
    }

    // The value at chromaticity (e, f), both finite: bilinear between the
    // four nodes of its cell (or extrapolated, see above).
    T at(float e, float f) const {
        const _cell ce = cell(e);
        const _cell cf = cell(f);
        const T* p0 = m_points.data() + std::ptrdiff_t(cf.n) * m_size + ce.n;
        return blend(p0, p0 + m_size, ce.t, cf.t);
    }

    // Component by component: tf (te p1[1] + (1 - te) p1[0]) + (1 - tf) (te p0[1] + (1 - te) p0[0]).
    static T blend(const T* p0, const T* p1, float te, float tf);

private:
    int m_scale;
    int m_size;
    utils::_autobuf<T> m_points;
};

inline float blend_1(float a00, float a01, float a10, float a11, float te, float tf) {
    float v;
    lanes::blend(a00, a01, a10, a11, te, tf, v);
    return v;
}

template <>
inline _point_2d _table<_point_2d>::blend(const _point_2d* p0, const _point_2d* p1, float te,
                                          float tf) {
    return {blend_1(p0[0].e, p0[1].e, p1[0].e, p1[1].e, te, tf),
            blend_1(p0[0].f, p0[1].f, p1[0].f, p1[1].f, te, tf)};
}

template <>
inline _point_3d _table<_point_3d>::blend(const _point_3d* p0, const _point_3d* p1, float te,
                                          float tf) {
    return {blend_1(p0[0].s, p0[1].s, p1[0].s, p1[1].s, te, tf),
            blend_1(p0[0].e, p0[1].e, p1[0].e, p1[1].e, te, tf),
            blend_1(p0[0].f, p0[1].f, p1[0].f, p1[1].f, te, tf)};
}

}  // namespace grid

// The 2-D pixel pass: new (e, f) of every pixel from the table of a
// converter over its chromaticity; plane b and B0 stay.
class _ef2ef_grid_converter {
public:
    // Tabulates the converter at scale 100 (203 x 203 nodes) and applies it.
    static void run(image::_internal_image& image, _task_controller& ctl,
                    const grid::_converter_itf<grid::_point_2d>& converter,
                    const image::_raster_channel<float>* mask);
    // The same at another scale (size 2 * scale + 3).
    static void run(image::_internal_image& image, _task_controller& ctl,
                    const grid::_converter_itf<grid::_point_2d>& converter,
                    const image::_raster_channel<float>* mask, int scale);
    // Applies a filled table.
    static void apply(image::_internal_image& image, _task_controller& ctl,
                      const grid::_table<grid::_point_2d>& table,
                      const image::_raster_channel<float>* mask);
};

// The 3-D pixel pass at scale 100: each row converted to linear Vav, every
// pixel's B multiplied by the factor and (e, f) replaced (with a mask m > 0:
// B * (1 + m (s - 1)) and the blend of e and f), and the whole row written
// back through vav, skipped pixels included.
void wb_run_3d(image::_internal_image& image, _task_controller& ctl,
               const grid::_converter_itf<grid::_point_3d>& converter,
               const image::_raster_channel<float>* mask);

}  // namespace vov::transformation
