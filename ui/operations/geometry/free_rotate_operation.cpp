/*
 * Builds the rotate step and its recipe text from m_angle, which callers set before calling
 * convert_params.
 */
#include "ui/operations/geometry/free_rotate_operation.h"

#include <string>

#include "vivirovar/transform/Rotate.h"

freeRotateOperation::freeRotateOperation()
    : _operation_ui(vov::ui::common_types::_operation_type::OT_FREE_ROTATE) {}

freeRotateOperation::~freeRotateOperation() = default;

void freeRotateOperation::convert_params() {
    using vov::transformation::_rotate_arbitrary;
    setRecipe(QStringLiteral("Free Rotate(%1\u00B0)").arg(m_angle, 0, 'f', 3));
    vov::configuration::_config_params params;
    params.set_float(vov::transformation::step_key(_rotate_arbitrary::m_name, _rotate_arbitrary::m_angle.name), m_angle);
    // Replaces any earlier step, so the operation holds only this one rotation.
    m_steps = {_operation_lib(_rotate_arbitrary::m_name, params)};
}
