/*
 * Turns the image. "rotate" reduces its angle to [-180, 180) degrees, converts it to radians,
 * skips turns under a hundredth of a degree and passes the rest to
 * rotate_arbitrary_implementation. "rotcw" and "rotccw" read no parameters and go straight to
 * their quarter-turn implementations.
 */
#include "vivirovar/transform/Rotate.h"

#include <cmath>

#include "vivirovar/transform/impl/geometry.h"

namespace vov::transformation {

namespace {

// Degrees to radians, in single precision.
constexpr float kRadiansPerDegree = 0.017453292f;
// One hundredth of a degree: smaller turns change nothing.
constexpr float kSmallestTurn = 0.00017453292f;

// The angle modulo 360, in [-180, 180). Not a number stays so.
float reduce_degrees(float degrees) {
    // Infinities and NaN come back unchanged, since fmod would turn infinity into NaN.
    if (!std::isfinite(degrees)) return degrees;
    double a = std::fmod(double(degrees), 360.0);  // exact
    // Worked cases: 270 stays 270 after fmod and becomes -90; -200 becomes 160; 180 becomes -180.
    if (a >= 180.0) a -= 360.0;
    if (a < -180.0) a += 360.0;
    return float(a);
}

}  // namespace

void _rotate_arbitrary::run(image::_internal_image& image,
                            const configuration::_config_params& params,
                            _task_controller& controller) const {
    const float radians = reduce_degrees(m_angle.get(params)) * kRadiansPerDegree;
    // The test is in radians. For example, 0.005 degrees is about 0.0000873 rad, which is below
    // kSmallestTurn, so the image is left as it is.
    if (std::fabs(radians) < kSmallestTurn) return;
    rotate_arbitrary_implementation(image, controller, radians);
}

configuration::_config_node _rotate_arbitrary::get_schema() const {
    return transform_schema(m_name, m_desc, m_angle);
}

// The parameters go unused because the schema declares none.
void _rotate_cw::run(image::_internal_image& image, const configuration::_config_params&,
                     _task_controller& controller) const {
    rotate_cw_implementation(image, controller);
}

configuration::_config_node _rotate_cw::get_schema() const { return transform_schema(m_name, m_desc); }

void _rotate_ccw::run(image::_internal_image& image, const configuration::_config_params&,
                      _task_controller& controller) const {
    rotate_ccw_implementation(image, controller);
}

configuration::_config_node _rotate_ccw::get_schema() const {
    return transform_schema(m_name, m_desc);
}

}  // namespace vov::transformation
