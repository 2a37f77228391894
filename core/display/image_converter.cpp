/*
 * Holds the display's Vav-to-monitor conversion and rebuilds it whole whenever the exposure,
 * intent or profile changes. Each rebuild takes a monitor space, marks it as a device space if its
 * state is unknown, sets the exposure on it, and pairs it with a fresh Vav space. A candidate
 * profile must render one trial pixel before it replaces the display space. The swatch, strip,
 * disc and allowed-destination builders all end in render or the row renderer, producing type 1
 * display images in the current display space.
 */
#include "core/display/image_converter.h"

#include <algorithm>
#include <bit>
#include <exception>

#include "core/display/bitmap_image_rgb32.h"
#include "core/display/cms_profile.h"
#include "helpers/image/ccol.h"
#include "vivirovar/utils/locus.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/task_controller.h"

namespace {

using vov::color::_colorspace;
using vov::image::_internal_image;

// Reference brightness of swatches, strips and single colours.
const float kSwatchB0 = std::bit_cast<float>(0x3E828868u);  // 0.25494695
// The largest chroma of the chroma strips, pi / 2, and a full turn of hue.
const float kChromaMax = std::bit_cast<float>(0x3FC90FD8u);  // 1.570796
const float kHueTurn = std::bit_cast<float>(0x40C90FDAu);    // 6.283185
// Reference brightness of the gamut disc.
const float kLocusB0 = std::bit_cast<float>(0x3FB54BADu);  // 1.4163719

// The ICC colour space of a profile file, in the device state.
std::unique_ptr<_colorspace> load_icc(const QString& path) {
    const std::unique_ptr<_cms_profile> profile(_cms_profile::create(path.toStdWString()));
    std::unique_ptr<_colorspace> space(
        vov::color::_colorspace_ICC::create(profile->get_profile_data()));
    // A profile that reports no state is treated as a device profile, as _create_converter does
    // for the monitor.
    if (space->get_state() == _colorspace::STATE_UNKNOWN)
        space->set_state(_colorspace::STATE_DEVICE);
    return space;
}

}  // namespace

_image_converter::_image_converter() { _create_converter(); }

_image_converter::~_image_converter() = default;

vov::cmss::_converter& _image_converter::getConverter() {
    // The constructor sets m_converter, so this rebuild runs only if it is ever empty.
    if (!m_converter) _create_converter();
    return *m_converter;
}

