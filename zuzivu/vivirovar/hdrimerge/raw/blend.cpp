/*
 * Decides how much of each result pixel a merge step takes from the base frame. The constructor
 * classifies every pixel and sets its weight in one row-parallel pass. It then scans the mask in
 * row-major order. Each moving-object region still unvisited is passed through _fill twice: first
 * to learn whether it borders clipping, then to write its class and weight.
 */
#include "vivirovar/hdrimerge/raw/blend.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "zuzivu/threads.h"
#include "zuzivu/throwif.h"

namespace vov::hdri {

namespace {

constexpr const char* kSource = "hdrimerge/raw/blend";

// Classes 128, 192 and 224 are final. Class 2 only marks a region during its first fill, and the
// second fill turns that region's 2s into 4.
enum : unsigned char {
    kAberrant = 1,
    kAberrantSeen = 2,
    kRetouched = 4,
    kBaseOverSource = 128,
    kSourceClipped = 192,
    kSourceInvalid = 224,
};

// A sixth of a stop either way.
constexpr float kRatioLow = 0.8908987f;
constexpr float kRatioHigh = 1.1224620f;

inline float largest(const float* p) { return std::max(std::max(p[0], p[1]), p[2]); }
inline float smallest(const float* p) { return std::min(std::min(p[0], p[1]), p[2]); }

}  // namespace

_blend::_blend(const _merge_image& base, const _merge_image& source, float A, float B,
               _task_controller& ctl)
    : m_width(base.width()), m_height(base.height()), m_weights(m_width, m_height),
      m_mask(m_width, m_height) {
    const float hi = 0.9f * A;
    const float lo = 0.45f * A;
    // For example, A = 4 and B = 4 give T = max(0.03, 0.45) = 0.45 and zmax = 0.5.
    const float T = std::max(0.03f * A / B, 0.1125f * A);
    const float zmax = 1.f / std::sqrt(B);
    const float* pa = base.image()->get_raster().data();
    const float* ps = source.image()->get_raster().data();
    float* weights = m_weights.data();
    unsigned char* mask = m_mask.data();
    const int w = m_width;
    // Each row writes only its own mask and weight slots, so the rows need no locking; this pass
    // reports no progress to ctl.
    threads::parallel_for_rows(g_task_controller_dummy, m_height, [&](int row) {
        const std::ptrdiff_t first = std::ptrdiff_t(row) * w;
        for (std::ptrdiff_t i = first; i < first + w; ++i) {
            const float a = largest(pa + 3 * i);
            const float s = largest(ps + 3 * i);
            if (a > A) {
                mask[i] = kBaseOverSource;
                weights[i] = 1.f;
                continue;
            }
            if (s > hi) {
                mask[i] = kSourceClipped;
                weights[i] = 1.f;
                continue;
            }
            if (smallest(ps + 3 * i) < -std::numeric_limits<float>::min()) {
                mask[i] = kSourceInvalid;
                weights[i] = 1.f;
                continue;
            }
            // The clamp turns the infinite quotient of a zero base and a positive source into the
            // largest float. With T = 0.45, a = 0.5 and s = 0.6 give a ratio of 1.2, which exceeds
            // kRatioHigh and makes the pixel class 1.
            const float ratio = std::min(s / a, std::numeric_limits<float>::max());
            mask[i] = (a >= T && (ratio < kRatioLow || ratio > kRatioHigh)) ? kAberrant : 0;
            const float y = a > T ? 1.f : a / T;
            // With A = 4 (hi 3.6, lo 1.8), B = 4, a = 0.225 and s = 2.7: y = 0.5, z = 0.5 x 0.5 =
            // 0.25, and the weight is 0.5 / 0.75 = 0.67. Class-1 pixels also get a weight here,
            // which the retouch overwrites.
            const float z = s >= hi ? 0.f : s < lo ? zmax : (hi - s) / (hi - lo) * zmax;
            // A black base beside a source exactly at hi leaves no share to
            // either: the base stays.
            weights[i] = y + z > 0.f ? y / (y + z) : 1.f;
        }
    });
    // The retouch runs serially because its fills cross rows and rewrite the shared mask. The
    // count of at least 1 avoids a tick count of zero.
    _task_controller_tickable ticks(ctl, std::max(m_height, 1));
    for (int row = 0; row < m_height; ++row) {
        ticks.tick();
        const unsigned char* line = mask + std::ptrdiff_t(row) * w;
        for (int col = 0; col < w; ++col)
            if (line[col] == kAberrant) _retouch_aberrant_area(row, col);
    }
}

int _blend::_rowcol2offset(int row, int col) const {
    VOV_ASSERT(0 <= row);
    VOV_ASSERT(row < m_height);
    VOV_ASSERT(0 <= col);
    VOV_ASSERT(col < m_width);
    return row * m_width + col;
}

// A region's weight depends on all of its borders. The first pass therefore only marks the region,
// and weight -1 leaves the weights alone. The second pass writes 1 to keep the base or 0 to take
// the source.
void _blend::_retouch_aberrant_area(int row, int col) {
    if (m_mask.data()[_rowcol2offset(row, col)] != kAberrant) return;
    bool touches_clip = false;
    _fill(row, col, kAberrant, kAberrantSeen, touches_clip, -1.f);
    bool ignored = false;  // the second pass walks the same region
    _fill(row, col, kAberrantSeen, kRetouched, ignored, touches_clip ? 1.f : 0.f);
}

void _blend::_fill(int row, int col, unsigned char from, unsigned char to, bool& touches_clip,
                   float weight) {
    unsigned char* mask = m_mask.data();
    float* weights = m_weights.data();
    const int w = m_width;
    const auto at = [&](int r, int x) -> unsigned char& { return mask[std::ptrdiff_t(r) * w + x]; };
    const auto note = [&](unsigned char v) {
        if (v == kBaseOverSource || v == kSourceClipped) touches_clip = true;
    };
    const auto set = [&](int r, int x) {
        at(r, x) = to;
        if (weight >= 0.f) weights[std::ptrdiff_t(r) * w + x] = weight;
    };
    std::vector<std::pair<int, int>> seeds{{row, col}};
    while (!seeds.empty()) {
        const auto [r, x] = seeds.back();
        seeds.pop_back();
        int i = x;
        while (i >= 0 && at(r, i) == from) set(r, i--);
        // A stopper already set to `to` stays in the span, so the rows above and below are scanned
        // beside it as well. Any other stopper is checked for clipping and left out of the span.
        int left = 0;
        if (i >= 0) {
            if (at(r, i) == to) {
                left = i;
            } else {
                note(at(r, i));
                left = i + 1;
            }
        }
        int j = x + 1;
        while (j < w && at(r, j) == from) set(r, j++);
        int right = w - 1;
        if (j < w) {
            if (at(r, j) == to) {
                right = j;
            } else {
                note(at(r, j));
                right = j - 1;
            }
        }
        for (const int rr : {r - 1, r + 1}) {
            if (rr < 0 || rr >= m_height) continue;
            for (int c = left; c <= right; ++c) {
                const unsigned char v = at(rr, c);
                note(v);
                // Only the last pixel of each run of `from` pixels in the neighbouring row is
                // pushed as a seed, which keeps the stack short.
                if (v == from && (c == right || at(rr, c + 1) != from)) seeds.emplace_back(rr, c);
            }
        }
    }
}

}  // namespace vov::hdri
