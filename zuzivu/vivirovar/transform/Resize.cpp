/*
 * Resamples the image to the requested width and height, with a non-positive side replaced by the
 * current one, and hands only real size changes to resize_implementation.
 */
#include "vivirovar/transform/Resize.h"

#include "vivirovar/internal_image.h"
#include "vivirovar/transform/impl/geometry.h"

namespace vov::transformation {

void _resize::run(image::_internal_image& image, const configuration::_config_params& params,
                  _task_controller& controller) const {
    int width = m_width.get(params);
    int height = m_height.get(params);
    const int W = image.get_width(), H = image.get_height();
    if (width <= 0) width = W;
    if (height <= 0) height = H;
    // Checked after the substitution, so width 0 with height equal to H changes nothing.
    if (width == W && height == H) return;
    // An empty image has nothing to resample: a 0x0 image asked for 100x50 stays 0x0.
    if (W == 0 || H == 0) return;
    resize_implementation(image, controller, width, height);
}

configuration::_config_node _resize::get_schema() const {
    return transform_schema(m_name, m_desc, m_width, m_height);
}

}  // namespace vov::transformation
