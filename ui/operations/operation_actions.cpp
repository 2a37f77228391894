/*
 * Holds the table of operation rows and a lookup of a row's view tool. Each row's dialog factory
 * is an instantiation of dialogOf for one dialog class, so the table needs only the dialog headers
 * and no switch on the type. The rows live in a function-local static, built on the first call and
 * shared by every later caller. QT_TRANSLATE_NOOP only marks the texts for extraction; they stay
 * English here and are translated where they are shown.
 */
#include "ui/operations/operation_actions.h"

#include <QtGlobal>

#include "ui/operations/tone/brightness_contrast_dlg.h"
#include "ui/operations/color/color_tuning_dlg.h"
#include "ui/operations/geometry/crop_dlg.h"
#include "ui/operations/geometry/free_rotate_dlg.h"
#include "ui/operations/detail/noise_elimination_dlg.h"
#include "ui/operations/geometry/resize_dlg.h"
#include "ui/operations/color/saturation_dlg.h"
#include "ui/operations/tone/shadow_highlight_dlg.h"
#include "ui/operations/detail/sharpness_dlg.h"
#include "ui/operations/color/tint_dlg.h"
#include "ui/operations/tone/veiling_glare_dlg.h"
#include "ui/operations/white_balance/white_balance_dlg.h"

namespace {
using T = vov::ui::common_types::_operation_type;

// A new dialog of the given class, owned by its Qt parent.
template <class Dialog>
operationBaseDlg* dialogOf(QWidget* parent) {
    // The Qt parent deletes the dialog with itself; the dialogs also delete themselves on close.
    return new Dialog(parent);
}
}  // namespace

const std::vector<_operation_action_row>& operationActions() {
    // Initialised once, on the first call; each call returns a reference to the same vector. Rows
    // that give seven values get toolHand from the member's default initializer. Only Free Rotate,
    // Crop and Noise Elimination name a view tool. The rotations and Recipe have a null factory
    // and open no dialog. Crop's text shortcut is null and only its key shortcut applies.
    static const std::vector<_operation_action_row> rows = {
        {T::OT_ROTATE_CCW, QT_TRANSLATE_NOOP("MainWindow", "Rotate CCW"),
         QT_TRANSLATE_NOOP("MainWindow", "Ctrl+["), Qt::CTRL | Qt::Key_Percent,
         ":/toolbar/res/rotate_ccw", 0, nullptr},
        {T::OT_ROTATE_CW, QT_TRANSLATE_NOOP("MainWindow", "Rotate CW"),
         QT_TRANSLATE_NOOP("MainWindow", "Ctrl+]"), Qt::CTRL | Qt::Key_Asterisk,
         ":/toolbar/res/rotate_cw", 0, nullptr},
        {T::OT_FREE_ROTATE, QT_TRANSLATE_NOOP("MainWindow", "Free Rotate"),
         QT_TRANSLATE_NOOP("MainWindow", "Ctrl+F"), {}, ":/toolbar/res/free_rotate", 0,
         dialogOf<freeRotateDlg>, toolFreeRotateLine},
        {T::OT_CROP, QT_TRANSLATE_NOOP("MainWindow", "Crop"), nullptr, QKeyCombination(Qt::Key_C),
         ":/toolbar/res/crop", 0, dialogOf<cropDlg>, toolCropRectangle},
        {T::OT_RESIZE, QT_TRANSLATE_NOOP("MainWindow", "Resize"), QT_TRANSLATE_NOOP("MainWindow", "R"),
         {}, ":/toolbar/res/resize", 0, dialogOf<resizeDlg>},
        {T::OT_VEILING_GLARE, QT_TRANSLATE_NOOP("MainWindow", "Veiling Glare"),
         QT_TRANSLATE_NOOP("MainWindow", "W"), {}, ":/toolbar/res/veiling_glare", 1,
         dialogOf<veilingGlareDlg>},
        {T::OT_BRIGHTNESS_CONTRAST, QT_TRANSLATE_NOOP("MainWindow", "Brightness/Contrast"),
         QT_TRANSLATE_NOOP("MainWindow", "B"), {}, ":/toolbar/res/brightness_contrast", 1,
         dialogOf<brightnessContrastDlg>},
        {T::OT_SHADOW_HIGHLIGHT, QT_TRANSLATE_NOOP("MainWindow", "Shadow/Highlight"),
         QT_TRANSLATE_NOOP("MainWindow", "S"), {}, ":/toolbar/res/shadow_highlight", 1,
         dialogOf<shadowHighlightDlg>},
        {T::OT_SHARPNESS, QT_TRANSLATE_NOOP("MainWindow", "Sharpness"),
         QT_TRANSLATE_NOOP("MainWindow", "E"), {}, ":/toolbar/res/sharpness", 1,
         dialogOf<sharpnessDlg>},
        {T::OT_WHITE_BALANCE, QT_TRANSLATE_NOOP("MainWindow", "White Balance"),
         QT_TRANSLATE_NOOP("MainWindow", "Alt+W"), {}, ":/toolbar/res/white_balance", 2,
         dialogOf<whitebalanceDlg>},
        {T::OT_COLOR_TUNING, QT_TRANSLATE_NOOP("MainWindow", "Color Tuning"),
         QT_TRANSLATE_NOOP("MainWindow", "Alt+C"), {}, ":/toolbar/res/color_tuning", 2,
         dialogOf<colorTuningDlg>},
        {T::OT_SATURATION, QT_TRANSLATE_NOOP("MainWindow", "Saturation"),
         QT_TRANSLATE_NOOP("MainWindow", "U"), {}, ":/toolbar/res/saturation", 2,
         dialogOf<saturationDlg>},
        {T::OT_TINT, QT_TRANSLATE_NOOP("MainWindow", "Tint"), QT_TRANSLATE_NOOP("MainWindow", "T"), {},
         ":/toolbar/res/tint", 2, dialogOf<tintDlg>},
        {T::OT_NOISE_ELIMINATION, QT_TRANSLATE_NOOP("MainWindow", "Noise Elimination"),
         QT_TRANSLATE_NOOP("MainWindow", "N"), {}, ":/toolbar/res/noise_elimination", 3,
         dialogOf<noiseEliminationDlg>,
         toolNoiseSquare},
        {T::OT_RECIPE, QT_TRANSLATE_NOOP("MainWindow", "Recipe"), QT_TRANSLATE_NOOP("MainWindow", "M"),
         {}, ":/toolbar/res/recipe", 4, nullptr},
    };
    // The reference stays valid for the rest of the program.
    return rows;
}

// Runs a linear scan in table order, so the first row of a type wins if a type appears twice.
enumToolType operationViewTool(T::e_operation_type type) {
    for (const _operation_action_row& row : operationActions())
        if (row.type == type) return row.view_tool;
    // Reached for a type without a row, such as any type missing from the table.
    return toolHand;
}
