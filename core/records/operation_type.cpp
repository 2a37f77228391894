/*
 * Builds the table from operation number to English name out of a fixed array of pairs.
 * QT_TRANSLATE_NOOP only marks each text for translation tools and yields the plain string, so the
 * constructor stores untranslated English names. Callers translate them later in the context
 * "MainWindow". name looks a number up directly. find walks the map in ascending number and
 * compares names without regard to case.
 */
#include "core/records/operation_type.h"

#include <QtGlobal>

namespace vov::ui::common_types {

namespace {

// Pairs a number with its English source text. It is a plain aggregate, so the whole array can be
// constexpr.
struct named_type {
    _operation_type::e_operation_type type;
    const char* name;
};

// The source texts of the names' translations (context "MainWindow"); the
// spelling, "Auto-enchancement" included, is what translation files key on.
constexpr named_type k_names[] = {
    {_operation_type::OT_NONE, QT_TRANSLATE_NOOP("MainWindow", "None")},
    {_operation_type::OT_CROP, QT_TRANSLATE_NOOP("MainWindow", "Crop")},
    {_operation_type::OT_ROTATE_CW, QT_TRANSLATE_NOOP("MainWindow", "Rotate CW")},
    {_operation_type::OT_ROTATE_CCW, QT_TRANSLATE_NOOP("MainWindow", "Rotate CCW")},
    {_operation_type::OT_RESIZE, QT_TRANSLATE_NOOP("MainWindow", "Resize")},
    {_operation_type::OT_FAST_RESIZE, QT_TRANSLATE_NOOP("MainWindow", "Fast Resize")},
    {_operation_type::OT_BRIGHTNESS_CONTRAST, QT_TRANSLATE_NOOP("MainWindow", "Brightness/Contrast")},
    {_operation_type::OT_TINT, QT_TRANSLATE_NOOP("MainWindow", "Tint")},
    {_operation_type::OT_NOISE_ELIMINATION, QT_TRANSLATE_NOOP("MainWindow", "Noise Elimination")},
    {_operation_type::OT_SHADOW, QT_TRANSLATE_NOOP("MainWindow", "Shadow")},
    {_operation_type::OT_HIGHLIGHT, QT_TRANSLATE_NOOP("MainWindow", "Highlight")},
    {_operation_type::OT_SHARPNESS_DIALOG, QT_TRANSLATE_NOOP("MainWindow", "Sharpness")},
    {_operation_type::OT_SHARPNESS, QT_TRANSLATE_NOOP("MainWindow", "Sharpness")},
    {_operation_type::OT_LOCAL_CONTRAST, QT_TRANSLATE_NOOP("MainWindow", "Local Contrast")},
    {_operation_type::OT_AUTO_ENHANCEMENT, QT_TRANSLATE_NOOP("MainWindow", "Auto-enchancement")},
    {_operation_type::OT_DYNAMIC_RANGE_FIT, QT_TRANSLATE_NOOP("MainWindow", "Dynamic Range Fit")},
    {_operation_type::OT_UNSHARP_MASK, QT_TRANSLATE_NOOP("MainWindow", "Unsharp Mask")},
    {_operation_type::OT_FREE_ROTATE, QT_TRANSLATE_NOOP("MainWindow", "Free Rotate")},
    {_operation_type::OT_RECIPE, QT_TRANSLATE_NOOP("MainWindow", "Recipe")},
    {_operation_type::OT_SHADOW_HIGHLIGHT, QT_TRANSLATE_NOOP("MainWindow", "Shadow/Highlight")},
    {_operation_type::OT_VEILING_GLARE, QT_TRANSLATE_NOOP("MainWindow", "Veiling Glare")},
    {_operation_type::OT_MERGE_TO_HDR, QT_TRANSLATE_NOOP("MainWindow", "Merge to HDR")},
    {_operation_type::OT_WHITE_BALANCE, QT_TRANSLATE_NOOP("MainWindow", "White Balance")},
    {_operation_type::OT_WHITE_BALANCE_MANUAL, QT_TRANSLATE_NOOP("MainWindow", "White Balance Manual")},
    {_operation_type::OT_COLOR_TUNING, QT_TRANSLATE_NOOP("MainWindow", "Color Tuning")},
    {_operation_type::OT_DYNAMIC_RANGE_MAPPING_FAST,
     QT_TRANSLATE_NOOP("MainWindow", "Dynamic Range Mapping Fast")},
    {_operation_type::OT_DYNAMIC_RANGE_MAPPING_OPTIMAL,
     QT_TRANSLATE_NOOP("MainWindow", "Dynamic Range Mapping Optimal")},
    {_operation_type::OT_DYNAMIC_RANGE_MAPPING_QUALITY,
     QT_TRANSLATE_NOOP("MainWindow", "Dynamic Range Mapping Quality")},
    {_operation_type::OT_SATURATION, QT_TRANSLATE_NOOP("MainWindow", "Saturation")},
    {_operation_type::OT_WHITENESS, QT_TRANSLATE_NOOP("MainWindow", "Whiteness")},
};

}  // namespace

_operation_type::_operation_type() {
    // fromLatin1 here matches the toLatin1 used when a name is handed back to translate, so the
    // lookup sees the marked source text byte for byte. Numbers 13 and 14 both get "Sharpness";
    // the map keeps both because it is keyed by number.
    for (const auto& entry : k_names) m_names.insert(entry.type, QString::fromLatin1(entry.name));
}

// Returns a reference to the member, valid only as long as this table object. Do not keep it past
// a temporary _operation_type().
const QMap<_operation_type::e_operation_type, QString>& _operation_type::names() const { return m_names; }

// QMap::value gives an empty QString for a number not in the map, such as 8 or 20.
QString _operation_type::name(e_operation_type type) const { return m_names.value(type); }

// A linear scan over the thirty entries. Searching for "sharpness" stops at 13, so OT_SHARPNESS
// (14) is never found by name.
bool _operation_type::find(const QString& name, e_operation_type& type) const {
    for (auto it = m_names.cbegin(); it != m_names.cend(); ++it) {
        if (it.value().compare(name, Qt::CaseInsensitive) == 0) {
            type = it.key();
            // type is written only on a match, so after a false result the caller's variable keeps
            // its old value.
            return true;
        }
    }
    return false;
}

}  // namespace vov::ui::common_types
