/*
 * Turns one image file into a linear float bitmap ready for merging, and wraps such a bitmap as a
 * frame that knows its histogram and, when its metadata holds usable camera exposure, its EV.
 * load_raster opens and decodes the file and passes the decoded image to linear_raster, which
 * checks for three channels and converts the image to the linear state. Every error goes through
 * refuse_file with the file name put into the message. A frame takes ownership of its bitmap,
 * builds its distribution, then reads its exposure. Its ordering and quality test read only those
 * stored values.
 */
#include "vivirovar/hdrimerge/nonraw/merge-raster.h"

#include <cmath>
#include <iostream>
#include <optional>

#include "vivirovar/cmss/cms.h"
#include "vivirovar/config_params.h"
#include "vivirovar/hdrimerge/common.h"
#include "vivirovar/intl/gettext.h"
#include "vivirovar/iobase/input_driver.h"
#include "vivirovar/iobase/zorfstream.h"
#include "vivirovar/utils/charconv.h"
#include "zuzivu/throwif.h"
#include "zuzivu/utils/mformat.h"

namespace vov::hdri {

namespace {

constexpr const char* kSource = "hdrimerge/nonraw/merge-raster";

using image::_bitmap_image_common;

// "pattern" with {0} = the file name (and {1} = arg), translated, in UTF-8.
[[noreturn]] void refuse_file(int line, const wchar_t* pattern, const std::wstring& file,
                              int arg = 0) {
    // The pattern is translated in the core domain before formatting, so {0} and {1} are filled
    // into the translated text; the wide result becomes UTF-8 for the exception.
    const std::wstring text =
        (utils::_basic_mformat<wchar_t>(intl::_dgettext(G_CORE_DOMAIN).wtr(pattern)) %
         file % arg)
            .str();
    // Callers rely on this never returning: the lines after each check assume the stream or image
    // is valid.
    brxthrowif_impl<_brxerror_runtime>(kSource, line, utils::_charconv::wcs2utf8(text));
}

// The camera exposure of the frame; none when it has none. Zero, negative
// and infinite values count as missing: the EV would not be finite.
std::optional<_camera_exposure> read_exposure(const _bitmap_image_common<float>& frame) {
    try {
        // Building the exposure may throw when data is missing, and usable() filters unusable
        // values, so callers get one answer (nullopt) for both cases.
        const _camera_exposure exposure(frame.get_image_meta());
        if (exposure.usable()) return exposure;
    } catch (const std::exception&) {
        // No block, no tag or no float: the frame has no exposure data.
    }
    return std::nullopt;
}

}  // namespace

// "Raw" here means only that usable exposure metadata is present, whatever the file format.
bool _is_RAW(const _bitmap_image_common<float>& frame) { return read_exposure(frame).has_value(); }

float _get_EV(const _bitmap_image_common<float>& frame) {
    const std::optional<_camera_exposure> x = read_exposure(frame);
    if (!x) {
        std::cout << "This image is non-RAW" << std::endl;
        return 0.f;
    }
    // Both values go through photographic_to_precise before the formula. Example: t = 1/125, N =
    // 8, ISO 100 gives 8 x 1 x 8 x 125 = 8000, log2 of about 12.97; ISO 400 gives 32000, about
    // 14.97.
    const float t = photographic_to_precise(x->shutter);
    const float N = photographic_to_precise(x->aperture);
    const float EV = std::log(N * (x->iso * 0.01f) * N / t) / std::log(2.f);
    std::cout << "This image is RAW, EV = " << EV << std::endl;
    return EV;
}

// m_pimage owns the frame from the initializer on, so if building the distribution or reading the
// exposure throws, the frame is freed along with the half-built object.
_merge_raster::_merge_raster(_bitmap_image_common<float>* frame) : m_pimage(frame) {
    VOV_ASSERT(0 != frame);
    m_distribution = std::make_unique<_raster_distribution>(*m_pimage);
    // The metadata is read twice, once per call; m_EV stays 0 for a frame that is not raw.
    m_raw = _is_RAW(*m_pimage);
    m_EV = _get_EV(*m_pimage);
}

_merge_raster::~_merge_raster() = default;

_bitmap_image_common<float>* _merge_raster::load_raster(const std::wstring& file,
                                                        _task_controller& ctl) {
    io::_basic_zorifstream stream(file, std::ios_base::in | std::ios_base::binary);
    // Both an unopened file and a stream already in a failed state are refused before the driver
    // sees them.
    if (!stream.is_open() || !stream) refuse_file(__LINE__, L"Can''t open file {0}", file);
    std::unique_ptr<io::_input_file_itf> input(
        io::_input_driver().create_ifile(configuration::_config_params(), stream));
    // Decoding reports 0 to 0.5 of ctl and conversion 0.5 to 1, so the caller sees one range for
    // the whole load.
    _task_controller_scaled decoding(ctl, 0.f, 0.5f);
    std::unique_ptr<image::_generic_image> decoded(input->create_image(decoding));
    // decoded is freed on return or on any throw; linear_raster hands back a separate bitmap.
    if (!decoded) refuse_file(__LINE__, L"Can''t read raster from file {0}", file);
    _task_controller_scaled converting(ctl, 0.5f, 1.f);
    return linear_raster(*decoded, file, converting);
}

_bitmap_image_common<float>* _merge_raster::linear_raster(const image::_generic_image& decoded,
                                                          const std::wstring& file,
                                                          _task_controller& ctl) {
    // Only bitmaps are checked here; any channel count other than 3 is refused, and the count goes
    // into {1}.
    if (decoded.get_type() == image::IMGTYPE_BITMAP) {
        const int channels = decoded.get_meta().get_colorspace().datacount();
        if (channels != 3)
            refuse_file(__LINE__, L"Can''t merge {0}: the image has {1} channels, 3 are needed",
                        file, channels);
    }
    // An internal image is refused by the conversion ("Illegal image passed").
    std::unique_ptr<_bitmap_image_common<float>> linear(cmss::_cmss(true).bitmap_to_bitmap(
        decoded, color::_colorspace::STATE_LINEAR, ctl, cmss::RI_PERCEPTUAL));
    if (!linear) refuse_file(__LINE__, L"Can''t read raster from file {0}", file);
    // Ownership passes to the caller.
    return linear.release();
}

image::_bitmap_image_common<float>* _merge_raster::image() {
    VOV_ASSERT(0 != m_pimage);
    // Ownership stays with the frame; the pointer is only valid until release_image or
    // destruction.
    return m_pimage.get();
}

// After this, image() fails its assertion, while the distribution, m_raw and m_EV stay usable for
// sorting.
image::_bitmap_image_common<float>* _merge_raster::release_image() { return m_pimage.release(); }

float _merge_raster::get_EV() const {
    // A frame that is not raw fails here instead of returning its stored 0.
    VOV_ASSERT(this->is_RAW());
    return m_EV;
}

bool _merge_raster::is_good() const {
    // distribution(v) is read as the share of samples below v. Example: 0.996 below 0.01 drops the
    // frame, and so does exactly 0.995; with 0.05 below 0.9 the frame is dropped as clipped.
    if (m_distribution->distribution(0.01f) >= 0.995f) return false;
    return m_distribution->distribution(0.9f) >= 0.10000002f;
}

bool _merge_raster::operator<(const _merge_raster& other) const {
    // Two raw frames: the larger EV sorts first. In any other pair, including a raw frame against
    // one that is not raw, the lower 0.85 quantile sorts first.
    if (is_RAW() && other.is_RAW()) return m_EV > other.m_EV;
    return m_distribution->quantile(0.85f) < other.m_distribution->quantile(0.85f);
}

}  // namespace vov::hdri
