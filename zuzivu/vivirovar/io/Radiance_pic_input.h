#pragma once
// Input format "pic" (alias "hdr"): Radiance pictures.
//
// A text header ("#?RADIANCE", variables NAME=value, an empty line), a
// resolution line such as "-Y 480 +X 640", then 4-byte shared-exponent
// pixels (RGBE or XYZE), flat, with the old run-length repeat codes or with
// the per-component run-length encoding. The result is a float bitmap of
// three samples per pixel, m x 2^(e - 136) for mantissa m and exponent e
// (0 for e = 0), in the colour space:
//
//   XYZE data                  XYZ
//   a usable PRIMARIES line    linear RGB of those chromaticities
//   "srgb" true (default)      linear sRGB
//   otherwise                  fixed default primaries
//
// The metadata holds the block "Radiance pic" (COLORCORR, EXPOSURE, Height,
// Width, PIXELASPECT, VIEW, PRIMARIES, FORMAT, SOFTWARE; reported only, the
// pixels are not scaled) and "ZUZ::B0" from the darkest exponent.
//
// The file is untrusted: header lines, the header itself and the image size
// are bounded, and runs, dumps and repeat codes that pass the end of their
// scanline are "Invalid RLE stream". Refusals are _brxerror_runtime
// "RADIANCE pic input: <reason>".

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/iobase/image_limits.h"
#include "vivirovar/iobase/input_factories.h"

namespace vov::io::radpic_input {

inline constexpr const char* RADPIC_FORMAT_NAME = "pic";
inline constexpr const char* RADPIC_FORMAT_ALIAS = "hdr";
inline constexpr const char* RADPIC_FORMAT_DESCRIPTION = "RADIANCE .pic/.hdr input driver";
inline constexpr configuration::_bool_param RADPIC_SRGB{"srgb", "assume RGB data is sRGB", true};
inline constexpr const char* RADPIC_BLOCK = "Radiance pic";

// The longest header line, the longest header, the most pixels.
inline constexpr std::size_t RADPIC_MAX_LINE = 8192;
inline constexpr std::uint64_t RADPIC_MAX_HEADER = std::uint64_t(1) << 20;
inline constexpr std::uint64_t RADPIC_MAX_PIXELS = G_MAX_PIXELS;

// Throws _brxerror_runtime "RADIANCE pic input: <message>".
[[noreturn]] void throw_exception(const std::string& message);

// The parsed header and resolution line.
struct _radpic_fileinfo {
    enum _format : int { XYZE = 0, RGBE = 1, UNKNOWN = 2 };

    // Parses from the stream's position; leaves it after the resolution line.
    explicit _radpic_fileinfo(std::istream& stream);

    float exposure = 1.f;
    float colorcorr = 1.f;
    float pixelaspect = 1.f;
    std::string software;
    int format = UNKNOWN;
    std::vector<float> primaries;  // empty or xr, yr, xg, yg, xb, yb, xw, yw
    std::string view;
    bool x_major = false;  // scanlines run along Y
    int x_size = 0;        // signed: negative for "-X"
    int y_size = 0;        // signed: negative for "-Y"
    unsigned first = 0;    // scanlines
    unsigned second = 0;   // pixels per scanline
    std::streampos data = 0;

    int width() const { return x_size < 0 ? -x_size : x_size; }
    int height() const { return y_size < 0 ? -y_size : y_size; }
};

// One stored pixel: three mantissas and the shared exponent.
struct _colorentry {
    unsigned char c[4];
};

// The pixel bytes, read from the stream a scanline's worth at a time.
class _linereader {
public:
    explicit _linereader(std::size_t capacity) : buffer_(capacity == 0 ? 1 : capacity) {}
    // Moves the unread bytes to the front and fills up from the stream.
    void fill(std::istream& stream);
    // The next byte; "Insufficient data in Radiance stream" when none is left.
    unsigned char byte();
    std::size_t unread() const { return count_; }

    friend _linereader& operator>>(_linereader& reader, _colorentry& entry);

private:
    std::vector<unsigned char> buffer_;
    std::size_t pos_ = 0;
    std::size_t count_ = 0;
};

_linereader& operator>>(_linereader& reader, _colorentry& entry);

// Decodes one scanline of `length` entries and appends it to entries, which
// grow as the data arrive (a run-length scanline at once; the flat and
// repeat-code form entry by entry), so that data that end early fail before
// the declared length is allocated.
void readline(_linereader& reader, std::vector<_colorentry>& entries, std::size_t length);

class _input_radpic_factory : public _input_factory_itf, public common_driver::_common_subdriver {
public:
    ~_input_radpic_factory() override;
    _input_file_itf* create_file(std::istream& stream) const override;
    configuration::_config_node get_schema() const override;
};

class _input_radpic_file : public _input_file_itf {
public:
    explicit _input_radpic_file(std::istream& stream) : stream_(stream), info_(stream) {}
    ~_input_radpic_file() override;

    std::string name() const override;
    void set_parameters(const configuration::_config_params& params) override;
    image::_generic_image* create_image(_task_controller& ctl) override;
    image::_generic_image_meta* create_meta() override;
    // From the resolution line read at opening.
    _image_size image_size() override;

private:
    std::istream& stream_;
    _radpic_fileinfo info_;
    bool srgb_ = RADPIC_SRGB.default_value;
};

class _radpic_meta : public image::_bitmap_image_meta {
public:
    _radpic_meta(const _radpic_fileinfo& info, bool srgb);
    static color::_colorspace* _create_colorspace(const _radpic_fileinfo& info, bool srgb);
};

class _input_radpic_image : public image::_bitmap_image_common<float> {
public:
    explicit _input_radpic_image(_radpic_meta* meta) : _bitmap_image_common(meta) {}
};

}  // namespace vov::io::radpic_input
