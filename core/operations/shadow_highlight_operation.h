#pragma once
// The Shadow/Highlight operation: a shadow power and a highlight power
// about a midtone point (in EV relative to the monitor's white), over a
// radius in percent of the image's smaller side, optionally with halo
// reduction. One library step, "shadow-highlight" or "3shadow-highlight",
// whose Binvariant is the midtone as an absolute brightness
// (2^midtone x monitor white), and the recipe text
// "Shadow Highlight(-2.000EV, 1.000, 1.000, 2.500%, 1)".
//
// The owner (the main window) answers "getImageB0" and
// "getImageWidthHeight". A midtone below the image's minimum
// (GetMidtoneMin) is never built into a step: it is raised to it.

#include <QObject>
#include <QPointer>
#include <QString>

#include "core/records/operation_ui.h"
#include "core/presets/preset_item.h"

class shadowHighlightOperation : public _operation_ui {
public:
    // The lowest midtone any image allows, in EV.
    static constexpr float kLowestMidtone = -10.f;

    shadowHighlightOperation(QObject* owner, e_operation_type type);
    ~shadowHighlightOperation() override;

    // The owner's B0; 0 when it cannot answer.
    float GetB0() const;
    // The brightness B of the current monitor profile's white.
    static float GetBmax();
    // The smallest multiple of 0.01 EV strictly above log2(b0 / white), at
    // least kLowestMidtone (also for b0 0 or not a number).
    static float GetMidtoneMin(const float& b0, const float& white);
    // True when m is not below the current image's minimum (the monitor
    // white read at construction).
    bool CheckMidtone(float m) const;
    // The number with 2 decimals.
    static QString _from_float(float value);

    void _convert_params();
    void _create_preset(_preset_item& item) const;
    // Reading stops silently at the first missing or unreadable key.
    void _apply_preset(const _preset_item& item);

    double midtone() const { return m_midtone; }
    double highlightPower() const { return m_highlight; }
    double shadowPower() const { return m_shadow; }
    double radiusPercent() const { return m_radius; }
    bool haloReduction() const { return m_halo; }
    int haloLevel() const { return m_haloLevel; }
    float monitorWhite() const { return m_white; }

protected:
    // The step's Binvariant for a midtone: 2^max(midtone, minimum) x white.
    static float binvariant(float midtone, float b0, float white);

    QPointer<QObject> m_owner;
    // Starts at the lowest midtone: every image allows it once raised to its
    // minimum, and the dialog's default may be refused on a bright image.
    double m_midtone = kLowestMidtone;
    double m_highlight = 1;
    double m_shadow = 1;
    double m_radius = 2.5;
    bool m_halo = false;
    float m_white;
    int m_haloLevel = 1;
};
