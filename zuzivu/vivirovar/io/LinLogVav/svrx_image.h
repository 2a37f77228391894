#pragma once
// The images of the sVav pyramid codec and its value converters.
//
// The codec stores the planes b, e, f of an internal image as a pyramid:
// each level is a third of the size of the level above it in both
// directions, (w + 2) / 3 x (h + 2) / 3. The coarsest level (the miniature)
// is quantised directly; every finer level as integer residuals against
// the coarser level as the decoder rebuilds it, upsized by 3.
//
//   _vav_image_t   three float planes (b, e, f), owned or wrapped, with the
//                  3x resampling;
//   _quant_image_t one quantised level: int32 brightness levels, int16 e
//                  and f levels;
//   svrx_b2llv ... the conversions between values and integer levels.
//
// A level with quantisation factor q uses the brightness factor
// s_B = 0.3 * q and the chroma factor s_C = q: level = floor((value -
// prediction) * s + 0.5) and value = level * (1 / s) + prediction, all in
// single precision.

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <utility>
#include <vector>

#include "vivirovar/task_controller.h"
#include "zuzivu/utils/autobuf.h"

namespace vov::iVav {

// The largest quantisation factor of any level.
constexpr float QUANT_MAX = 10000.0f;

// Three float planes of m_width x m_height samples, row-major.
template <class T>
class _image_t {
public:
    _image_t() = default;
    // Owns three planes of its own (contents undefined).
    _image_t(int width, int height);
    // Points at three planes of width x height samples owned elsewhere.
    _image_t(int width, int height, T* chan_one, T* chan_two, T* chan_three);
    _image_t(const _image_t& other) { *this = other; }
    // Takes the other's size; copies its planes when it owns them, shares
    // them otherwise.
    _image_t& operator=(const _image_t& other);
    virtual ~_image_t() = default;

    int get_width() const { return m_width; }
    int get_height() const { return m_height; }
    int get_pixel_count() const { return m_pixel_count; }
    bool owns_components() const { return m_own; }

    // Plane 0 (b), 1 (e) or 2 (f).
    T* component(int i) { return m_components[std::size_t(i)]; }
    const T* component(int i) const { return m_components[std::size_t(i)]; }

    // Gives the image three planes of its own of its current size.
    void alloc_components();
    // Drops the planes (freeing them when owned).
    void reset_components();
    // A new size with planes of its own (kept when the size does not change).
    void recreate(int width, int height);

protected:
    int m_width = 0;
    int m_height = 0;
    int m_pixel_count = 0;
    std::vector<T*> m_components;
    std::vector<utils::_autobuf<T>> m_planes;
    bool m_own = false;
};

extern template class _image_t<float>;

// A float pyramid level with the 3x resampling.
class _vav_image_t : public _image_t<float> {
public:
    using _image_t<float>::_image_t;

    // Averages 3 x 3 blocks of src (this image's size) into dst
    // ((w + 2) / 3 x (h + 2) / 3); edge blocks over the pixels they hold.
    // Row-parallel on the pool.
    void downsize_channel_3x(const float* src, float* dst) const;

    // The 3x upsizing of a plane runs in two passes. This vertical pass
    // upsizes src (src_width x src_height samples, both at least 2, with
    // src_height == (height + 2) / 3) to height rows into columns (src_width
    // x height), row-parallel with one tick of ctl per row; upsize_line_3x
    // on each of its rows finishes the upsizing. The result does not depend
    // on the number of threads.
    static void upsize_columns_3x(float* columns, const float* src, int src_width, int src_height,
                                  int height, _task_controller& ctl = g_task_controller_dummy);

    // One line of m = (n + 2) / 3 samples (m >= 2) upsized to n.
    static void upsize_line_3x(const float* in, int n, float* out);

    static constexpr float C1 = 0.018518519f;  // 1 / 54
    static constexpr float C2 = 0.16666667f;   // 1 / 6
};

// One quantised level.
class _quant_image_t {
public:
    _quant_image_t() = default;
    _quant_image_t(int width, int height);
    _quant_image_t(const _quant_image_t& other);
    _quant_image_t& operator=(const _quant_image_t& other);
    // Moves take the planes along (the other is left empty).
    _quant_image_t(_quant_image_t&& other) noexcept { *this = std::move(other); }
    _quant_image_t& operator=(_quant_image_t&& other) noexcept {
        m_width = std::exchange(other.m_width, 0);
        m_height = std::exchange(other.m_height, 0);
        m_B = std::move(other.m_B);
        m_e = std::move(other.m_e);
        m_f = std::move(other.m_f);
        return *this;
    }
    ~_quant_image_t() = default;

    int get_width() const { return m_width; }
    int get_height() const { return m_height; }
    std::int64_t pixel_count() const { return std::int64_t(m_width) * m_height; }

    // Reallocates (contents undefined) unless the size is unchanged.
    void recreate(int width, int height);

