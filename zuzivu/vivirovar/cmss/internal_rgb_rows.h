#pragma once
// Rows of an internal image straight into RGB samples, in one pass.
//
// The chain a device RGB space makes from the internal image is a Matrix3
// (DEF -> linear RGB), then Render_RGB, then the space's curves, which the
// conversion folds into sample tables. This kernel runs the decoding of b, e
// and f, the matrix, the rendering and the table look-up on eight pixels at
// a time in registers, and stores the samples of a row interleaved, with the
// bits of the element-by-element path (its lanes do the elements' own
// arithmetic, operation for operation).
//
//   if (auto rows = _internal_rgb_rows::of(chain, 0, chain.size() - 1)) {
//       const color::_b2B decode(B0);
//       rows->run(decode, b, e, f, width, out, tables);   // tables: 3 x 65536
//   }

#include <cstddef>
#include <memory>
#include <optional>

#include "vivirovar/cmss/transformation_op.h"

namespace vov::color {
class _b2B;
}

namespace vov::cmss {

namespace rgb_rows_avx512 {
class _sample_search_cache;
}

class _internal_rgb_rows {
public:
    // The kernel's vector forms, with the same results: eight pixels at a
    // time (AVX2 and FMA), or sixteen (utils::cpu_has_avx512()).
    enum class _form { eight, sixteen };

    // The kernel for elements [first, last) of chain: a Matrix3, optionally
    // followed by Render_RGB, in the widest form the processor runs.
    // Nothing for any other chain, or when the processor lacks AVX2 and FMA.
    static std::optional<_internal_rgb_rows> of(const _transop_vect& chain, std::size_t first,
                                                std::size_t last);
    // The same in the given form; nothing when the processor lacks it.
    static std::optional<_internal_rgb_rows> of(const _transop_vect& chain, std::size_t first,
                                                std::size_t last, _form form);

    // n pixels of the planes b, e and f, the brightness decoded by decode,
    // into out, three samples a pixel: channel c of linear value x is
    // tables[c * 65536 + elem_mdcurves::table_index(x)]. In the sixteen-lane
    // form, 8-bit tables that never fall are searched rather than read: the
    // first 8-bit tables a kernel runs with are looked at once, and must not
    // change while it is in use.
    void run(const color::_b2B& decode, const float* b, const float* e, const float* f, int n,
             unsigned char* out, const unsigned char* tables) const;
    void run(const color::_b2B& decode, const float* b, const float* e, const float* f, int n,
             unsigned short* out, const unsigned short* tables) const;
    // The linear values themselves.
    void run(const color::_b2B& decode, const float* b, const float* e, const float* f, int n,
             float* out) const;

private:
    _internal_rgb_rows() = default;

    // Rows of the matrix.
    float m_m[3][3] = {};
    bool m_render = false;
    _form m_form = _form::eight;
    // The sixteen-lane form's search of its 8-bit tables, shared by the
    // kernel's copies.
    std::shared_ptr<rgb_rows_avx512::_sample_search_cache> m_search;
};

}  // namespace vov::cmss
