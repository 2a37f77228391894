#pragma once
// Test support: small DNG camera raw files written with the library's own
// TIFF writer.
//
//   _dng_shot shot;                 // 64 x 48, ISO 200, 1/125 s, f/5.6
//   shot.exposure = 1.0 / 30;       // brighter; bracketed series vary this
//   const std::string bytes = synthetic_dng(shot);
//
// IFD0 holds an RGB thumbnail (NewSubfileType 1; 8-bit and a quarter of
// the size unless the shot says otherwise; none without `preview`), the
// Orientation when it is not 1, the DNG tags
// (version, camera names, ColorMatrix1 under D65, AsShotNeutral unless
// `as_shot` is false), the DateTime when given and the
// EXIF IFD (ExposureTime, FNumber, ISOSpeedRatings) unless `exif` is false; its one sub-IFD holds
// the full-size 16-bit RGGB mosaic, uncompressed. The scene is a smooth
// colour gradient whose linear brightness is proportional to the exposure
// time (at 1/125 s the brightest channel reaches about 60 % of the white
// level), so that brackets clip where a camera would.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "vivirovar/iobase/basic_types.h"
#include "vivirovar/iobase/tiff_tags.h"
#include "vivirovar/iobase/wtifffile.h"

namespace vov_test {

struct _dng_shot {
    int width = 64;   // even
    int height = 48;  // even
    unsigned iso = 200;
    double exposure = 1.0 / 125;  // seconds
    double fnumber = 5.6;
    double neutral[3] = {0.5, 1.0, 0.7};  // the light's tint in camera RGB
    bool as_shot = true;                    // record the tint as AsShotNeutral
    int thumb_width = 0;                    // 0: a quarter of the width
    int thumb_height = 0;                   // 0: a quarter of the height
    unsigned thumb_bits = 8;                // 8, or 16 (decoded by LibRaw like raw data)
    unsigned black = 0;
    unsigned white = 4095;
    const char* make = "Acme";
    const char* model = "Raw 1";
    bool preview = true;                    // IFD0 holds the thumbnail
    unsigned orientation = 1;               // how the camera was held (TIFF Orientation)
    bool exif = true;                       // write the EXIF IFD
    const char* datetime = nullptr;         // IFD0 DateTime ("YYYY:MM:DD hh:mm:ss"), when given
};

namespace dng_detail {

namespace tiff = vov::io::tiff;
namespace tags = vov::io::tiff::tags;
using T = tiff::_tagbase;

inline tiff::_tag_uint* uints(tiff::_ifd& ifd, unsigned id, T::_tagtype type,
                              std::vector<unsigned> values) {
    auto* t = new tiff::_tag_uint(id, type);
    t->get_unsigned() = std::move(values);
    ifd._add(t);
    return t;
}

inline void text(tiff::_ifd& ifd, unsigned id, const std::string& value) {
    auto* t = new tiff::_tag_string(id, T::ASCII);
    t->get_string().push_back(value);
    ifd._add(t);
}

inline void rationals(tiff::_ifd& ifd, unsigned id, T::_tagtype type, const std::vector<double>& values) {
    auto* t = new tiff::_tag_rational(id, type);
    for (double v : values) {
        const unsigned d = 1000000;
        t->get_rational().emplace_back(v < 0 ? -1 : 1, unsigned(std::lround(std::fabs(v) * d)), d);
    }
    ifd._add(t);
}

inline void strip(tiff::_ifd& ifd, std::string bytes, unsigned rows) {
    auto* offsets = uints(ifd, tags::StripOffsets, T::LONG, {});
    auto* counts = uints(ifd, tags::StripByteCounts, T::LONG, {});
    uints(ifd, tags::RowsPerStrip, T::LONG, {rows});
    auto* data = new tiff::_tag_striped_data(*offsets, *counts);
    data->get_string().push_back(std::move(bytes));
    ifd._add(data);
}

// One list of one IFD under the holder tag `id` of `parent`.
inline tiff::_ifd& child(tiff::_ifd& parent, unsigned id) {
    auto* holder = uints(parent, id, T::LONG, {});
    auto* lists = new tiff::_tag_ifds(*holder);
    parent._add(lists);
    auto* list = new tiff::_ifdlist;
    lists->get_ifdlists().push_back(list);
    auto* ifd = new tiff::_ifd;
    list->push_back(ifd);
    return *ifd;
}

// The scene's linear camera RGB at (x, y) for the shot, 0..1 before the
// white level.
inline void scene(const _dng_shot& s, int x, int y, double rgb[3]) {
    const double u = double(x) / std::max(1, s.width - 1);
    const double v = double(y) / std::max(1, s.height - 1);
    const double gain = s.exposure * 125.0 * 0.6;
    rgb[0] = gain * (0.2 + 0.8 * u) * s.neutral[0];
    rgb[1] = gain * (0.3 + 0.7 * v) * s.neutral[1];
    rgb[2] = gain * (0.2 + 0.8 * (1 - u)) * s.neutral[2];
}

}  // namespace dng_detail

inline std::string synthetic_dng(const _dng_shot& s) {
    using namespace dng_detail;
    tiff::_wtifffile file;
    auto* ifd0 = new tiff::_ifd;
    file.get().push_back(ifd0);

    // IFD0: the thumbnail, RGB with the sRGB-like square-root curve.
    const int tw = s.thumb_width > 0 ? s.thumb_width : std::max(1, s.width / 4);
    const int th = s.thumb_height > 0 ? s.thumb_height : std::max(1, s.height / 4);
    std::string thumb;
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
            double rgb[3];
            scene(s, x * s.width / tw, y * s.height / th, rgb);
            for (double c : rgb) {
                const int v = std::clamp(int(std::sqrt(std::min(c, 1.0)) * 255), 0, 255);
                if (s.thumb_bits == 16) thumb += char(v);  // little-endian v * 257
                thumb += char(v);
            }
        }
    if (s.preview) {
        uints(*ifd0, tags::NewSubfileType, T::LONG, {1});
        uints(*ifd0, tags::ImageWidth, T::LONG, {unsigned(tw)});
        uints(*ifd0, tags::ImageLength, T::LONG, {unsigned(th)});
        uints(*ifd0, tags::BitsPerSample, T::SHORT, {s.thumb_bits, s.thumb_bits, s.thumb_bits});
        uints(*ifd0, tags::Compression, T::SHORT, {1});
        uints(*ifd0, tags::PhotometricInterpretation, T::SHORT, {2});
        uints(*ifd0, tags::SamplesPerPixel, T::SHORT, {3});
        uints(*ifd0, tags::PlanarConfiguration, T::SHORT, {1});
        strip(*ifd0, thumb, unsigned(th));
    }
    if (s.orientation != 1) uints(*ifd0, tags::Orientation, T::SHORT, {s.orientation});
    text(*ifd0, tags::Make, s.make);
    text(*ifd0, tags::Model, s.model);
    if (s.datetime) text(*ifd0, tags::DateTime, s.datetime);
    uints(*ifd0, tags::DNGVersion, T::BYTE, {1, 4, 0, 0});
    text(*ifd0, tags::UniqueCameraModel, std::string(s.make) + " " + s.model);
    // XYZ (D65) to camera: the inverse of a camera whose primaries are sRGB's.
    rationals(*ifd0, tags::ColorMatrix1, T::SRATIONAL,
              {3.2406, -1.5372, -0.4986, -0.9689, 1.8758, 0.0415, 0.0557, -0.2040, 1.0570});
    uints(*ifd0, tags::CalibrationIlluminant1, T::SHORT, {21});
    if (s.as_shot) rationals(*ifd0, tags::AsShotNeutral, T::RATIONAL, {s.neutral[0], s.neutral[1], s.neutral[2]});

