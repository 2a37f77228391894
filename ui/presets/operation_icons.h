#pragma once
// The operations' 16 by 16 icons, as the presets manager shows them beside
// each preset: one resource picture per operation that has one, shared by
// the operations that belong together (Shadow/Highlight with its old
// Shadow, both Sharpness types, Veiling Glare with Whiteness). The others
// (White Balance Manual, the Dynamic Range Mapping types, Saturation, ...)
// have none.
//
//   item->setIcon(operationIcon16x16(preset.get_type()));   // null: nothing drawn

#include <QIcon>
#include <QString>

#include "core/records/operation_type.h"

// The resource path of the type's icon; empty for a type without one.
QString operationIconPath16x16(vov::ui::common_types::_operation_type::e_operation_type type);
// The icon at that path; a null icon for a type without one.
QIcon operationIcon16x16(vov::ui::common_types::_operation_type::e_operation_type type);
