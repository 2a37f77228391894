/*
 * Keeps one display conversion from the internal Vav space to the monitor's space and rebuilds it
 * whenever exposure, intent or profile changes. Every rebuild ends in _create_converter(monitor):
 * it sets an unknown monitor state to device, applies the current highlight and builds a new
 * _converter with the current intent. checkValidProfile first tries a candidate ICC profile on one
 * pixel against the display's current space. Only then does setCmsProfile load the file again and
 * install it.
 */
#include "ui/image_converter.h"

#include <exception>

#include "ui/cms_profile.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/task_controller.h"

namespace {

using vov::color::_colorspace;

// The ICC colour space of a profile file, in the device state.
std::unique_ptr<_colorspace> load_icc(const QString& path) {
    // Errors from reading or parsing the file reach the caller; checkValidProfile turns them into
    // false.
    const std::unique_ptr<_cms_profile> profile(_cms_profile::create(path.toStdWString()));
    std::unique_ptr<_colorspace> space(
        vov::color::_colorspace_ICC::create(profile->get_profile_data()));
    if (space->get_state() == _colorspace::STATE_UNKNOWN)
        space->set_state(_colorspace::STATE_DEVICE);
    return space;
}

}  // namespace

// Built at once, so a failing monitor profile or conversion throws out of the constructor.
_image_converter::_image_converter() { _create_converter(); }

_image_converter::~_image_converter() = default;

vov::cmss::_converter& _image_converter::getConverter() {
    // Rebuilt on demand when the pointer is empty.
    if (!m_converter) _create_converter();
    return *m_converter;
}

void _image_converter::set_highlight(float ev) {
    // Compared exactly: the same EV builds nothing, and any other value rebuilds from the current
    // monitor profile, replacing a profile installed by setCmsProfile.
    if (ev == m_highlight) return;
    m_highlight = ev;
    _create_converter();
}

void _image_converter::set_rendering_intent(vov::cmss::_rendering_intent intent) {
    if (intent == m_intent) return;
    m_intent = intent;
    _create_converter();
}

void _image_converter::_create_converter() {
    const std::unique_ptr<_colorspace> monitor(_cms_profile::getCurrentMonitorProfile());
    _create_converter(*monitor);
}

// The monitor object is changed in place: its state may become device, and its highlight becomes
// m_highlight.
void _image_converter::_create_converter(_colorspace& monitor) {
    const std::unique_ptr<_colorspace> vav(vov::color::_colorspace_Vav::create());
    if (monitor.get_state() == _colorspace::STATE_UNKNOWN)
        monitor.set_state(_colorspace::STATE_DEVICE);
    monitor.set_highlight(m_highlight);
    m_converter = std::make_unique<vov::cmss::_converter>(*vav, monitor, m_intent, true);
}

bool _image_converter::checkValidProfile(const QString& path) {
    try {
        const std::unique_ptr<_colorspace> candidate = load_icc(path);
        const std::unique_ptr<_colorspace> vav(vov::color::_colorspace_Vav::create());
        // A throwaway conversion, always perceptual whatever the current intent, used only for the
        // one-pixel test below.
        const vov::cmss::_converter trial(*vav, *candidate, vov::cmss::RI_PERCEPTUAL, true);

        // One pixel rendered into a bitmap of the display's current space:
        // the trial refuses a profile with another number of channels.
        vov::image::_internal_image pixel(new vov::image::_internal_image_meta(1, 1, -1.f));
        // The target bitmap carries a clone of the display's current space, so the trial must
        // write into the display's channel layout.
        vov::image::_bitmap_image_uint8 shown(
            new vov::image::_bitmap_image_meta(1, 1, getConverter().get_to().clone()));
        trial.convert_from_internal(pixel, shown, vov::g_task_controller_dummy);
        return true;
    } catch (const std::exception&) {
        return false;  // any failure is a refusal; the caller reports it
    }
}

bool _image_converter::setCmsProfile(const QString& path) {
    if (!checkValidProfile(path)) return false;
    // The file is read a second time; the profile tested in checkValidProfile is not kept.
    const std::unique_ptr<_colorspace> space = load_icc(path);
    _create_converter(*space);
    return true;
}