void _image_converter::set_highlight(float ev) {
    // Exact comparison: any different value rebuilds the conversion, which also rereads the
    // monitor profile from the settings.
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

void _image_converter::_create_converter(_colorspace& monitor) {
    const std::unique_ptr<_colorspace> vav(vov::color::_colorspace_Vav::create());
    // The monitor space is changed in place: its state and highlight are set before the conversion
    // is built from it.
    if (monitor.get_state() == _colorspace::STATE_UNKNOWN)
        monitor.set_state(_colorspace::STATE_DEVICE);
    monitor.set_highlight(m_highlight);
    m_converter = std::make_unique<vov::cmss::_converter>(*vav, monitor, m_intent, true);
}

std::unique_ptr<_colorspace> _image_converter::usable_profile(const QString& path) {
    try {
        std::unique_ptr<_colorspace> candidate = load_icc(path);
        const std::unique_ptr<_colorspace> vav(vov::color::_colorspace_Vav::create());
        // Building the trial conversion is the check that a conversion from Vav to the profile
        // exists; it uses the perceptual intent whatever m_intent is.
        const vov::cmss::_converter trial(*vav, *candidate, vov::cmss::RI_PERCEPTUAL, true);

        // One pixel rendered into a bitmap of the display's current space:
        // the trial refuses a profile with another number of channels.
        _internal_image pixel(new vov::image::_internal_image_meta(1, 1, -1.f));
        const std::unique_ptr<_bitmap_image_rgb32> shown(_bitmap_image_rgb32::create(
            new vov::image::_bitmap_image_meta(1, 1, getConverter().get_to().clone()),
            _bitmap_image_rgb32::COLOR_BGR));
        // The dummy task controller gives no progress or cancellation; a throw anywhere in the
        // block is caught below, and the candidate is freed.
        trial.convert_from_internal(pixel, *shown, vov::g_task_controller_dummy);
        return candidate;
    } catch (const std::exception&) {
        return nullptr;  // any failure is a refusal; the caller reports it
    }
}

bool _image_converter::checkValidProfile(const QString& path) {
    return usable_profile(path) != nullptr;
}

bool _image_converter::setCmsProfile(const QString& path) {
    const std::unique_ptr<_colorspace> space = usable_profile(path);
    if (!space) return false;
    // The new space goes through _create_converter with the current exposure and intent and is
    // then freed here; nothing is written to the settings, so a later set_highlight returns to the
    // stored choice.
    _create_converter(*space);
    return true;
}

_bitmap_image_rgb32* _image_converter::new_display_image(int width, int height) {
    // Overwritten memory is allowed because the conversion writes every pixel before anything
    // reads it.
    return _bitmap_image_rgb32::create(
        new vov::image::_bitmap_image_meta(width, height, getConverter().get_to().clone()),
        _bitmap_image_rgb32::COLOR_BGR, vov::utils::_overwritten());
}

_bitmap_image_rgb32* _image_converter::render(const _internal_image& src) {
    std::unique_ptr<_bitmap_image_rgb32> shown(
        new_display_image(src.get_width(), src.get_height()));
    // If the conversion throws, the unique_ptr frees the half-written image.
    getConverter().convert_from_internal(src, *shown, vov::g_task_controller_dummy);
    return shown.release();
}

_bitmap_image_rgb32* _image_converter::create_bitmap(const vov::color::_vav& colour, float B0,
                                                     int size, _internal_image** internal) {
    // _unset leaves the channels uninitialised; the three fills below set every sample of b, e and
    // f.
    auto image = std::make_unique<_internal_image>(
        new vov::image::_internal_image_meta(size, size, B0), _internal_image::_unset());
    std::fill_n(image->channelb().data(), image->channelb().size(), colour.values[0]);
    std::fill_n(image->channele().data(), image->channele().size(), colour.values[1]);
    std::fill_n(image->channelf().data(), image->channelf().size(), colour.values[2]);
    // The internal image is handed out only after rendering succeeds, so on a throw it is freed
    // and *internal is not touched.
    _bitmap_image_rgb32* shown = render(*image);
    *internal = image.release();
    return shown;
}

QColor _image_converter::get_color(const vov::color::_vav& colour, float B0) {
    // Only the chromaticity is kept: the first value is replaced by log brightness 1.
    const vov::color::_vav reference(1.f, colour.values[1], colour.values[2]);
    _internal_image* internal = nullptr;
    const std::unique_ptr<_bitmap_image_rgb32> shown(create_bitmap(reference, B0, 2, &internal));
    const std::unique_ptr<_internal_image> owned(internal);
    unsigned char r = 0, g = 0, b = 0;
    // get_rgb undoes the type 1 byte order, so QColor gets red, green, blue; the 2 x 2 swatch and
    // its internal image are freed on return.
    shown->get_rgb(0, 0, r, g, b);
    return QColor(r, g, b, 255);
}

QColor _image_converter::get_color(const vov::color::_vav& colour) {
    return get_color(colour, kSwatchB0);
}

QColor _image_converter::get_color(const vov::color::_bch& colour) {
    return get_color(vov::color::_vav(colour, -1.f), kSwatchB0);
}

QColor _image_converter::get_color(float e, float f) {
    // Linear brightness 1 with constant e and f gives a uniform 2 x 2 image, so pixel (0, 0)
    // stands for all of it.
    const std::unique_ptr<_internal_image> image(_create_image(2, 2, kSwatchB0, 1.f, e, f));
    const std::unique_ptr<_bitmap_image_rgb32> shown(render(*image));
    unsigned char r = 0, g = 0, b = 0;
    shown->get_rgb(0, 0, r, g, b);
    return QColor(r, g, b, 255);
}

_bitmap_image_rgb32* _image_converter::get_gradient_hue(
    int width, int height, float chroma,
    const vov::utils::_gradient::_gradient_orientation& orientation, bool reversed) {
    // The fields run B0, brightness from and to, chroma from and to, hue from and to: e.g. when
    // not reversed, the hue goes from 0 to kHueTurn at a fixed chroma.
    const vov::utils::_gradient::_gradient_bch_range range{
        kSwatchB0, 1.f, 1.f, chroma, chroma, reversed ? kHueTurn : 0.f, reversed ? 0.f : kHueTurn};
    return _get_gradient(width, height, range, orientation);
}

_bitmap_image_rgb32* _image_converter::get_gradient_chroma(
    int width, int height, float hue,
    const vov::utils::_gradient::_gradient_orientation& orientation, bool reversed) {
    // Here the chroma runs from 0 to kChromaMax, or back when reversed, at a fixed hue.
    const vov::utils::_gradient::_gradient_bch_range range{
        kSwatchB0, 1.f, 1.f, reversed ? kChromaMax : 0.f, reversed ? 0.f : kChromaMax, hue, hue};
    return _get_gradient(width, height, range, orientation);
}

_bitmap_image_rgb32* _image_converter::_get_gradient(
    int width, int height, vov::utils::_gradient::_gradient_bch_range range,
    const vov::utils::_gradient::_gradient_orientation& orientation) {
    const std::unique_ptr<_internal_image> strip(
        vov::utils::_gradient::bch_gradient(width, height, range, orientation));
    return render(*strip);
}

_internal_image* _image_converter::_create_image(int width, int height, float B0, float B, float e,
                                                 float f) {
    // Each start equals its end, so the gradient is flat and its orientation has no effect.
    const vov::utils::_gradient::_gradient_Vav_range range{B0, B, B, e, e, f, f};
    return vov::utils::_gradient::Vav_gradient(width, height, range,
                                               vov::utils::_gradient::HORIZONTAL);
}

_bitmap_image_rgb32* _image_converter::create_allowed_destination_image(
    const vov::ccol::_c& set, unsigned long index, _internal_image** internal, float B, int size) {
    // One pass: each piece of rows is rendered by the thread that filled it,
    // while the rows are in its cache.
    std::unique_ptr<_internal_image> picture(vov::ccol::_c::new_allowed_destination_image(size, B));
    std::unique_ptr<_bitmap_image_rgb32> shown(new_display_image(size, size));
    const vov::cmss::_row_renderer renderer = getConverter().row_renderer(*picture, *shown);
    // The callback's range is half-open: rows 32 to 64 become render(32, 32).
    set.fill_allowed_destination_image(
        index, *picture, [&renderer](int first, int end) { renderer.render(first, end - first); });
    *internal = picture.release();
    return shown.release();
}

_bitmap_image_rgb32* _image_converter::create_locus_ch(int size, _internal_image** internal) {
    std::unique_ptr<_internal_image> picture(
        vov::utils::locus::draw_gamut_ch(size, kLocusB0, 0.18f, 0.018f));
    // As in create_bitmap, the picture reaches *internal only after rendering succeeds.
    _bitmap_image_rgb32* shown = render(*picture);
    *internal = picture.release();
    return shown;
}
