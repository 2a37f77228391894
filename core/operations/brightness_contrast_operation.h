#pragma once
// The Brightness/Contrast operation: an exposure shift in EV, a global
// contrast power and a local contrast power over a radius (in percent of
// the image's smaller side), optionally with halo reduction. Three library
// steps, always all three:
//
//   "brightness"                       EV
//   "contrast"                         gamma, Binvariant (fixed)
//   "local-contrast" / "3local-contrast"  gamma, radius in pixels
//                                      (+ maskthreshold, gridradius)
//
// and the recipe text
// "Brightness(0.000EV)/Contrast(1.000)/Local Contrast(1.000, 2.500%, 1)".
// The owner (the main window) answers "getImageWidthHeight"; without an
// answer the radius is 0 pixels (10 with halo reduction).
//
// Its dialog sets the values and calls _convert_params(); the process-wide
// progress reporter gets one share for the contrast step and one for a
// local-contrast step that changes anything.

#include <QObject>
#include <QPointer>

#include "core/records/operation_ui.h"
#include "core/presets/preset_item.h"

class brightnessContrastOperation : public _operation_ui {
public:
    // The pipette the user picked with: none, an 18 % grey point, a bright point.
    enum pipette_mode { PIPETTE_NONE = 0, PIPETTE_GRAY = 1, PIPETTE_BRIGHT = 2 };
    // The contrast step's pivot: a typical display's mid brightness (recipes
    // replay their contrast around it too).
    static constexpr float kContrastBinvariant = 0.25494695f;

    brightnessContrastOperation(QObject* owner, e_operation_type type);
    ~brightnessContrastOperation() override;

    // Builds the steps and the recipe text from the values below.
    void _convert_params();
    // Writes the values into the preset's parameters (keeping its others)
    // and reads them back; reading stops silently at the first missing or
    // unreadable key.
    void _create_preset(_preset_item& item) const;
    void _apply_preset(const _preset_item& item);

    double brightness() const { return m_brightness; }
    double contrastPower() const { return m_contrast; }
    double localContrastPower() const { return m_local; }
    double radiusPercent() const { return m_radius; }
    bool keepLocalContrast() const { return m_keep; }
    bool haloReduction() const { return m_halo; }
    int haloPosition() const { return m_haloPosition; }
    int pipetteMode() const { return m_pipette; }

protected:
    QPointer<QObject> m_owner;
    double m_brightness = 0;
    double m_contrast = 1;
    double m_local = 1;
    double m_radius = 2.5;
    bool m_keep = true;
    bool m_halo = false;
    int m_pipette = PIPETTE_NONE;
    int m_haloPosition = 1;
};
