#pragma once
// The White Balance operation: the source colour (the cast that is to become
// neutral) moves onto the target colour over the whole image, by a Bradford
// adaptation (mode 0, "Standard", step "wb-bradford") or along the spectral
// locus (mode 1, "Brenmoor", step "wb-locus"). One library step with the two
// chromaticities:
//
//   "wb-bradford.srce", ".srcf", ".dste", ".dstf"
//
// and the recipe text "White Balance Standard(0.000, 0.000, 12.500, 30.000)"
// (target chroma %, target hue °, source chroma %, source hue °; "ZUZ" in
// place of "Standard" for mode 1).
//
// Its dialog sets the colours and calls _convert_params(). The colour
// temperature and its check box are the dialog's, kept here for presets.

#include "core/records/operation_ui.h"
#include "core/presets/preset_item.h"
#include "ui/widgets/color_value.h"

// The colour temperature controls both white-balance dialogs share: an edit
// in kelvin and a slider in steps of 50 K.
namespace whiteBalanceTemperature {
constexpr int kMinimum = 1000;
constexpr int kMaximum = 10000;
constexpr int kStep = 50;
constexpr int kSliderMaximum = (kMaximum - kMinimum) / kStep;
constexpr int kDefault = 5200;
constexpr int kDefaultPosition = (kDefault - kMinimum) / kStep;

inline bool inRange(int kelvin) { return kelvin >= kMinimum && kelvin <= kMaximum; }
// The edit's text in kelvin; 0 (outside the range) for a text that is no
// whole number.
int kelvin(const QString& text);
}  // namespace whiteBalanceTemperature

class whitebalance_operation : public _operation_ui {
public:
    enum wb_mode { MODE_STANDARD = 0, MODE_LOCUS = 1 };
    // The reference brightness of conversions between vav and bch, which
    // share their b and need none.
    static constexpr float kNoB0 = -1.f;

    whitebalance_operation();
    ~whitebalance_operation() override;

    // Builds the step and the recipe text from the values below.
    void _convert_params();
    // Writes the values into the preset's parameters (keeping its others)
    // and reads them back; a missing key reads as its default.
    void _create_preset(_preset_item& item) const;
    void _apply_preset(const _preset_item& item);

    int mode() const { return m_mode; }
    const ui_color& sourceColor() const { return m_source; }
    const ui_color& targetColor() const { return m_target; }

    // The chromaticity (e, f) of a colour, and a colour (b = 1) from one,
    // its numbers as typed ones.
    static vov::color::_ef chromaticity(const ui_color& colour);
    static ui_color fromChromaticity(float e, float f);

protected:
    int m_mode = MODE_STANDARD;
    ui_color m_source;
    ui_color m_target;
    int m_colorTemp = whiteBalanceTemperature::kDefault;
    bool m_colorTempUsed = false;
};
