#include "vivirovar/cmss/internal_rgb_rows_avx512.h"

// GCC 12's AVX-512 intrinsics start many results from a vector that is
// initialised from itself, and warn about it wherever they are inlined.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// The lane vectors of this unit never cross a library boundary.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <immintrin.h>

#include <cstdint>
#include <type_traits>

#include "vivirovar/cmss/elem_mdcurves.h"
#include "vivirovar/cmss/internal_rgb_rows_lanes.h"
#include "vivirovar/utils/cpu_features.h"
#include "vivirovar/utils/simd_lanes.h"

// The attributes of a lambda whose body the kernel inlines.
#define VOV_AVX512_STEP __attribute__((target(VOV_AVX512_TARGET), always_inline))

namespace vov::cmss::rgb_rows_avx512 {

#if VOV_AVX512_LOOPS
namespace {

namespace simd = utils::simd;
using _constants = rgb_rows::_constants<simd::v16sf>;
using rgb_rows::pixels;
using rgb_rows::table_indices;

// Where the samples of kPixels pixels go when they are interleaved: each
// channel's samples sit in the lanes of kLaneBytes bytes of one register (a
// gathered table entry, a float, a searched sample), a sample of type T at
// element offset(c) of its lane; output register r takes its elements from
// channels 0 and 1 by one permute, then those of channel 2 by a masked one.
template <class T, int kPixels = 16, int kLaneBytes = 4, bool kGathered = true>
struct _interleaving {
    static constexpr int kLanes = 64 / int(sizeof(T));  // elements of T a register
    static constexpr int kPerLane = kLaneBytes / int(sizeof(T));
    static constexpr int kSamples = 3 * kPixels;
    static constexpr int kRegisters = (kSamples + kLanes - 1) / kLanes;
    using Index = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                                     std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint32_t>>;

    // The gathers read a 32-bit lane that ends on channel 1's and 2's
    // entry and starts on channel 0's, so that no read passes the tables'
    // ends: a sample is the first element of its lane for channel 0, the
    // last for the others.
    static constexpr int offset(int c) { return kGathered && c != 0 ? kPerLane - 1 : 0; }

    alignas(64) Index pair[kRegisters][kLanes] = {};
    alignas(64) Index third[kRegisters][kLanes] = {};
    std::uint64_t third_mask[kRegisters] = {};

