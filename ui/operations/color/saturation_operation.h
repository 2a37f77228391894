#pragma once
// Saturation and hue: six chroma gains by hue (red, yellow, green, cyan,
// blue, magenta; 1 leaves a colour as it is) and a hue rotation in whole
// degrees. Two library steps, always both, in the order of the recipe text:
//
//   "hue"               angle
//   "color-equalizer"   gain0 .. gain5
//
// and the recipe text "Hue(0°)/Saturation(1.000, 1.000, 1.000, 1.000, 1.000, 1.000)".
//
//   saturationOperation op;
//   op.m_gains[saturationOperation::BLUE] = 1.5f;
//   op._convert_params();

#include <array>

#include "core/records/operation_ui.h"
#include "core/presets/preset_item.h"

class saturationOperation : public _operation_ui {
public:
    enum enumColorEQ { RED = 0, YELLOW, GREEN, CYAN, BLUE, MAGENTA, COLOR_COUNT };
    // The hue rotation's range in degrees.
    static constexpr int kHueMinimum = -180;
    static constexpr int kHueMaximum = 180;

    saturationOperation();
    ~saturationOperation() override;

    void _convert_params();
    // Writes "gain0" .. "gain5" and "angle"; the item's other keys stay.
    void _create_preset(_preset_item& item) const;
    // Reads "angle" (truncated into the hue range), then "gain0" .. "gain5";
    // reading stops silently at the first missing or unreadable key.
    void _apply_preset(const _preset_item& item);

    int m_hue = 0;
    std::array<float, COLOR_COUNT> m_gains{1.f, 1.f, 1.f, 1.f, 1.f, 1.f};
};
