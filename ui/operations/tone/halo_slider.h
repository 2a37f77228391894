#pragma once
// The halo-reduction slider of the local tone dialogs: positions 1 (fast),
// 2 (optimal) and 3 (quality), its tooltip naming the position.

class QWidget;
class QString;
class sliderDblclk;

inline constexpr int kHaloFast = 1;
inline constexpr int kHaloQuality = 3;

// A horizontal slider of 1 to 3 at 1, named "haloSlider".
sliderDblclk* makeHaloSlider(QWidget* parent);
// "Fast", "Optimal" or "Quality (slow)" for the slider's value (translated
// in the context "haloSlider", the same in every dialog); empty otherwise.
void updateHaloSliderTooltip(sliderDblclk& slider);