    constexpr _interleaving() {
        for (int r = 0; r < kRegisters; ++r)
            for (int p = 0; p < kLanes; ++p) {
                const int at = r * kLanes + p;
                if (at >= kSamples) break;
                const int pixel = at / 3, c = at % 3;
                const int element = pixel * kPerLane + offset(c);
                if (c == 2) {
                    third[r][p] = Index(element);
                    third_mask[r] |= std::uint64_t(1) << p;
                } else {
                    pair[r][p] = Index(element + c * kLanes);
                }
            }
    }
};

template <class L>
inline constexpr L kInterleaving{};

// Samples of count pixels (at most L's) from the three channels' lanes into
// out, interleaved as L says.
template <class T, class L = _interleaving<T>>
[[gnu::target(VOV_AVX512_TARGET), gnu::always_inline]] inline void store_interleaved(const __m512i (&lanes)[3],
                                                                                      int count, T* out) {
    const L& at = kInterleaving<L>;
    int left = 3 * count;  // elements still to store
    for (int r = 0; r < L::kRegisters && left > 0; ++r, left -= L::kLanes) {
        const __m512i pair = _mm512_load_si512(at.pair[r]);
        const __m512i third = _mm512_load_si512(at.third[r]);
        const std::uint64_t mask = left >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << left) - 1;
        T* d = out + r * L::kLanes;
        if constexpr (sizeof(T) == 1) {
            __m512i v = _mm512_permutex2var_epi8(lanes[0], pair, lanes[1]);
            v = _mm512_mask_permutexvar_epi8(v, at.third_mask[r], third, lanes[2]);
            _mm512_mask_storeu_epi8(d, mask, v);
        } else if constexpr (sizeof(T) == 2) {
            __m512i v = _mm512_permutex2var_epi16(lanes[0], pair, lanes[1]);
            v = _mm512_mask_permutexvar_epi16(v, __mmask32(at.third_mask[r]), third, lanes[2]);
            _mm512_mask_storeu_epi16(d, __mmask32(mask), v);
        } else {
            __m512i v = _mm512_permutex2var_epi32(lanes[0], pair, lanes[1]);
            v = _mm512_mask_permutexvar_epi32(v, __mmask16(at.third_mask[r]), third, lanes[2]);
            _mm512_mask_storeu_epi32(d, __mmask16(mask), v);
        }
    }
}

// Channel c's table entries for sixteen linear values, each in the lane
// kInterleaving expects.
template <class T, int c>
[[gnu::target(VOV_AVX512_TARGET), gnu::always_inline]] inline __m512i gather(const T* tables, __m512 x) {
    const T* table = tables + std::size_t(c) * elem_mdcurves::TABLE_SIZE - _interleaving<T>::offset(c);
    return _mm512_i32gather_epi32(table_indices(x), table, int(sizeof(T)));
}

// Pixels ahead of the loop whose planes are fetched into the cache: the
// planes come from memory, and the processor's own prefetching leaves the
// loop waiting for them a fifth of its time.
constexpr int kPrefetchAhead = 256;

// Pixels [at, n) of the planes, sixteen at most, as the leading lanes of x
// (nothing read past n; none at all when at >= n), and a line of each plane
// ahead fetched (a prefetch never faults, also past a plane's end).
template <bool signed_zero>
[[gnu::target(VOV_AVX512_TARGET), gnu::always_inline]] inline void pixels_at(const _constants& k, const float* b,
                                                                              const float* e, const float* f, int at,
                                                                              int n, __m512 (&x)[3]) {
    const int count = n - at >= 16 ? 16 : n - at <= 0 ? 0 : n - at;
    for (const float* plane : {b, e, f})
        simd::prefetch_ahead(plane, at + kPrefetchAhead);
    pixels<signed_zero>(k, simd::load_first<__m512>(b + at, count), simd::load_first<__m512>(e + at, count),
                        simd::load_first<__m512>(f + at, count), x);
}

// The rows' loop: sixteen pixels at a time, then the last few as the
// leading lanes of sixteen (nothing written past them).
template <bool signed_zero, class T, class Lanes>
[[gnu::target(VOV_AVX512_TARGET), gnu::always_inline]] inline void for_pixels(const _constants& k, const float* b,
                                                                               const float* e, const float* f, int n,
                                                                               T* out, Lanes&& lanes_of) {
    for (int i = 0; i < n; i += 16) {
        __m512 x[3];
        pixels_at<signed_zero>(k, b, e, f, i, n, x);
        __m512i lanes[3];
        lanes_of(x, lanes);
        store_interleaved(lanes, n - i < 16 ? n - i : 16, out + 3 * std::size_t(i));
    }
}

template <class T>
[[gnu::target(VOV_AVX512_TARGET), gnu::flatten]] void run_tables(const Matrix& m, bool render, const color::_b2B& decode,
                                                   const float* b, const float* e, const float* f, int n, T* out,
                                                   const T* tables) {
    const _constants k(m, render, decode);
    for_pixels<false>(k, b, e, f, n, out, [tables](const __m512 (&x)[3], __m512i (&lanes)[3]) VOV_AVX512_STEP {
        lanes[0] = gather<T, 0>(tables, x[0]);
        lanes[1] = gather<T, 1>(tables, x[1]);
        lanes[2] = gather<T, 2>(tables, x[2]);
    });
}

// The samples of the three channels of kGroups groups of 32 pixels, in
// place of their table indices in 16-bit lanes: the search's eight steps,
// each taken for every group and channel before the next, so that the
// chains of dependent steps overlap. A step looks node k's complemented
// first index up in the registers of its channel that hold nodes
// [32 q, 32 q + 32); the average of the index and that, rounded up, is
// (index - first + 65536) / 2, whose top bit is set when index >= first,
// and the node's next one is twice it plus that bit.
template <int kGroups>
[[gnu::target(VOV_AVX512_TARGET), gnu::always_inline]] inline void search(__m512i (&v)[kGroups][3],
                                                                           const __m512i (&nodes)[3][8],
                                                                           const __m512i (&last)[3]) {
    __m512i node[kGroups][3];
    for (auto& group : node)
        for (__m512i& k : group) k = _mm512_set1_epi16(1);
    // One step of every search, first(k, registers) looking the nodes k up.
    const auto step = [&](auto first) VOV_AVX512_STEP {
        for (int g = 0; g < kGroups; ++g)
            for (int c = 0; c < 3; ++c) {
                const __m512i above = _mm512_avg_epu16(v[g][c], first(node[g][c], nodes[c]));
                // Twice the node, less -1 where the top bit is set.
                node[g][c] = _mm512_sub_epi16(_mm512_add_epi16(node[g][c], node[g][c]), _mm512_srai_epi16(above, 15));
            }
    };
    using Nodes = const __m512i (&)[8];
    for (int s = 0; s < 5; ++s)  // nodes 1 to 31
        step([](__m512i k, Nodes q) VOV_AVX512_STEP { return _mm512_permutexvar_epi16(k, q[0]); });
    step([](__m512i k, Nodes q) VOV_AVX512_STEP { return _mm512_permutexvar_epi16(k, q[1]); });  // 32 to 63
    step([](__m512i k, Nodes q) VOV_AVX512_STEP { return _mm512_permutex2var_epi16(q[2], k, q[3]); });  // 64 to 127
    step([](__m512i k, Nodes q) VOV_AVX512_STEP {
        const __m512i low = _mm512_permutex2var_epi16(q[4], k, q[5]);   // 128 to 191
        const __m512i high = _mm512_permutex2var_epi16(q[6], k, q[7]);  // 192 to 255
        return _mm512_mask_blend_epi16(_mm512_test_epi16_mask(k, _mm512_set1_epi16(64)), low, high);
    });
    // node is now 256 + the value, whose low byte is the sample; last
    // holds 256 + the last sample.
    for (int g = 0; g < kGroups; ++g)
        for (int c = 0; c < 3; ++c) v[g][c] = _mm512_min_epu16(node[g][c], last[c]);
}

// The 8-bit rows through the search, 128 pixels a step: four groups of 32,
// whose searches overlap.
[[gnu::target(VOV_AVX512_TARGET), gnu::flatten]] void run_search(const Matrix& m, bool render, const color::_b2B& decode,
                                                   const float* b, const float* e, const float* f, int n,
                                                   unsigned char* out, const _sample_search& found) {
    using L = _interleaving<unsigned char, 32, 2, false>;
    const _constants k(m, render, decode);
    __m512i nodes[3][8], last[3];
    for (int c = 0; c < 3; ++c) {
        for (int q = 0; q < 8; ++q) nodes[c][q] = _mm512_load_si512(found.nodes[c] + 32 * q);
        last[c] = _mm512_set1_epi16(short(256 + found.last[c]));
    }
    constexpr int kGroups = 4;
    for (int i = 0; i < n; i += 32 * kGroups) {
        __m256i index[kGroups][3][2];
        for (int g = 0; g < kGroups; ++g)
            for (int h = 0; h < 2; ++h) {
                __m512 x[3];
                pixels_at<false>(k, b, e, f, i + 32 * g + 16 * h, n, x);
                for (int c = 0; c < 3; ++c) index[g][c][h] = _mm512_cvtepi32_epi16(table_indices(x[c]));
            }
        __m512i lanes[kGroups][3];
        for (int g = 0; g < kGroups; ++g)
            for (int c = 0; c < 3; ++c)
                lanes[g][c] = _mm512_inserti64x4(_mm512_castsi256_si512(index[g][c][0]), index[g][c][1], 1);
        search(lanes, nodes, last);
        for (int g = 0; g < kGroups; ++g) {
            const int at = i + 32 * g;
            if (at >= n) break;
            store_interleaved<unsigned char, L>(lanes[g], n - at < 32 ? n - at : 32, out + 3 * std::size_t(at));
        }
    }
}

}  // namespace
#endif

