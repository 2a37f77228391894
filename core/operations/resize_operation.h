#pragma once
// The resize of the image to a new size given in pixels or in percent of the
// current size: one library step "resize" with the size in pixels, and the
// recipe text "Resize(width, height, px)" or "Resize(50, 50, %)" in the
// unit the user chose (a recipe applies a percentage to any image's size).
//
//   resizeOperation op;
//   op.setReferenceSize(3000, 2000);
//   op.setSize(50, 50, resizeOperation::UNIT_PERCENT);
//   op.pixelSize();            // 1500 x 1000
//   op._convert_params();      // "Resize(50, 50, %)", "resize" {1500, 1000}
//
// A percentage never asks for 0 pixels: a side that comes to less than one
// pixel becomes 1, since the library reads 0 as "keep this side".
//
// Presets keep "width", "height", "unit" ("px" or "pc") and "constrain"
// ("true" or "false").

#include <QSize>

#include "core/records/operation_ui.h"

class _preset_item;

class resizeOperation : public _operation_ui {
public:
    enum unit { UNIT_PIXELS = 0, UNIT_PERCENT = 1 };

    resizeOperation();
    ~resizeOperation() override;

    // The size of the image the percentages are of.
    void setReferenceSize(int width, int height);
    void setSize(int width, int height, int unit);
    // The new size in pixels.
    QSize pixelSize() const;

    // The recipe text and the one step from the fields.
    void _convert_params();
    // Appends a "resize" step to width x height pixels.
    void create_params(int width, int height);
    void _create_preset(_preset_item& item) const;
    // Reads width and height (a missing or unreadable one ends the reading,
    // keeping what was read), then constrain and unit with their defaults.
    void _apply_preset(const _preset_item& item);

protected:
    int m_width = 0;
    int m_height = 0;
    bool m_constrain = true;
    int m_unit = UNIT_PIXELS;
    int m_reference_width = 0;
    int m_reference_height = 0;
};
