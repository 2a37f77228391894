/*
 * Moves chosen chromaticities to their targets and drags nearby colours along, with a weight that
 * falls from 1 at each source to 0 at the edge of its disc. The _converter_cc constructor measures
 * each disc radius, refuses moves longer than it and stores the radii. run adds up the weighted
 * moves of the discs that contain a point. color_correction_implementation builds the converter,
 * so any refusal comes before the grid converter touches the image.
 */
#include "vivirovar/transform/impl/color-correction.h"

#include <algorithm>
#include <cmath>

#include "vivirovar/intl/gettext.h"
#include "vivirovar/transform/impl/grid.h"
#include "vivirovar/transformbase/transform_itf.h"
#include "zuzivu/throwif.h"
#include "zuzivu/utils/mformat.h"

namespace vov::transformation {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/transform/impl/color-correction";

constexpr int G_SCALE = 768;
// Moves up to this long change nothing.
constexpr float G_SHORTEST_MOVE = 1e-5f;
// Points this close to a source take its whole move.
constexpr float G_AT_SOURCE = 1e-4f;

float distance(float de, float df) { return std::sqrt(de * de + df * df); }

class _converter_cc : public grid::_converter_itf<grid::_point_2d> {
public:
    explicit _converter_cc(const std::vector<_cccolor>& colors) : m_colors(colors) {
        for (std::size_t i = 0; i < colors.size(); ++i) {
            const _cccolor& c = colors[i];
            // Example: a lone source at (0.2, 0) gets r = 0.1, and a second source at (0.2, 0.1)
            // shrinks it to 0.05. Two equal sources give each other r = 0, so a move of either
            // that is longer than 0 is refused.
            float r = 0.5f * distance(c.e, c.f);
            for (std::size_t j = 0; j < colors.size(); ++j)
                if (j != i) r = std::min(r, 0.5f * distance(c.e - colors[j].e, c.f - colors[j].f));
            const float d = distance(c.en - c.e, c.fn - c.f);
            if (d > r) {
                const intl::_dgettext tr(G_TRANSFORM_DOMAIN);
                brxthrowif_impl<_brxerror_runtime>(
                    kSource, __LINE__,
                    (utils::_basic_mformat<char>(tr.tr("Point {0} movement is too big ")) %
                     unsigned(i))
                        .str());
            }
            // A NaN length fails both the test above and this one, so it is neither refused nor
            // used: a radius of 0 never admits a point in run.
            m_radii.push_back(d > G_SHORTEST_MOVE ? r : 0.f);
        }
    }

    grid::_point_2d run(const grid::_point_2d& p) const override {
        float de = 0.f;
        float df = 0.f;
        for (std::size_t i = 0; i < m_colors.size(); ++i) {
            const _cccolor& c = m_colors[i];
            const float g = distance(p.e - c.e, p.f - c.f);
            // Written so that a radius that is not a number moves nothing.
            if (!(g < m_radii[i])) continue;
            const float q = m_radii[i] / g;
            // w equals 1 - g / radius; for example, radius 0.1 and g = 0.025 give q = 4 and w =
            // 0.75. Near the source q grows without bound and is infinite at g = 0, so w is set to
            // 1 there.
            const float w = g < G_AT_SOURCE ? 1.f : (q - 1.f) / q;
            de += w * (c.en - c.e);
            df += w * (c.fn - c.f);
        }
        return {p.e + de, p.f + df};
    }

private:
    std::vector<_cccolor> m_colors;
    std::vector<float> m_radii;
};

}  // namespace

void color_correction_implementation(image::_internal_image& image, _task_controller& ctl,
                                     const std::vector<_cccolor>& colors,
                                     const image::_raster_channel<float>* mask) {
    const _converter_cc converter(colors);
    _ef2ef_grid_converter::run(image, ctl, converter, mask, G_SCALE);
}

}  // namespace vov::transformation
