/*
 * Builds the halo-reduction slider used by the local tone dialogs and sets its tooltip to the name
 * of its current level.
 */
#include "ui/operations/tone/halo_slider.h"

#include <QCoreApplication>

#include "ui/widgets/slider_dblclk.h"

sliderDblclk* makeHaloSlider(QWidget* parent) {
    auto* slider = new sliderDblclk(Qt::Horizontal, parent);
    slider->setObjectName("haloSlider");
    slider->setRange(kHaloFast, kHaloQuality);
    slider->setPageStep(1);
    slider->setDefSliderPosition(kHaloFast);
    slider->setSliderPositionTracking(kHaloFast, true);
    return slider;
}

void updateHaloSliderTooltip(sliderDblclk& slider) {
    // These macros only mark the names for extraction; translate() below looks them up at run time
    // in the same context.
    static const char* const kNames[] = {QT_TRANSLATE_NOOP("haloSlider", "Fast"),
                                         QT_TRANSLATE_NOOP("haloSlider", "Optimal"),
                                         QT_TRANSLATE_NOOP("haloSlider", "Quality (slow)")};
    const int value = slider.value();
    // The range check guards the array index: value 1 reads kNames[0] and value 3 reads kNames[2].
    slider.setToolTip(value >= kHaloFast && value <= kHaloQuality
                          ? QCoreApplication::translate("haloSlider", kNames[value - kHaloFast])
                          : QString());
}
