#pragma once
// Sharpening: the local contrast of a small pixel radius, one
// "3local-contrast" step with a power (the transformation's gamma) and a
// radius in pixels, recipe text "Sharpness 2(<power>, <radius>pix)".
//
//   sharpnessOperation op;
//   op.m_power = 1.5f;
//   op.m_radius = 0.3f;
//   op._convert_params();
//
// The record carries OT_SHARPNESS; its dialog is of OT_SHARPNESS_DIALOG.

#include <array>

#include "core/records/operation_ui.h"
#include "core/presets/preset_item.h"

class sharpnessOperation : public _operation_ui {
public:
    // The pixel radii the dialog's radius slider steps through.
    static constexpr std::array<float, 17> RADIUS_VALUES = {0.1f, 0.2f, 0.3f, 0.4f,  0.5f, 0.75f,
                                                            1.f,  1.25f, 1.5f, 1.75f, 2.f, 2.5f,
                                                            3.f,  3.5f, 4.f,  4.5f,  5.f};

    sharpnessOperation();
    ~sharpnessOperation() override;

    void _convert_params();
    // Keys "radius", then "gamma" (floats); reading stops at the first
    // missing or unreadable key.
    void _apply_preset(const _preset_item& item);
    // Writes "type", "gamma" and "radius"; the item's other keys stay.
    void _create_preset(_preset_item& item);

    float m_power = 0.f;
    float m_radius = 0.f;
};
