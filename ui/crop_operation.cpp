/*
 * Builds the crop operation's single library step from a cQuad. The four edges go into a config
 * under keys prefixed with the step's name, and the recipe text records them in left, top, right,
 * bottom order.
 */
#include "ui/crop_operation.h"

#include <string>

#include "ui/c_quad.h"
#include "vivirovar/transform/Crop.h"

cropOperation::cropOperation() : _operation_ui(vov::ui::common_types::_operation_type::OT_CROP) {}

cropOperation::~cropOperation() = default;

void cropOperation::setParams(const cQuad& area) {
    using vov::transformation::_crop;
    // The transform driver hands the step the entries under "crop.".
    const auto key = [](const vov::configuration::_int_param& param) {
        return std::string(_crop::m_name) + "." + param.name;
    };
    vov::configuration::_config_params params;
    params.set_int(key(_crop::m_left), area.left());
    params.set_int(key(_crop::m_right), area.right());
    params.set_int(key(_crop::m_top), area.top());
    params.set_int(key(_crop::m_bottom), area.bottom());
    // Assigning the list replaces any earlier step, so repeated calls still leave exactly one
    // crop.
    m_steps = {_operation_lib(_crop::m_name, params)};
    setRecipe(QStringLiteral("Crop(%1, %2, %3, %4)")
                  .arg(area.left())
                  .arg(area.top())
                  .arg(area.right())
                  .arg(area.bottom()));
}
