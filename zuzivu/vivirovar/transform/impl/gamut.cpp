/*
 * Pulls chromaticities that lie beyond a boundary straight towards white, onto either the human
 * gamut (clip) or a boundary measured from a target space (mapping). gamut_edges builds a bitmap
 * of the target's edges between pairs of full channels and converts it into an internal image.
 * gamut_boundary cuts consecutive edge samples with 720 rays from white and keeps the outermost
 * hit on each ray. _converter_gamut_mapping interpolates that table by hue. Both converters end in
 * onto_radius and are tabulated by _ef2ef_grid_converter without a mask.
 */
#include "vivirovar/transform/impl/gamut.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <utility>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/transform/impl/grid.h"
#include "vivirovar/utils/locus.h"

namespace vov::transformation {

namespace {

// Grid scales: the clip's boundary is sharp on small distances, the mapping's
// is polygonal anyway.
constexpr int G_CLIP_SCALE = 768;
constexpr int G_MAPPING_SCALE = 200;

// p pulled towards white onto radius R when it lies beyond it (a NaN
// distance stays).
grid::_point_2d onto_radius(const grid::_point_2d& p, float R) {
    const float d = std::sqrt(p.e * p.e + p.f * p.f);
    if (!(d > R)) return p;
    // Example: p = (0.3, 0.4) and R = 0.25 give d = 0.5 and k = 0.5, so the result is (0.15, 0.2).
    const float k = R / d;
    return {k * p.e, k * p.f};
}

class _converter_gamut_clip : public grid::_converter_itf<grid::_point_2d> {
public:
    // The converter keeps only a pointer to the locus and never deletes it.
    _converter_gamut_clip() : m_locus(utils::locus::_locus_polar::get()) {}

    grid::_point_2d run(const grid::_point_2d& p) const override {
        // White is returned as exact zero without asking the locus for a radius.
        if (p.e == 0.f && p.f == 0.f) return {0.f, 0.f};
        return onto_radius(p, (*m_locus)(std::atan2(p.f, p.e)));
    }

private:
    const utils::locus::_locus_polar* m_locus;
};

class _converter_gamut_mapping : public grid::_converter_itf<grid::_point_2d> {
public:
    explicit _converter_gamut_mapping(std::vector<float> table)
        : m_table(std::move(table)),
          m_steps_per_radian(float(G_GAMUT_STEPS) / (2.f * std::acos(-1.f))) {}

    grid::_point_2d run(const grid::_point_2d& p) const override {
        if (p.e == 0.f && p.f == 0.f) return {0.f, 0.f};
        const float pi = std::acos(-1.f);
        const float two_pi = pi + pi;
        // atan2 gives -pi .. pi, and the loops bring h into 0 .. 2 pi. For example, -pi / 2
        // becomes 3 pi / 2, so x = 540 and R = m_table[540].
        float h = std::atan2(p.f, p.e);
        while (h >= two_pi) h -= two_pi;
        while (h < 0.f) h += two_pi;
        const float x = h * m_steps_per_radian;
        int k = int(x);
        float t = x - float(k);
        // Without this, k = 720 would read m_table[721], which lies beyond the 721 entries.
        if (k >= G_GAMUT_STEPS) {
            // A hue that rounds to a full turn.
            k = 0;
            t = 0.f;
        }
        // Linear blend between rays k and k + 1. Because k + 1 is at most 720, the table needs its
        // extra wrap entry.
        const float R = (1.f - t) * m_table[k] + t * m_table[k + 1];
        return onto_radius(p, R);
    }

private:
    std::vector<float> m_table;
    float m_steps_per_radian;
};

// The internal image of the target's gamut edges: one row of 256 samples per
// pair of channels (a, b), a < b, from full a to full b; null for a
// one-channel target, which has no edges.
std::unique_ptr<image::_internal_image> gamut_edges(const color::_colorspace& target) {
    const int n = target.datacount();
    // Example: RGB has n = 3, giving rows for the pairs (0, 1), (0, 2) and (1, 2). One channel
    // gives 0 rows and therefore null.
    const int rows = n * (n - 1) / 2;
    if (rows <= 0) return nullptr;
    std::unique_ptr<image::_bitmap_image_common<float>> sample(
        new image::_bitmap_image_common<float>(new image::_bitmap_image_meta(256, rows, target.clone())));
    float* const raster = sample->get_raster().data();
    // The zero fill leaves every channel other than a and b at 0 in each sample.
    std::fill(raster, raster + std::size_t(256) * rows * n, 0.f);
    int row = 0;
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b, ++row)
            for (int x = 0; x < 256; ++x) {
                float* const px = raster + (std::size_t(row) * 256 + x) * n;
                // At x = 0 the sample is full channel a, and at x = 255 it is full channel b.
                px[a] = float(255 - x) / 255.f;
                px[b] = float(x) / 255.f;
            }
    const cmss::_cmss cms(true);
    // release leaves the unique_ptr empty, so this function does not also delete the bitmap.
    return std::unique_ptr<image::_internal_image>(
        cms.convert_to_internal(sample.release(), cmss::RI_PERCEPTUAL));
}

}  // namespace

