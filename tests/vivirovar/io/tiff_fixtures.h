/*
 * Builds TIFF test files in memory and reads written files back through libtiff. image_ifd turns a
 * spec into an IFD of tags, make puts one or two IFDs into a _wtifffile, and save serializes it to
 * a string in the spec's byte order. synthetic makes deterministic sample values from a seeded
 * generator, samples_bytes packs them into strip bytes, and read_with_libtiff decodes a file into
 * the same doubles so tests can compare the two.
 */
#pragma once
// Fixtures of the TIFF driver tests: TIFF files described field by field
// and written with the library's container, synthetic samples, and the
// pixels libtiff reads from a file.

#include <tiffio.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "vivirovar/iobase/tiff.h"
#include "vivirovar/iobase/tiff_tags.h"
#include "vivirovar/iobase/wtifffile.h"

namespace tiff_fixture {

using namespace vov::io::tiff;
using vov::io::basic_types::_endian_type;
using T = _tagbase;
namespace tg = vov::io::tiff::tags;

// A TIFF file, field by field; fields left empty are not written.
struct spec {
    _endian_type order = vov::io::basic_types::ENDIAN_LITTLE;
    unsigned width = 4, height = 3;
    std::vector<unsigned> bits{8, 8, 8};
    std::vector<unsigned> formats;  // SampleFormat
    // The defaults describe a 4 x 3 image with three 8-bit samples; an optional left empty omits
    // its tag, while width and height are always written.
    std::optional<unsigned> samples = 3;
    std::optional<unsigned> photometric = 2;
    std::optional<unsigned> compression;
    std::optional<unsigned> predictor;
    std::optional<unsigned> rows_per_strip;
    std::optional<unsigned> orientation;
    std::vector<unsigned> extra;  // ExtraSamples
    std::vector<std::string> strips;
    std::string profile;
    std::optional<T::_rational> xres;
    std::optional<unsigned> unit;
    // A second IFD holding a different 1 x 1 image.
    bool second_ifd = false;
};

inline _tag_uint* uints(unsigned id, T::_tagtype type, std::vector<unsigned> v) {
    auto* t = new _tag_uint(id, type);
    t->get_unsigned() = std::move(v);
    return t;
}

// Every IFD of file goes through a _writer over a string stream, so the result is the whole file's
// bytes in the given order.
inline std::string save(_wtifffile& file, _endian_type order) {
    std::stringstream s;
    vov::io::basic_types::_writer w(s, order);
    file.save(w);
    return s.str();
}

// Tags are added only when their spec field is set or non-empty, but the strip tags are always
// added, even with no strips.
inline _ifd* image_ifd(const spec& s) {
    auto* ifd = new _ifd;
    ifd->_add(uints(tg::ImageWidth, T::LONG, {s.width}));
    ifd->_add(uints(tg::ImageLength, T::LONG, {s.height}));
    if (!s.bits.empty()) ifd->_add(uints(tg::BitsPerSample, T::SHORT, s.bits));
    if (!s.formats.empty()) ifd->_add(uints(tg::SampleFormat, T::SHORT, s.formats));
    if (s.samples) ifd->_add(uints(tg::SamplesPerPixel, T::SHORT, {*s.samples}));
    if (s.photometric) ifd->_add(uints(tg::PhotometricInterpretation, T::SHORT, {*s.photometric}));
    if (s.compression) ifd->_add(uints(tg::Compression, T::SHORT, {*s.compression}));
    if (s.predictor) ifd->_add(uints(tg::Predictor, T::SHORT, {*s.predictor}));
    if (s.rows_per_strip) ifd->_add(uints(tg::RowsPerStrip, T::LONG, {*s.rows_per_strip}));
    if (s.orientation) ifd->_add(uints(tg::Orientation, T::SHORT, {*s.orientation}));
    if (!s.extra.empty()) ifd->_add(uints(tg::ExtraSamples, T::SHORT, s.extra));
    if (!s.profile.empty()) {
        auto* p = new _tag_undefined(tg::ICCProfile, T::UNDEFINED);
        p->get_undefined() = s.profile;
        ifd->_add(p);
    }
    if (s.xres) {
        auto* x = new _tag_rational(tg::XResolution, T::RATIONAL);
        x->get_rational().push_back(*s.xres);
        ifd->_add(x);
    }
    if (s.unit) ifd->_add(uints(tg::ResolutionUnit, T::SHORT, {*s.unit}));
    auto* offsets = new _tag_uint(tg::StripOffsets, T::LONG);
    auto* counts = new _tag_uint(tg::StripByteCounts, T::LONG);
    // The striped-data tag is built on the offsets and counts tags, which are added to the same
    // IFD just before it.
    auto* strips = new _tag_striped_data(*offsets, *counts);
    strips->get_string() = s.strips;
    ifd->_add(offsets);
    ifd->_add(counts);
    ifd->_add(strips);
    return ifd;
}

inline std::string make(const spec& s) {
    _wtifffile file;
    file.get().push_back(image_ifd(s));
    // The second image keeps the spec defaults apart from its size, so its single strip holds one
    // pixel of three 8-bit samples.
    if (s.second_ifd) {
        spec other;
        other.width = other.height = 1;
        other.strips = {"\x7f\x7f\x7f"};
        file.get().push_back(image_ifd(other));
    }
    return save(file, s.order);
}

// Deterministic samples: smooth ramps with a little noise, so that LZW
// finds long strings and differencing pays.
inline std::uint32_t noise(std::uint32_t& state) {
    // Linear congruential step on the caller's state; only the high 16 bits are returned.
    state = state * 1664525u + 1013904223u;
    return state >> 16;
}

// Bytes of `count` samples of the type in the byte order.
inline std::string samples_bytes(const std::vector<double>& values, unsigned bits, bool is_float, bool big) {
    // Each sample takes bits/8 bytes from the low end of its 32-bit pattern, most significant
    // first when big: 258 at 16 bits gives bytes 1, 2 big-endian and 2, 1 little-endian. Floats
    // keep their bit pattern, so they need bits of 32.
    std::string out;
    for (double v : values) {
        std::uint32_t u;
        if (is_float) {
            const float f = float(v);
            std::memcpy(&u, &f, 4);
        } else {
            u = std::uint32_t(v);
        }
        const unsigned n = bits / 8;
        for (unsigned k = 0; k < n; ++k) {
            const unsigned shift = big ? 8 * (n - 1 - k) : 8 * k;
            out.push_back(char((u >> shift) & 0xFF));
        }
    }
    return out;
}

inline std::vector<double> synthetic(unsigned width, unsigned height, unsigned samples, unsigned bits, bool is_float,
                                     std::uint32_t seed = 7) {
    std::vector<double> v;
    v.reserve(std::size_t(width) * height * samples);
    // For 4 x 3 with three 8-bit samples, top is 255 and the divisor is 4 + 6 + 15 = 25, so x 1, y
    // 2, c 0 ramps to 5 / 25 * 255 = 51 before jitter.
    const double top = is_float ? 4.0 : double((1u << bits) - 1);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            for (unsigned c = 0; c < samples; ++c) {
                const double ramp = (double(x + 2 * y + 5 * c) / double(width + 2 * height + 5 * samples)) * top;
                // The seed is a by-value copy advanced here, so equal arguments give equal
                // samples; jitter is 0 to 3 steps, 0.01 apart for floats.
                const double jitter = double(noise(seed) % 4) * (is_float ? 0.01 : 1.0);
                double s = ramp + jitter;
                // The ramp's numerator peaks at the divisor minus 8, so only the jitter can pass
                // top.
                if (s > top) s = top;
                // Floats end up between -0.25 and 3.75, already rounded to float so they survive a
                // 32-bit round trip exactly.
                if (is_float) s = float(s - 0.25);  // some negative samples
                v.push_back(s);
            }
    return v;
}

// What libtiff reads: the colour samples of every pixel as doubles, row by
// row; empty when libtiff cannot read the file.
struct libtiff_image {
    unsigned width = 0, height = 0, samples = 0, bits = 0, format = 1;
    std::vector<double> values;  // all samples of every pixel
};

inline libtiff_image read_with_libtiff(const std::string& path) {
    libtiff_image img;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    // A file libtiff cannot open gives all-zero sizes and no values.
    if (!tif) return img;
    std::uint32_t w = 0, h = 0;
    std::uint16_t spp = 1, bps = 1, fmt = 1;
    // Width and height stay 0 when missing, so no rows are read; the other fields fall back to
    // libtiff's defaults.
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &fmt);
    std::vector<unsigned char> row(TIFFScanlineSize(tif));
    img.width = w;
    img.height = h;
    img.samples = spp;
    img.bits = bps;
    img.format = fmt;
    for (std::uint32_t y = 0; y < h; ++y) {
        // A failed row discards the rows already read, so callers see an empty result rather than
        // a partial image.
        if (TIFFReadScanline(tif, row.data(), y, 0) < 0) {
            img.values.clear();
            break;
        }
        // Samples are taken in native byte order: 8 bits as bytes, 16 bits as unsigned shorts, any
        // other width as 4-byte floats.
        for (std::uint32_t k = 0; k < w * spp; ++k) {
            if (bps == 8) img.values.push_back(row[k]);
            else if (bps == 16) {
                std::uint16_t v;
                std::memcpy(&v, row.data() + 2 * k, 2);
                img.values.push_back(v);
            } else {
                float f;
                std::memcpy(&f, row.data() + 4 * k, 4);
                img.values.push_back(f);
            }
        }
    }
    TIFFClose(tif);
    return img;
}

}  // namespace tiff_fixture
