/*
 * Builds a hue or chroma gradient at the slider's size through the display converter and installs
 * it as the slider's background, returning false whenever no picture results.
 */
#include "ui/widgets/slider_gradient.h"

#include <exception>
#include <memory>

#include <QPixmap>

#include "core/display/bitmap_image_rgb32.h"
#include "core/facade/doraravovoz.h"
#include "core/display/image_converter.h"
#include "ui/widgets/slider_color.h"

bool setSliderGradient(sliderColor& slider, sliderGradient kind, float value, bool reversed) {
    const int width = slider.width();
    const int height = slider.height();
    // A slider with no area gets no picture and keeps its background.
    if (width <= 0 || height <= 0) return false;
    const auto orientation = slider.orientation() == Qt::Vertical ? vov::utils::_gradient::VERTICAL
                                                                  : vov::utils::_gradient::HORIZONTAL;
    _image_converter* converter = _doraravovoz::instance()->getImageConverter();
    std::unique_ptr<_bitmap_image_rgb32> picture;
    try {
        // The converter's raw pointer is owned here and freed on return, after its pixels have
        // become the pixmap.
        picture.reset(kind == sliderGradient::Hue
                          ? converter->get_gradient_hue(width, height, value, orientation, reversed)
                          : converter->get_gradient_chroma(width, height, value, orientation, reversed));
    } catch (const std::exception&) {
        // A strip the converter refuses: the slider keeps its old background.
        return false;
    }
    if (!picture) return false;
    slider.setPxmap(QPixmap::fromImage(picture->toQImage()));
    // repaint() draws at once instead of waiting for the event loop.
    slider.repaint();
    return true;
}