std::vector<float> gamut_boundary(const color::_colorspace& target) {
    // The entries start at 0, so a ray that meets no edge keeps radius 0.
    std::vector<float> T(G_GAMUT_STEPS + 1, 0.f);
    const auto edges = gamut_edges(target);
    if (edges) {
        const int width = edges->get_width();
        const float pi = std::acos(-1.f);
        for (int i = 0; i < G_GAMUT_STEPS; ++i) {
            const float step = float(i) / float(G_GAMUT_STEPS);
            const float theta = (step + step) * pi;
            const float c = std::cos(theta);
            const float s = std::sin(theta);
            for (int y = 0; y < edges->get_height(); ++y) {
                const float* const e = edges->channele().data() + std::ptrdiff_t(y) * width;
                const float* const f = edges->channelf().data() + std::ptrdiff_t(y) * width;
                for (int x = 0; x + 1 < width; ++x) {
                    const float de = e[x + 1] - e[x];
                    const float df = f[x + 1] - f[x];
                    // The ray is r * (c, s) and the segment is start + u * (de, df), and D is
                    // their cross product. Near-parallel pairs and NaN are skipped. Example: at
                    // theta = 0, the segment from (0.2, -0.1) to (0.2, 0.1) gives D = 0.2, u = 0.5
                    // and r = 0.2.
                    const float D = c * df - s * de;
                    if (!(std::fabs(D) >= FLT_MIN)) continue;
                    const float u = (s * e[x] - c * f[x]) / D;
                    if (!(u >= 0.f && u <= 1.f)) continue;
                    const float r = (e[x] * df - f[x] * de) / D;
                    // A negative r is a crossing behind white, on the opposite ray.
                    if (!(r >= 0.f)) continue;
                    if (r > T[i]) T[i] = r;
                }
            }
        }
    }
    // Copying entry 0 into entry 720 makes the interpolation above ray 719 wrap to ray 0.
    T[G_GAMUT_STEPS] = T[0];
    return T;
}

void gamut_clip_implementation(image::_internal_image& image, _task_controller& controller) {
    const _converter_gamut_clip converter;
    _ef2ef_grid_converter::run(image, controller, converter, nullptr, G_CLIP_SCALE);
}

void gamut_mapping_implementation(image::_internal_image& image, _task_controller& controller,
                                  const color::_colorspace& target) {
    // The boundary is computed before the grid run, so errors from colour management come before
    // any pixel changes.
    const _converter_gamut_mapping converter(gamut_boundary(target));
    _ef2ef_grid_converter::run(image, controller, converter, nullptr, G_MAPPING_SCALE);
}

}  // namespace vov::transformation
