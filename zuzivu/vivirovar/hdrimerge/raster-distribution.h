#pragma once
// The histogram of all samples of a float bitmap, through which the merge
// compares the exposure of two frames.
//
//   _raster_distribution d(frame);
//   float dark_share = d.distribution(0.01f);   // share of samples below 0.01
//   float level = d.quantile(0.85f);            // sample level at 85 %
//
// Bin i of the 65,536 bins counts the samples in [i/65536, (i+1)/65536);
// samples below 0 and NaN fall into bin 0, samples of 1 and above (infinity
// included) into the last bin. Each bin keeps its share of all samples
// (density) and the sum of the shares of all lower bins (distribution).
// rgb_max() is the largest sample of all channels, NaN left out. The
// histogram is built once, in parallel on the library's pool with results
// that do not depend on the number of threads, and never changes.

#include <vector>

#include "vivirovar/bitmap_image.h"

namespace vov::hdri {

class _raster_distribution {
public:
    struct _raster_distribution_data {
        float density = 0.f;       // the bin's share of all samples
        float distribution = 0.f;  // the shares of all lower bins
    };

    // Scales a bin's density by 1/n.
    class _divide_density_by {
    public:
        explicit _divide_density_by(float n) : m_factor(1.f / n) {}
        _raster_distribution_data operator()(const _raster_distribution_data& d) const {
            return {d.density * m_factor, d.distribution};
        }

    private:
        float m_factor;
    };

    // Sets a bin's distribution to the running sum, then adds its density.
    class _update_distribution {
    public:
        explicit _update_distribution(float& sum) : m_sum(sum) {}
        _raster_distribution_data operator()(const _raster_distribution_data& d) const {
            const _raster_distribution_data out{d.density, m_sum};
            m_sum += d.density;
            return out;
        }

    private:
        float& m_sum;
    };

    static constexpr int G_BINS = 65536;

    // The histogram of every sample of img (all channels); the raster must
    // be in memory.
    explicit _raster_distribution(const image::_bitmap_image_common<float>& img);

    // The largest sample (NaN left out); -infinity for a raster of NaNs.
    float rgb_max() const { return m_rgb_max; }
    // The width of a bin, 1/65536.
    float step() const { return 1.f / G_BINS; }
    // The share of the bin nearest to v (65536 v rounded); 0 outside the bins.
    float density(float v) const;
    // The share of samples below v, linear inside a bin; 0 for v < 0 or NaN,
    // 1 from 1 upwards.
    float distribution(float v) const;
    // The level below which the share p of the samples lies: 0 for p <= 0,
    // 1 for p > 1; the inverse of distribution() to one part in 65,536.
    float quantile(float p) const;
    // The mean of the samples ranked between the shares p0 and p1 (each
    // bin's samples taken at its centre); 0 when the range holds none.
    float partial_mean(float p0, float p1) const;

private:
    std::vector<_raster_distribution_data> m_bins;
    float m_rgb_max;
};

}  // namespace vov::hdri
