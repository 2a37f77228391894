#pragma once
// The colour strips behind the colour dialogs' sliders: the display
// converter's hue or chroma gradient at the slider's current size and
// orientation, handed to the slider and repainted.
//
//   setSliderGradient(*slider, sliderGradient::Chroma, hueRadians, true);
//
// Without a picture (an empty slider, a refused size) the slider keeps the
// background it had; false tells so.

class sliderColor;

enum class sliderGradient {
    Hue,     // the hue once round the circle at a fixed chroma (0 to 1)
    Chroma,  // the chroma from white outwards at a fixed hue (radians)
};

bool setSliderGradient(sliderColor& slider, sliderGradient kind, float value, bool reversed);
