/*
 * Builds the chroma/hue disc once, as an internal picture plus a display bitmap. render rebuilds
 * only the display bitmap. position maps a colour's chroma and hue to a pixel, and contains checks
 * that the pixel lies in the picture. Callers must run contains before displayColor or colorAt,
 * which read pixels without checking bounds. insideGamut combines the bounds check with the
 * brightness test that separates the disc from the area around it.
 */
#include "ui/operations/white_balance/white_balance_gamut.h"

#include <cmath>

#include <QImage>

#include "ui/operations/white_balance/white_balance_operation.h"
#include "vivirovar/task_controller.h"

whiteBalanceGamut::whiteBalanceGamut() {
    vov::image::_internal_image* internal = nullptr;
    // create_locus_ch fills the internal picture through the out-pointer, and m_internal then
    // takes ownership of it.
    m_display.reset(_bitmap_image_rgb32::create_locus_ch(kSize, &internal, kB0));
    m_internal.reset(internal);
}

whiteBalanceGamut::~whiteBalanceGamut() = default;

void whiteBalanceGamut::render() {
    // Only the display bitmap is replaced; the internal picture and its B0 stay as they were.
    m_display.reset(_bitmap_image_rgb32::create(*m_internal, _bitmap_image_rgb32::COLOR_BGR,
                                                vov::g_task_controller_dummy));
}

QPoint whiteBalanceGamut::position(const vov::color::_bch& colour) {
    const float c = colour.values[1];
    const float h = colour.values[2];
    // With chroma 0.5 at hue π/2, x = 800 * 1 / 2 = 400 and y = 800 * (1 - 0.5) / 2 = 200. Rows
    // grow downward, so positive sines move up.
    const float x = (kSize - 1) * (c * std::cos(h) + 1.f) * 0.5f;
    const float y = (kSize - 1) * (1.f - c * std::sin(h)) * 0.5f;
    // Far outside (or not a number): a position no picture holds.
    constexpr float kFar = 1e6f;
    // Converting a NaN or out-of-range float to int is undefined, so such values become -1, which
    // contains rejects.
    const auto truncated = [](float v) { return v > -kFar && v < kFar ? static_cast<int>(v) : -1; };
    return {truncated(x), truncated(y)};
}

bool whiteBalanceGamut::contains(const QPoint& p) {
    return p.x() >= 0 && p.x() < kSize && p.y() >= 0 && p.y() < kSize;
}

QColor whiteBalanceGamut::displayColor(const QPoint& p) const {
    unsigned char r = 0, g = 0, b = 0;
    // There is no bounds check here, so callers pass only points that contains accepts.
    m_display->get_rgb(p.x(), p.y(), r, g, b);
    return QColor(r, g, b, 255);
}

vov::color::_bch whiteBalanceGamut::colorAt(const QPoint& p) const {
    return vov::color::_bch(m_internal->get_vav(p.x(), p.y()), whitebalance_operation::kNoB0);
}

bool whiteBalanceGamut::insideGamut(const QPoint& p) const {
    // contains runs first, so colorAt never reads outside the picture.
    return contains(p) && static_cast<double>(colorAt(p).values[0]) >= kInside;
}

QPixmap whiteBalanceGamut::pixmap() const {
    // The QImage only wraps the display buffer. QPixmap::fromImage copies it, so a pixmap already
    // handed out is unaffected by a later render.
    const QImage image(m_display->rgba(), m_display->width(), m_display->height(), QImage::Format_RGB32);
    return QPixmap::fromImage(image);
}