    std::int32_t* B() { return m_B.data(); }
    std::int16_t* e() { return m_e.data(); }
    std::int16_t* f() { return m_f.data(); }
    const std::int32_t* B() const { return m_B.data(); }
    const std::int16_t* e() const { return m_e.data(); }
    const std::int16_t* f() const { return m_f.data(); }

    void _reset();

private:
    void _alloc();

    int m_width = 0;
    int m_height = 0;
    utils::_autobuf<std::int32_t> m_B;
    utils::_autobuf<std::int16_t> m_e;
    utils::_autobuf<std::int16_t> m_f;
};

// Sizes the levels for an image of width x height: the last element full
// size, each earlier one the reduced size of the next. Levels that already
// have their size keep their arrays.
void _svrx_scheme(std::vector<_quant_image_t>& quants, int width, int height);

// Value ranges over quantised levels (the encoder passes the residual
// levels); width and height are those of the last level.
class _svrx_stats {
public:
    explicit _svrx_stats(const std::vector<_quant_image_t>& levels);

    std::pair<std::int32_t, std::int32_t> B() const { return {m_B_min, m_B_max}; }
    std::pair<std::int16_t, std::int16_t> e() const { return {m_e_min, m_e_max}; }
    std::pair<std::int16_t, std::int16_t> f() const { return {m_f_min, m_f_max}; }
    std::size_t width() const { return m_width; }
    std::size_t height() const { return m_height; }
    std::size_t sample_count() const { return m_samples; }

    friend std::ostream& operator<<(std::ostream& out, const _svrx_stats& stats);

private:
    _svrx_stats() = default;

    std::int32_t m_B_min = 2147483647;
    std::int32_t m_B_max = -2147483647 - 1;
    std::int16_t m_e_min = 32767;
    std::int16_t m_e_max = -32768;
    std::int16_t m_f_min = 32767;
    std::int16_t m_f_max = -32768;
    std::size_t m_width = 0;
    std::size_t m_height = 0;
    std::size_t m_samples = 0;
};

namespace detail {
// floor(x + 0.5) as an integer of type I (int16 or int32), saturated at I's
// limits, a NaN giving the lowest (the rounding is done in float, as the
// stored levels always were). Written without branches or library calls so
// that loops over it vectorise: the value is first held inside the range
// where the conversion to int32 is defined, and floor comes from that
// truncation.
template <class I>
inline I round_level(float x) {
    static_assert(sizeof(I) <= sizeof(std::int32_t));
    constexpr float lo = float(std::numeric_limits<I>::min());
    constexpr float hi = float(std::numeric_limits<I>::max());  // 2^31 for int32
    constexpr float top = sizeof(I) == 4 ? 2147483520.0f : hi;  // the float below 2^31
    const float y = x + 0.5f;
    float c = y > lo ? y : lo;
    c = c < top ? c : top;
    // Both conversions run unconditionally (on values inside the range), so
    // that the selects need no branches.
    const float t = float(std::int32_t(c));
    const float r = t - (t > c ? 1.0f : 0.0f);
    const std::int32_t v = std::int32_t(r);
    const std::int32_t above = r > lo ? v : std::int32_t(std::numeric_limits<I>::min());
    return static_cast<I>(y >= hi ? std::int32_t(std::numeric_limits<I>::max()) : above);
}
}  // namespace detail

// Brightness residual level with factor s (> 0).
class svrx_b2llv {
public:
    explicit svrx_b2llv(float quant_val);
    std::int32_t operator()(float value, float prediction) const {
        return detail::round_level<std::int32_t>((value - prediction) * m_quant);
    }
    // The miniature: no prediction.
    std::int32_t operator()(float value) const {
        return detail::round_level<std::int32_t>(value * m_quant);
    }

private:
    float m_quant;
};

// Chroma residual level with factor s; levels outside the int16 range clamp.
class svrx_ef2llv {
public:
    explicit svrx_ef2llv(float quant_val) : m_quant(quant_val) {}
    std::int16_t operator()(float value, float prediction) const {
        return detail::round_level<std::int16_t>((value - prediction) * m_quant);
    }
    std::int16_t operator()(float value) const {
        return detail::round_level<std::int16_t>(value * m_quant);
    }

private:
    float m_quant;
};

// Brightness value of a level with factor s (> 1).
class svrx_llv2b {
public:
    explicit svrx_llv2b(float quant_val);
    float operator()(std::int32_t level, float prediction) const {
        return float(level) * m_dequant_reciprocal + prediction;
    }
    float operator()(std::int32_t level) const { return float(level) * m_dequant_reciprocal; }

private:
    float m_dequant_reciprocal;
};

// Chroma value of a level with factor s (> 1).
class svrx_llv2ef {
public:
    explicit svrx_llv2ef(float quant_val);
    float operator()(std::int16_t level, float prediction) const {
        return float(level) * m_dequant_reciprocal + prediction;
    }
    float operator()(std::int16_t level) const { return float(level) * m_dequant_reciprocal; }

private:
    float m_dequant_reciprocal;
};

// The brightness factor s_B of a level with quantisation factor q.
inline float brightness_factor(float q) { return 0.3f * q; }

}  // namespace vov::iVav
