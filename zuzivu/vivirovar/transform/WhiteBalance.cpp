/*
 * Runs the two white balances along one path. balance_and_clip reads the four chromaticities and
 * returns early when source and destination coincide. Otherwise it applies the given balance with
 * the optional mask, then clips the whole image back into gamut. The split point divides the
 * progress between the two stages.
 */
#include "vivirovar/transform/WhiteBalance.h"

#include <cfloat>
#include <cmath>

#include "vivirovar/transform/impl/gamut.h"
#include "vivirovar/transform/impl/white-balance.h"
#include "vivirovar/transformbase/transform_mask.h"

namespace vov::transformation {

namespace {

using _balance = void (*)(image::_internal_image&, _task_controller&, float, float, float, float,
                          const image::_raster_channel<float>*);

// Balance on [0, split) of the progress, then the clip on [split, 1].
void balance_and_clip(_balance balance, float split, image::_internal_image& image,
                      const configuration::_config_params& params, _task_controller& controller) {
    // get, not checked: no value is refused.
    const float srce = _wb_params::m_srce.get(params);
    const float srcf = _wb_params::m_srcf.get(params);
    const float dste = _wb_params::m_dste.get(params);
    const float dstf = _wb_params::m_dstf.get(params);
    // Written so that a difference that is not a number counts as larger.
    if (!(std::fabs(srce - dste) > FLT_EPSILON) && !(std::fabs(srcf - dstf) > FLT_EPSILON)) return;
    const auto* mask = get_mask(params, image);
    {
        // Scoped so the first scaled controller ends before the second, over [split, 1], is made;
        // with split 0.5 the balance reports 0 to 0.5.
        _task_controller_scaled first(controller, 0.f, split);
        balance(image, first, srce, srcf, dste, dstf, mask);
    }
    _task_controller_scaled second(controller, split, 1.f);
    // The clip takes no mask, so it converts every pixel, masked-out ones included.
    gamut_clip_implementation(image, second);
}

}  // namespace

void _wb_bradford::run(image::_internal_image& image, const configuration::_config_params& params,
                       _task_controller& controller) const {
    balance_and_clip(wb_bradford_implementation, 0.5f, image, params, controller);
}

configuration::_config_node _wb_bradford::get_schema() const {
    return transform_schema(m_name, m_desc, m_srce, m_srcf, m_dste, m_dstf);
}

void _wb_locus::run(image::_internal_image& image, const configuration::_config_params& params,
                    _task_controller& controller) const {
    // The locus balance gets 90% of the progress and the clip 10%, against half and half for
    // Bradford.
    balance_and_clip(wb_locus_implementation, 0.9f, image, params, controller);
}

configuration::_config_node _wb_locus::get_schema() const {
    return transform_schema(m_name, m_desc, m_srce, m_srcf, m_dste, m_dstf);
}

}  // namespace vov::transformation
