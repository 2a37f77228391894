#pragma once
// The veiling-glare removal: a share of a base point's brightness taken from
// (or, negative, added to) every pixel as white, one "bleaching-absolute"
// step, with the recipe text "Veiling Glare(<base EV>EV, <amount>%)".
//
//   veilingGlareOperation op(_operation_type::OT_VEILING_GLARE);
//   op.m_amount = 50;                   // percent, -100..100
//   op._convert_params();               // white = 50 % of the base brightness
//
// The base point is kept twice: its brightness B, which the step uses, and
// its EV relative to the monitor's white, which the recipe text, the preset
// and the default test use. By default it is 18 % of the monitor's white.

#include "core/records/operation_ui.h"
#include "core/presets/preset_item.h"

class veilingGlareOperation : public _operation_ui {
public:
    static constexpr int kAmountMinimum = -100;
    static constexpr int kAmountMaximum = 100;

    explicit veilingGlareOperation(e_operation_type type);
    ~veilingGlareOperation() override;

    // The base point at 18 % of the monitor's white.
    void _default();
    // log2(0.18), computed from the monitor's white as the base point is.
    static float _default_ev();
    void _convert_params();
    // Keys "%" (amount, a float) and "EV"; reading stops at the first
    // missing or unreadable key.
    void _apply_preset(const _preset_item& item);
    void _create_preset(_preset_item& item);

    int m_amount = 0;
    float m_base_ev = 1.f;
    float m_base_brightness = 1.f;
};
