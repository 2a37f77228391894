#include "task/display_brightness_operation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <exception>

#include "core/facade/doraravovoz.h"
#include "core/document/historic_image.h"

displayBrightnessOperation::displayBrightnessOperation() = default;

displayBrightnessOperation::~displayBrightnessOperation() = default;

void displayBrightnessOperation::set_params(QList<_historic_image*> images, float ev) {
    m_images = std::move(images);
    m_ev = ev;
}

void displayBrightnessOperation::set_params(_historic_image* image, const QPoint& point,
                                            int radius) {
    m_images.append(image);
    _doraravovoz* lib = _doraravovoz::instance();
    // Unless the point can be measured, the exposure stays where it is.
    m_ev = lib->getImageConverter()->get_highlight();
    const vov::image::_internal_image* internal = _historic_image::get_internal_image(image);
    if (!internal) return;
    const float white = lib->get_monitor_brightness();
    _VavMinMax minmax{};
    lib->get_bright_point(point.x(), point.y(), radius, internal, minmax);
    // No light in the square (the survey's maximum starts at FLT_MIN, so
    // black stays there) or no pixel of it inside the image: nothing to
    // make white.
    if (!(minmax.maxB > FLT_MIN) || std::isnan(minmax.meanB)) return;
    const double ev = std::log(double(white / minmax.maxB)) / std::log(2.0);
    if (std::isnan(ev)) return;
    m_ev = float(std::clamp(ev, double(-kMaxEV), double(kMaxEV)));
}

void displayBrightnessOperation::run() {
    setError(QString());
    try {
        _doraravovoz::instance()->getImageConverter()->set_highlight(float(m_ev));
        for (_historic_image* image : m_images)
            if (image) image->recreate_image_rgb32_from_internal();
    } catch (const std::exception&) {
        // A cancel or failure keeps what was rendered; the view shows it.
    }
}
