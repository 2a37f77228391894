#pragma once
// The manual white balance of a camera raw file or a raw merge: the white
// of the scene and a highlight recovery in stops, as one step without a
// transformation name that the image processor interprets itself (it
// redevelops the raw picture balanced to that white):
//
//   ".srce", ".srcf", ".dste", ".dstf", "highlight_recovery", "tint"
//
// No recipe text and no description: the operation stays out of recipes and
// the operations history. Its dialog sets the values and calls
// _convert_params().

#include "core/records/operation_ui.h"
#include "core/presets/preset_item.h"
#include "ui/widgets/color_value.h"
#include "ui/operations/white_balance/white_balance_operation.h"

class whitebalance_operation_manual : public _operation_ui {
public:
    // Highlight recovery in stops, and the tint across the Planckian locus.
    static constexpr float kMaxRecovery = 3.f;
    static constexpr int kMaxTint = 150;
    // The step's key of the highlight recovery, also its preset key.
    static constexpr const char* kRecoveryKey = "highlight_recovery";
    static constexpr const char* kTintKey = "tint";

    whitebalance_operation_manual();
    ~whitebalance_operation_manual() override;

    void _convert_params();
    // Writes the values into the preset's parameters (keeping its others)
    // and reads them back; a missing key reads as its default.
    void _create_preset(_preset_item& item) const;
    void _apply_preset(const _preset_item& item);

    const ui_color& sourceColor() const { return m_source; }
    const ui_color& targetColor() const { return m_target; }
    float highlightRecovery() const { return m_recovery; }
    int tint() const { return m_tint; }

protected:
    ui_color m_source;
    ui_color m_target;
    int m_colorTemp = whiteBalanceTemperature::kDefault;
    float m_recovery = 0.f;
    int m_tint = 0;
    bool m_colorTempUsed = false;
};
