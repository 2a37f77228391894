#pragma once
// Output format "bmp": a 24-bit or 32-bit Windows bitmap (40-byte
// BITMAPINFOHEADER, rows bottom-up, each padded to 4 bytes).
//
//   "profile"  an ICC profile file (3 channels): the pixels are rendered into
//              its colour space instead of sRGB; it is not embedded
//   "bits"     24 (default) or 32; a 32-bit pixel carries 255 in its fourth
//              byte
//
// With "original", an image read from a BMP keeps its bit depth ("bits" is
// then ignored). The resolution fields are "DPI" in pixels per metre, else
// those of the image's "BMP" block, else 0. Every write is checked: a
// failing stream ends the save with an exception.
//
// Option errors: _brxerror_bad_argument "BMP bit depth should be 24 or 32",
// "Can't open ICC profile data file"; a profile without 3 channels is
// _brxerror_runtime "BMP output profile should have 3 channels but has {0}".

#include <string>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/iobase/basic_types.h"
#include "vivirovar/iobase/output_factories.h"

namespace vov::io::bmp_output {

inline constexpr const char* BMP_FORMAT_NAME = "bmp";
inline constexpr const char* BMP_FORMAT_DESCRIPTION = "24/32-bit Windows BMP output driver";
inline constexpr const char* BMP_PARAM_BITS_ERROR = "BMP bit depth should be 24 or 32";
inline constexpr const char* BMP_PROFILE_CANTOPEN = "Can't open ICC profile data file";

class _bmp_output_factory : public _output_factory_itf, public common_driver::_common_subdriver {
public:
    static constexpr configuration::_string_param m_profile{
        "profile", "Name of file holding ICC profile", L""};
    // 24 or 32, refused otherwise with BMP_PARAM_BITS_ERROR.
    static constexpr configuration::_int_param m_bits{"bits", "BMP bit depth, 24 or 32", 24};

    ~_bmp_output_factory() override;
    _output_file_itf* create_file(const image::_generic_image_meta& meta, bool original) const override;
    configuration::_config_node get_schema() const override;
};

class _bmp_output_file : public _output_file_itf {
public:
    _bmp_output_file(const image::_generic_image_meta& meta, bool original);
    ~_bmp_output_file() override;

    std::string name() const override;
    void set_parameters(const configuration::_config_params& params) override;
    void save(const image::_generic_image& image, std::ostream& stream, const cmss::_cmss& cmss,
              _task_controller& ctl) const override;

private:
    std::string profile_;
    int bits_ = _bmp_output_factory::m_bits.default_value;
    bool bits_from_file_ = false;
};

class _bmp_image_meta : public image::_bitmap_image_meta {
public:
    using _bitmap_image_meta::_bitmap_image_meta;
};

class _bmp_bitmap_image : public image::_bitmap_image_uint8 {
public:
    explicit _bmp_bitmap_image(_bmp_image_meta* meta) : _bitmap_image_uint8(meta) {}
    // Writes headers and rows; bits is 24 or 32.
    void save(basic_types::_writer& writer, int bits, _task_controller& ctl) const;
};

}  // namespace vov::io::bmp_output
