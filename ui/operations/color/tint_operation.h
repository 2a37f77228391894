#pragma once
// Tint: every pixel takes one chromaticity and keeps its brightness. The
// colour is given as a saturation in percent (of the way to the boundary of
// human vision) and a hue in degrees; one library step "toning" with the
// colour's e and f, and the recipe text "Tint(12%, 28°)".
//
//   tintOperation op;
//   op.m_saturation = 12;
//   op.m_hue = 28;
//   op._convert_params();   // m_e, m_f and the step follow

#include "core/records/operation_ui.h"
#include "core/presets/preset_item.h"

class tintOperation : public _operation_ui {
public:
    static constexpr int kSaturationMaximum = 100;
    static constexpr int kHueMaximum = 360;

    tintOperation();
    ~tintOperation() override;

    void _convert_params();
    // Writes "chroma" and "hue" (whole numbers); the item's other keys stay.
    void _create_preset(_preset_item& item) const;
    // Reads "chroma", then "hue", each truncated into its range; reading
    // stops silently at the first missing or unreadable key.
    void _apply_preset(const _preset_item& item);

    float m_e = 0.f;
    float m_f = 0.f;
    int m_saturation = 0;
    int m_hue = 0;
};
