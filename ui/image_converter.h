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

#include <QString>

#include "vivirovar/cmss/cms.h"
#include "vivirovar/cmss/rendering_intent.h"

namespace vov::color {
class _colorspace;
}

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

private:
    std::unique_ptr<vov::cmss::_converter> m_converter;
    float m_highlight = 0.f;
    vov::cmss::_rendering_intent m_intent = vov::cmss::RI_PERCEPTUAL;
};
