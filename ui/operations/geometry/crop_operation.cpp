/*
 * Turns the crop bounds into the one library step and its recipe text, and moves the bounds, mode
 * and ratio index in and out of presets. setParams or the crop dialog fills the fields, then
 * _convert_params rebuilds both outputs from them. The image size given to setImageSize reaches
 * only the recipe text.
 */
#include "ui/operations/geometry/crop_operation.h"

#include <algorithm>
#include <string>

#include "core/presets/preset_item.h"
#include "ui/view/c_quad.h"
#include "vivirovar/transform/Crop.h"
#include "vivirovar/zorerror.h"

namespace {
constexpr const char* kLeft = "left";
constexpr const char* kTop = "top";
constexpr const char* kRight = "right";
constexpr const char* kBottom = "bottom";
constexpr const char* kMode = "mode";
constexpr const char* kAspect = "aspect_ratio";
}  // namespace

cropOperation::cropOperation() : _operation_ui(vov::ui::common_types::_operation_type::OT_CROP) {}

cropOperation::~cropOperation() = default;

void cropOperation::setParams(const cQuad& area) {
    m_left = area.left();
    m_right = area.right();
    m_top = area.top();
    m_bottom = area.bottom();
    _convert_params();
}

void cropOperation::setImageSize(int width, int height) {
    m_image_width = width;
    m_image_height = height;
}

void cropOperation::_convert_params() {
    using vov::transformation::_crop;
    setRecipe(QStringLiteral("Crop(%1, %2, %3, %4, %5, %6)")
                  .arg(m_left)
                  .arg(m_top)
                  .arg(m_right)
                  .arg(m_bottom)
                  .arg(m_image_width)
                  .arg(m_image_height));
    // The transform driver hands the step the entries under "crop.".
    const auto key = [](const vov::configuration::_int_param& param) {
        return vov::transformation::step_key(_crop::m_name, param.name);
    };
    vov::configuration::_config_params params;
    params.set_int(key(_crop::m_bottom), m_bottom);
    params.set_int(key(_crop::m_left), m_left);
    params.set_int(key(_crop::m_top), m_top);
    params.set_int(key(_crop::m_right), m_right);
    // Replaces any earlier step, so repeated calls never stack crops.
    m_steps = {_operation_lib(_crop::m_name, params)};
}

void cropOperation::_create_preset(_preset_item& item) const {
    // Starts from the item's own parameters, so keys that are already there are kept.
    vov::configuration::_config_params params = item.get_params();
    params.set_int(kBottom, m_bottom);
    params.set_int(kLeft, m_left);
    params.set_int(kTop, m_top);
    params.set_int(kRight, m_right);
    params.set_int(kMode, m_mode);
    params.set_int(kAspect, m_aspect_index);
    item.set_params(params);
}

void cropOperation::_apply_preset(const _preset_item& item) {
    const vov::configuration::_config_params params = item.get_params();
    try {
        m_bottom = params.get_int(kBottom);
        m_top = params.get_int(kTop);
        m_left = params.get_int(kLeft);
        m_right = params.get_int(kRight);
        m_mode = params.get_int(kMode);
        // The ratio is read with a fallback of 0.
        m_aspect_index = params.get_int(kAspect, 0);
        // A stored index outside the list is pulled to its nearest end: with 11 entries, 15
        // becomes 10 and -3 becomes 0.
        m_aspect_index = std::clamp(m_aspect_index, 0, m_aspect_count - 1);
    } catch (const vov::_brxerror&) {
        // A partial preset keeps what it gave; the rest stays as it was.
    }
}
