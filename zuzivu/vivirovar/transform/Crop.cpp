/*
 * Cropping: the bounds are read, negative ones replaced by the image edges, the area checked
 * against the image, and only a real sub-area reaches the geometry algorithm.
 */
#include "vivirovar/transform/Crop.h"

#include "vivirovar/internal_image.h"
#include "vivirovar/transform/impl/geometry.h"
#include "zuzivu/throwif.h"

namespace vov::transformation {

namespace {
constexpr const char* kSource = "zuzivu/vivirovar/transform/Crop";
}  // namespace

void _crop::run(image::_internal_image& image, const configuration::_config_params& params,
                _task_controller& controller) const {
    int left = m_left.get(params);
    int right = m_right.get(params);
    int bottom = m_bottom.get(params);
    int top = m_top.get(params);
    const int W = image.get_width(), H = image.get_height();
    // Negatives are mapped before the checks: in a 100 by 80 image the defaults give left 0, right
    // 100, top 0, bottom 80.
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (right < 0) right = W;
    if (bottom < 0) bottom = H;
    // Refused, for example, when left 10 and right 10 leave no column, or right 120 passes a width
    // of 100.
    if (right <= left || right > W || bottom <= top || bottom > H)
        brxthrowif_impl<_brxerror_bad_argument>(
            kSource, __LINE__, intl::_dgettext(G_TRANSFORM_DOMAIN).tr("Invalid crop area"));
    // The whole image, as the defaults give, is no change and skips the copy.
    if (left == 0 && right == W && top == 0 && bottom == H) return;
    crop_implementation(image, controller, left, top, right, bottom);
}

configuration::_config_node _crop::get_schema() const {
    return transform_schema(m_name, m_desc, m_left, m_right, m_bottom, m_top);
}

}  // namespace vov::transformation
