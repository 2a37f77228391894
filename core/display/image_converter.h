#pragma once
// The display converter: everything the editor shows is rendered through it.
//
// It holds one colour conversion of the library from the internal Vav space
// to the monitor's colour space (_cms_profile::getCurrentMonitorProfile), with
// the display exposure in EV as the monitor space's highlight (the image's
// linear light is scaled by 2^EV before it is encoded for the monitor) and a
// rendering intent, perceptual unless changed.
//
// The conversion is replaced, never changed: a new exposure, a new intent or
// a new profile builds a new one. Setting the value it already has builds
// nothing. The facade owns the one display converter of the process; the GUI
// thread and the worker thread use it in turn, never at once.

#include <memory>

#include <QColor>
#include <QString>

#include "vivirovar/cmss/cms.h"
#include "vivirovar/cmss/rendering_intent.h"
#include "vivirovar/color.h"
#include "vivirovar/utils/gradient.h"

namespace vov::ccol {
class _c;
}
namespace vov::color {
class _colorspace;
}
namespace vov::image {
class _internal_image;
}

class _bitmap_image_rgb32;

class _image_converter {
public:
    // Highlight 0, perceptual, the current monitor profile. The profile's
    // and the conversion's errors pass on.
    _image_converter();
    virtual ~_image_converter();

    _image_converter(const _image_converter&) = delete;
    _image_converter& operator=(const _image_converter&) = delete;

    // The conversion from Vav to the monitor; its get_to() is the display's
    // colour space.
    vov::cmss::_converter& getConverter();

    float get_highlight() const { return m_highlight; }
    // A new exposure rebuilds the conversion from the current monitor
    // profile (so a profile chosen meanwhile takes effect now).
    void set_highlight(float ev);
    vov::cmss::_rendering_intent get_rendering_intent() const { return m_intent; }
    void set_rendering_intent(vov::cmss::_rendering_intent intent);

    // Builds the conversion for the current monitor profile, or for the
    // given monitor space, with the current exposure and intent.
    void _create_converter();
    void _create_converter(vov::color::_colorspace& monitor);

    // Whether the file is an ICC profile the display can use: it can be
    // read, the library accepts it, a conversion from Vav to it exists and
    // it has as many channels as the display's current space. Never throws.
    bool checkValidProfile(const QString& path);
    // Shows with the profile when checkValidProfile allows it; otherwise the
    // display stays as it was. The path is not stored.
    bool setCmsProfile(const QString& path);

    // The pictures of the colour dialogs, rendered through this converter
    // as display images of colour type 1 (the caller's). Where an internal
    // image is handed out through `internal`, the caller owns it too.

    // A size x size swatch of one colour (b, e, f) at reference B0.
    _bitmap_image_rgb32* create_bitmap(const vov::color::_vav& colour, float B0, int size,
                                       vov::image::_internal_image** internal);
    // The colour's chromaticity at its reference brightness (log brightness
    // 1), as shown; B0 is 0.25494695 where not given. A _bch colour is
    // first expressed as b, e, f.
    QColor get_color(const vov::color::_vav& colour, float B0);
    QColor get_color(const vov::color::_vav& colour);
    QColor get_color(const vov::color::_bch& colour);
    // The chromaticity (e, f) at linear brightness 1 against B0 0.25494695.
    QColor get_color(float e, float f);

    // Strips at log brightness 1: the hue running once round the circle at
    // a fixed chroma, or the chroma from 0 to pi / 2 at a fixed hue;
    // reversed runs the other way.
    _bitmap_image_rgb32* get_gradient_hue(int width, int height, float chroma,
                                          const vov::utils::_gradient::_gradient_orientation& orientation,
                                          bool reversed);
    _bitmap_image_rgb32* get_gradient_chroma(int width, int height, float hue,
                                             const vov::utils::_gradient::_gradient_orientation& orientation,
                                             bool reversed);
    _bitmap_image_rgb32* _get_gradient(int width, int height,
                                       vov::utils::_gradient::_gradient_bch_range range,
                                       const vov::utils::_gradient::_gradient_orientation& orientation);
    // A new internal image of one colour: linear brightness B, e, f at B0.
    vov::image::_internal_image* _create_image(int width, int height, float B0, float B, float e,
                                               float f);
    // The allowed-destination picture of pair `index` of a colour-tuning
    // set, size x size at reference brightness B (ccol.h).
    _bitmap_image_rgb32* create_allowed_destination_image(const vov::ccol::_c& set,
                                                          unsigned long index,
                                                          vov::image::_internal_image** internal,
                                                          float B, int size);
    // The chroma-hue gamut disc (reference brightness 1.4163719, log
    // brightness 0.18 inside and 0.018 outside).
    _bitmap_image_rgb32* create_locus_ch(int size, vov::image::_internal_image** internal);

private:
    // The profile's colour space (device state) when checkValidProfile
    // allows it, else null; the file is read once for check and use.
    std::unique_ptr<vov::color::_colorspace> usable_profile(const QString& path);
    // A display image of type 1 in the display's colour space whose pixels
    // the caller writes, every one, before any is read.
    _bitmap_image_rgb32* new_display_image(int width, int height);
    // src rendered through this converter as a display image of type 1.
    _bitmap_image_rgb32* render(const vov::image::_internal_image& src);

    std::unique_ptr<vov::cmss::_converter> m_converter;
    float m_highlight = 0.f;
    vov::cmss::_rendering_intent m_intent = vov::cmss::RI_PERCEPTUAL;
};
