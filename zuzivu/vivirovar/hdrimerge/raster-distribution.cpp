#include "vivirovar/hdrimerge/raster-distribution.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "zuzivu/threads.h"
#include "zuzivu/throwif.h"
#include "zuzivu/utils/autobuf.h"

namespace vov::hdri {

namespace {

constexpr const char* kSource = "hdrimerge/raster-distribution";

// Samples per counting chunk. The chunks depend only on the sample count,
// so the counts (integers) and the maximum do not depend on the threads.
constexpr std::int64_t kChunkSamples = std::int64_t(1) << 20;
constexpr std::int64_t kMaxChunks = 32;

// The bin of a sample, decided in floating point before any conversion:
// NaN and negatives give 0, values of 1 and above (infinity included) the
// last bin.
inline int bin_of(float v) {
    float scaled = v >= 0.f ? v * float(_raster_distribution::G_BINS) : 0.f;
    scaled = std::min(scaled, float(_raster_distribution::G_BINS - 1));
    return int(scaled);
}

}  // namespace

_raster_distribution::_raster_distribution(const image::_bitmap_image_common<float>& img)
    : m_bins(G_BINS), m_rgb_max(-std::numeric_limits<float>::infinity()) {
    const auto& raster = img.get_raster();
    VOV_ASSERT(raster.is_loaded());
    const float* samples = raster.data();
    const std::int64_t n = raster.size();
    const std::int64_t chunks =
        std::clamp<std::int64_t>((n + kChunkSamples - 1) / kChunkSamples, 1, kMaxChunks);
    const std::int64_t per_chunk = (n + chunks - 1) / chunks;

    // The chunks' counts side by side in one zeroed buffer (from the block
    // pool, which keeps it for the next distribution of a merge, when it is
    // a large one).
    utils::_autobuf<std::uint32_t> counts(chunks * G_BINS, utils::_zeroed{});
    std::vector<float> maxima(chunks, -std::numeric_limits<float>::infinity());
    threads::parallel_for_limits(
        tbb::blocked_range<int>(0, int(chunks), 1), [&](const tbb::blocked_range<int>& range) {
            for (int c = range.begin(); c != range.end(); ++c) {
                std::uint32_t* part = counts.data() + std::int64_t(c) * G_BINS;
                const std::int64_t begin = c * per_chunk;
                const std::int64_t end = std::min(n, begin + per_chunk);
                float m = maxima[c];
                for (std::int64_t i = begin; i < end; ++i) {
                    const float v = samples[i];
                    ++part[bin_of(v)];
                    if (v > m) m = v;  // NaN never compares greater
                }
                maxima[c] = m;
            }
        });

    // Counts are summed as integers (a float counter would stop growing at
    // 2^24 samples in one bin), into the first chunk's: no bin can count
    // more than the raster's samples, which fit its 32 bits.
    std::uint32_t* total = counts.data();
    for (std::int64_t c = 0; c < chunks; ++c) {
        const std::uint32_t* part = counts.data() + c * G_BINS;
        if (c > 0)
            for (int i = 0; i < G_BINS; ++i) total[i] += part[i];
        m_rgb_max = std::max(m_rgb_max, maxima[c]);
    }
    for (int i = 0; i < G_BINS; ++i) m_bins[i].density = float(total[i]);

    std::transform(m_bins.begin(), m_bins.end(), m_bins.begin(),
                   _divide_density_by(float(std::max<std::int64_t>(n, 1))));
    float sum = 0.f;
    std::transform(m_bins.begin(), m_bins.end(), m_bins.begin(), _update_distribution(sum));
}

float _raster_distribution::density(float v) const {
    const float a = std::floor(float(G_BINS) * v + 0.5f);
    if (!(a >= 0.f && a <= float(G_BINS - 1))) return 0.f;
    return m_bins[std::size_t(a)].density;
}

float _raster_distribution::distribution(float v) const {
    if (!(v >= 0.f)) return 0.f;
    const float a = float(G_BINS) * v;
    const float fi = std::floor(a);
    if (fi > float(G_BINS - 1)) return 1.f;
    const int i = int(fi);
    const float d = m_bins[i].distribution;
    if (i == G_BINS - 1) return d + (a - float(G_BINS - 1)) * (1.f - d);
    return d + (a - fi) * (m_bins[i + 1].distribution - d);
}

float _raster_distribution::quantile(float p) const {
    if (!(p > 0.f)) return 0.f;
    if (p > 1.f) return 1.f;
    // The distributions never decrease: the first bin above p by bisection.
    const auto it = std::upper_bound(
        m_bins.begin(), m_bins.end(), p,
        [](float value, const _raster_distribution_data& d) { return value < d.distribution; });
    if (it == m_bins.end()) return 1.f;
    const std::ptrdiff_t index = it - m_bins.begin();
    VOV_ASSERT(index > 0);
    const float lo = m_bins[index - 1].distribution;
    const float hi = m_bins[index].distribution;
    return ((p - lo) / (hi - lo) + float(index - 1)) / float(G_BINS - 1);
}

float _raster_distribution::partial_mean(float p0, float p1) const {
    double weight = 0.0;
    double sum = 0.0;
    for (int i = 0; i < G_BINS; ++i) {
        const double lo = m_bins[i].distribution;
        const double hi = lo + m_bins[i].density;
        const double share = std::min<double>(hi, p1) - std::max<double>(lo, p0);
        if (share <= 0.0) continue;
        weight += share;
        sum += share * (double(i) + 0.5) / double(G_BINS);
    }
    return weight > 0.0 ? float(sum / weight) : 0.f;
}

}  // namespace vov::hdri
