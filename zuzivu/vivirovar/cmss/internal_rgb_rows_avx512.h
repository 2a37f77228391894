#pragma once
// The one-pass kernel of internal_rgb_rows.h on sixteen pixels at a time,
// for processors with utils::cpu_has_avx512(): the same arithmetic lane for
// lane, the sample tables read by gathers, the samples interleaved in
// registers and stored a group at a time.

#include <cstdint>
#include <mutex>
#include <optional>

#include "vivirovar/color.h"

namespace vov::cmss::rgb_rows_avx512 {

using Matrix = float[3][3];

// 8-bit samples found from their tables without reading them, for tables
// that never decrease (a transfer curve's): channel c's sample for index i
// is the largest v with first[c][v] <= i, which eight steps of a binary
// search over the values find in registers. The firsts are kept in the
// order the search visits them.
struct _sample_search {
    // Node k of the search (1 to 255) holds the first index of the value
    // whose bits the path to k leaves, complemented (65535 - first); the
    // firsts of values the table never reaches are taken as 65535, and the
    // last entry bounds the result.
    alignas(64) std::uint16_t nodes[3][256] = {};
    std::uint16_t last[3] = {};

    // Nothing when a channel's table decreases somewhere.
    static std::optional<_sample_search> of(const unsigned char* tables);
};

// The search of the first tables a kernel runs with, made once, the first
// time, for all the threads that run it.
class _sample_search_cache {
public:
    // The search of tables when they are the first and can be searched;
    // null otherwise (the tables are then read as they are). The tables a
    // kernel first runs with must not change while it is in use.
    const _sample_search* of(const unsigned char* tables);

private:
    std::once_flag m_once;
    const unsigned char* m_tables = nullptr;
    std::optional<_sample_search> m_search;
};

// Pixels [0, n) of the planes b, e and f through the matrix m (rows), the
// rendering when render is set, then channel c of linear value x as
// tables[c * 65536 + elem_mdcurves::table_index(x)]; three samples a pixel.
// With search set, the 8-bit samples come from it rather than from the tables.
void run(const Matrix& m, bool render, const color::_b2B& decode, const float* b, const float* e, const float* f,
         int n, unsigned char* out, const unsigned char* tables, const _sample_search* search);
void run(const Matrix& m, bool render, const color::_b2B& decode, const float* b, const float* e, const float* f,
         int n, unsigned short* out, const unsigned short* tables);
// The linear values themselves.
void run(const Matrix& m, bool render, const color::_b2B& decode, const float* b, const float* e, const float* f,
         int n, float* out);

}  // namespace vov::cmss::rgb_rows_avx512