std::optional<_sample_search> _sample_search::of(const unsigned char* tables) {
    constexpr std::size_t n = elem_mdcurves::TABLE_SIZE;
    _sample_search found;
    for (int c = 0; c < 3; ++c) {
        const unsigned char* table = tables + std::size_t(c) * n;
        // first[v]: the first index whose sample is v or more, 65535 for
        // none (the last index's own sample then bounds the search).
        std::uint16_t first[256];
        int value = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0 && table[i] < table[i - 1]) return std::nullopt;
            for (; value <= table[i]; ++value) first[value] = std::uint16_t(i);
        }
        for (; value < 256; ++value) first[value] = std::uint16_t(n - 1);
        found.last[c] = table[n - 1];
        // Node (1 << s) + p, at step s of the path p, tests value (2 p + 1) << (7 - s).
        for (int s = 0; s < 8; ++s)
            for (int p = 0; p < (1 << s); ++p)
                found.nodes[c][(1 << s) + p] = std::uint16_t(65535 - first[(2 * p + 1) << (7 - s)]);
    }
    return found;
}

const _sample_search* _sample_search_cache::of(const unsigned char* tables) {
    std::call_once(m_once, [&] {
        m_tables = tables;
        m_search = _sample_search::of(tables);
    });
    return tables == m_tables && m_search ? &*m_search : nullptr;
}

#if VOV_AVX512_LOOPS
void run(const Matrix& m, bool render, const color::_b2B& decode, const float* b, const float* e, const float* f,
         int n, unsigned char* out, const unsigned char* tables, const _sample_search* search) {
    if (search) return run_search(m, render, decode, b, e, f, n, out, *search);
    run_tables(m, render, decode, b, e, f, n, out, tables);
}

void run(const Matrix& m, bool render, const color::_b2B& decode, const float* b, const float* e, const float* f,
         int n, unsigned short* out, const unsigned short* tables) {
    run_tables(m, render, decode, b, e, f, n, out, tables);
}

[[gnu::target(VOV_AVX512_TARGET), gnu::flatten]] void run(const Matrix& m, bool render, const color::_b2B& decode, const float* b,
                                            const float* e, const float* f, int n, float* out) {
    const _constants k(m, render, decode);
    for_pixels<true>(k, b, e, f, n, out, [](const __m512 (&x)[3], __m512i (&lanes)[3]) VOV_AVX512_STEP {
        for (int c = 0; c < 3; ++c) lanes[c] = _mm512_castps_si512(x[c]);
    });
}
#endif

}  // namespace vov::cmss::rgb_rows_avx512
