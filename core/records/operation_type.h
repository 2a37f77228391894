#pragma once
// The editor's user operations by number, and their English names.
//
// e_operation_type numbers every kind of operation the user can apply; the
// numbers are stored in presets files and undo histories, so they never
// change. _operation_type is the table from number to English name, the
// source text of the name's translation in the context "MainWindow". It is a
// plain value: build one where it is needed.
//
//   vov::ui::common_types::_operation_type table;
//   QString english = table.name(_operation_type::OT_TINT);   // "Tint"
//
// Numbers 8, 12, 16, 20 and 21 are not used and have no name. The Sharpness
// dialog (13) and the operation it produces (14) share the name "Sharpness".

#include <QMap>
#include <QString>

namespace vov::ui::common_types {

class _operation_type {
public:
    enum e_operation_type : int {
        OT_NONE = 0,
        OT_CROP = 1,
        OT_ROTATE_CW = 2,
        OT_ROTATE_CCW = 3,
        OT_RESIZE = 4,
        OT_FAST_RESIZE = 5,
        OT_BRIGHTNESS_CONTRAST = 6,
        OT_TINT = 7,
        OT_NOISE_ELIMINATION = 9,
        OT_SHADOW = 10,
        OT_HIGHLIGHT = 11,
        OT_SHARPNESS_DIALOG = 13,
        OT_SHARPNESS = 14,
        OT_LOCAL_CONTRAST = 15,
        OT_AUTO_ENHANCEMENT = 17,
        OT_DYNAMIC_RANGE_FIT = 18,
        OT_UNSHARP_MASK = 19,
        OT_FREE_ROTATE = 22,
        OT_RECIPE = 23,
        OT_SHADOW_HIGHLIGHT = 24,
        OT_VEILING_GLARE = 25,
        OT_MERGE_TO_HDR = 26,
        OT_WHITE_BALANCE = 27,
        OT_WHITE_BALANCE_MANUAL = 28,
        OT_COLOR_TUNING = 29,
        OT_DYNAMIC_RANGE_MAPPING_FAST = 30,
        OT_DYNAMIC_RANGE_MAPPING_OPTIMAL = 31,
        OT_DYNAMIC_RANGE_MAPPING_QUALITY = 32,
        OT_SATURATION = 33,
        OT_WHITENESS = 34,
    };

    _operation_type();

    // Every named type with its English name, in ascending number.
    const QMap<e_operation_type, QString>& names() const;
    // The English name; empty for a type without one.
    QString name(e_operation_type type) const;
    // The first type, in ascending number, whose English name equals `name`
    // regardless of case; false when none does.
    bool find(const QString& name, e_operation_type& type) const;

private:
    QMap<e_operation_type, QString> m_names;
};

}  // namespace vov::ui::common_types
