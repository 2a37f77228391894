#pragma once
// Colour tuning: up to three colours, each moved from a source to a target
// chromaticity. One library step "color-correction" per row of the dialog,
// in row order, each with its row's four coordinates (e<i>, f<i> the source,
// e<i>n, f<i>n the target), and the recipe text of twelve numbers, target
// chroma and hue, source chroma and hue for each of three rows, missing rows
// as zeros:
//
//   Color Tuning(35.500, 120.000, 30.000, 110.000, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000)
//
// The operation reads the colours from its dialog's rows whenever it
// converts, so it means something only inside that dialog.

#include <QList>

#include "core/records/operation_ui.h"
#include "core/presets/preset_item.h"
#include "ui/widgets/color_value.h"

class colorSamplesWidget;

class colorTuningOperation : public _operation_ui {
public:
    // At most this many rows.
    static constexpr int kMaxRows = 3;

    colorTuningOperation();
    ~colorTuningOperation() override;

    // Every row's source and target, in row order.
    void _get_color_samples(QList<ui_color>& sources, QList<ui_color>& targets) const;
    void _convert_params();
    // Writes "e<i>", "f<i>", "e<i>n", "f<i>n" for each row; the item's other
    // keys stay.
    void _create_preset(_preset_item& item) const;
    // Reads source and target of row 0, 1, 2 in turn into the lists; the
    // first missing or unreadable key ends the reading silently.
    static void _apply_preset(const _preset_item& item, QList<ui_color>& sources, QList<ui_color>& targets);

protected:
    QList<colorSamplesWidget*> m_samples;
};
