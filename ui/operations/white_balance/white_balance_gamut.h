#pragma once
// The chroma/hue picture of the white-balance dialogs: the whole human gamut
// as a disc of 801 x 801 pixels (white in the centre, chroma 1 on the circle
// of radius 400), kept as the internal picture and its display rendering.
// The dialogs place their marks on it and colour their swatches from it.
//
//   whiteBalanceGamut gamut;                        // both pictures
//   const QPoint at = gamut.position(colour);       // where a colour lies
//   if (gamut.contains(at)) swatch = gamut.displayColor(at);
//   gamut.render();                                 // after a display change
//
// Inside the disc the internal picture's log brightness is 0.18, outside
// 0.018 with e = f = 0, which is how a position is told to lie outside the
// gamut.

#include <memory>

#include <QColor>
#include <QPixmap>
#include <QPoint>

#include "core/display/bitmap_image_rgb32.h"
#include "vivirovar/color.h"
#include "vivirovar/internal_image.h"

class whiteBalanceGamut {
public:
    static constexpr int kSize = 801;
    // The reference brightness the picture is drawn with.
    static constexpr float kB0 = 1.416372f;
    // The log brightness inside the human gamut.
    static constexpr double kInside = 0.18;

    whiteBalanceGamut();
    ~whiteBalanceGamut();
    whiteBalanceGamut(const whiteBalanceGamut&) = delete;
    whiteBalanceGamut& operator=(const whiteBalanceGamut&) = delete;

    // The display picture rendered again from the internal one, for the
    // current display profile and brightness.
    void render();

    // Where colour (c, h) lies: x = 800 (c cos h + 1) / 2, y = 800 (1 - c sin h) / 2,
    // in single precision, truncated toward zero; possibly outside the picture.
    static QPoint position(const vov::color::_bch& colour);
    static bool contains(const QPoint& p);

    // The display picture's colour at p (inside the picture), opaque.
    QColor displayColor(const QPoint& p) const;
    // The internal picture's colour at p (inside the picture) as (b, c, h).
    vov::color::_bch colorAt(const QPoint& p) const;
    // Whether p lies in the picture and inside the human gamut.
    bool insideGamut(const QPoint& p) const;

    QPixmap pixmap() const;
    float B0() const { return m_internal->get_B0(); }
    const vov::image::_internal_image& internal() const { return *m_internal; }
    const _bitmap_image_rgb32& display() const { return *m_display; }

private:
    std::unique_ptr<vov::image::_internal_image> m_internal;
    std::unique_ptr<_bitmap_image_rgb32> m_display;
};
