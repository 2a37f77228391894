#pragma once
// The removal of brightness noise and of colour noise, each with a radius in
// pixels and a threshold: up to two library steps, "nr-brightness" first,
// then "nr-chromatic", and the recipe text, for instance
// "Noise Elimination Brightness(3.000pix, 1.000)/Noise Elimination Color(3.000pix, 32.000)".
//
// Presets keep "nr-brightness" and "nr-chromatic" ("enable" or "disable")
// and "radius_br", "radius_chr", "sigma_br", "sigma_chr".

#include "core/records/operation_ui.h"

class _preset_item;

class noiseEliminationOperation : public _operation_ui {
public:
    // The radii, in pixels, the dialog takes and a recipe is held to.
    static constexpr double kRadiusMinimum = 1.0;
    static constexpr double kRadiusMaximum = 5.0;

    noiseEliminationOperation();
    ~noiseEliminationOperation() override;

    // The steps, the recipe text and the description from the fields.
    void _convert_params();
    void _create_preset(_preset_item& item) const;
    // Reads the keys in order; a missing or unreadable one ends the reading
    // and keeps what was read before it.
    void _apply_preset(const _preset_item& item);

    float m_radius_brightness = 0.f;
    float m_radius_color = 0.f;
    float m_threshold_brightness = 0.f;
    float m_threshold_color = 0.f;
    bool m_brightness_on = false;
    bool m_color_on = false;
};
