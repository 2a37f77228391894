/*
 * Maps each operation type to a file in the popup_menu resources and builds its path and icon.
 * Types without a file get an empty path and a null icon.
 */
#include "ui/presets/operation_icons.h"

#include "ui/application/editor_art.h"

namespace {

using T = vov::ui::common_types::_operation_type;

const char* iconFile(T::e_operation_type type) {
    // 12 has no name now, but presets of old versions may carry it.
    if (type == T::e_operation_type(12)) return "shadow_highlight.png";
    switch (type) {
    case T::OT_CROP: return "crop.png";
    case T::OT_ROTATE_CW: return "rotate_cw.png";
    case T::OT_ROTATE_CCW: return "rotate_ccw.png";
    case T::OT_RESIZE: return "resize.png";
    case T::OT_BRIGHTNESS_CONTRAST: return "brightness_contrast.png";
    case T::OT_TINT: return "toning.png";
    case T::OT_NOISE_ELIMINATION: return "noise_elimination.png";
    case T::OT_SHADOW_HIGHLIGHT: return "shadow_highlight.png";
    case T::OT_SHARPNESS_DIALOG:
    case T::OT_SHARPNESS: return "sharpness.png";
    case T::OT_LOCAL_CONTRAST: return "localcontrast.png";
    case T::OT_FREE_ROTATE: return "rotate.png";
    case T::OT_VEILING_GLARE:
    case T::OT_WHITENESS: return "veiling_glare.png";
    case T::OT_WHITE_BALANCE: return "white_balance.png";
    case T::OT_COLOR_TUNING: return "color_tuning.png";
    default: return nullptr;
    }
}

}  // namespace

QString operationIconPath16x16(T::e_operation_type type) {
    const char* file = iconFile(type);
    // Example: OT_CROP gives ":/icons/res/popup_menu/crop.png".
    return file ? QStringLiteral(":/icons/res/popup_menu/") + QLatin1String(file) : QString();
}

QIcon operationIcon16x16(T::e_operation_type type) {
    const QString path = operationIconPath16x16(type);
    if (path.isEmpty()) return QIcon();
    // Reached only for a type with a path, so types without icons skip initEditorArt.
    initEditorArt();
    return QIcon(path);
}
