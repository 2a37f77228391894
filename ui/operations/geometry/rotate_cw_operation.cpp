/*
 * Builds the clockwise quarter turn as an operation whose library step name comes from the
 * library's rotate class.
 */
#include "ui/operations/geometry/rotate_cw_operation.h"

#include "vivirovar/transform/Rotate.h"

rotateCwOperation::rotateCwOperation()
    : _operation_ui(_operation_lib(vov::transformation::_rotate_cw::m_name),
                    vov::ui::common_types::_operation_type::OT_ROTATE_CW) {
    // The recipe text is a fixed string, not passed through tr().
    setRecipe(QStringLiteral("Rotate CW"));
}

rotateCwOperation::~rotateCwOperation() = default;

// Returning by value as the base type copies only the _operation_ui part.
_operation_ui rotateCwOperation::get_operations() const { return *this; }