    if (s.exif) {
        tiff::_ifd& exif = child(*ifd0, tags::ExifIFD);
        rationals(exif, tags::ExposureTime, T::RATIONAL, {s.exposure});
        rationals(exif, tags::FNumber, T::RATIONAL, {s.fnumber});
        uints(exif, tags::ISOSpeedRatings, T::SHORT, {s.iso});
    }

    // The sub-IFD: the RGGB mosaic.
    tiff::_ifd& raw = child(*ifd0, tags::SubIFDs);
    std::string mosaic;
    mosaic.reserve(std::size_t(s.width) * s.height * 2);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            double rgb[3];
            scene(s, x, y, rgb);
            const int c = (y & 1) ? ((x & 1) ? 2 : 1) : ((x & 1) ? 1 : 0);
            const double range = double(s.white - s.black);
            const unsigned v = s.black + unsigned(std::lround(std::clamp(rgb[c], 0.0, 1.0) * range));
            mosaic += char(v & 0xFF);
            mosaic += char(v >> 8);
        }
    uints(raw, tags::NewSubfileType, T::LONG, {0});
    uints(raw, tags::ImageWidth, T::LONG, {unsigned(s.width)});
    uints(raw, tags::ImageLength, T::LONG, {unsigned(s.height)});
    uints(raw, tags::BitsPerSample, T::SHORT, {16});
    uints(raw, tags::Compression, T::SHORT, {1});
    uints(raw, tags::PhotometricInterpretation, T::SHORT, {32803});
    uints(raw, tags::SamplesPerPixel, T::SHORT, {1});
    uints(raw, tags::PlanarConfiguration, T::SHORT, {1});
    uints(raw, tags::CFARepeatPatternDim, T::SHORT, {2, 2});
    uints(raw, tags::CFAPattern, T::BYTE, {0, 1, 1, 2});
    uints(raw, tags::BlackLevel, T::LONG, {s.black});
    uints(raw, tags::WhiteLevel, T::LONG, {s.white});
    strip(raw, std::move(mosaic), unsigned(s.height));

    std::ostringstream out;
    vov::io::basic_types::_writer_le writer(out);
    file.save(writer);
    return out.str();
}

}  // namespace vov_test
