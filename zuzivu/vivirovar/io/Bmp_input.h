#pragma once
// Input format "bmp": uncompressed Windows bitmaps, 24 or 32 bits per pixel,
// with the 40-byte BITMAPINFOHEADER, rows stored bottom-up.
//
// The headers are checked strictly: the declared file size must equal the
// stream's length, width and height must be positive and the pixel rows
// must lie inside the file (the last row may go without its padding). The
// result is an 8-bit sRGB bitmap (the fourth byte of 32-bit pixels is
// dropped) whose metadata holds:
//
//   "BMP"       "Depth", "Width", "Height", "File size", "Horizontal
//               resolution", "Vertical resolution" (pixels per metre)
//   "DPI"       the horizontal resolution in dots per inch
//   "ZUZ::B0"   0.0075539835
//
// Refusals are _brxerror_runtime "Windows BMP input: <reason>"; rows the
// stream does not deliver are the reader's error.

#include <cstdint>
#include <istream>
#include <string>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/iobase/basic_types.h"
#include "vivirovar/iobase/input_factories.h"

namespace vov::io::bmp_input {

inline constexpr const char* BMP_FORMAT_NAME = "bmp";
inline constexpr const char* BMP_FORMAT_DESCRIPTION = "24/32-bit Windows BMP input driver";
inline constexpr const char* BMP_BLOCK = "BMP";
inline constexpr float BMP_B0 = 0.0075539835f;
// The headers' length: 14 bytes of file header, 40 of info header.
inline constexpr unsigned BMP_HEADERS_SIZE = 54;

// Throws _brxerror_runtime "Windows BMP input: <message>" (message
// translated).
[[noreturn]] void throw_exception(const std::string& message);

// The parsed headers.
class _bmp_fileinfo {
public:
    explicit _bmp_fileinfo(std::istream& stream) : reader(stream) {}

    void _read_file_header();
    void _read_info_header();

    basic_types::_reader_le reader;
    std::uint64_t file_size = 0;
    std::uint64_t data_offset = 0;
    int width = 0;
    int height = 0;
    int hres = 0;
    int vres = 0;
    unsigned short bits = 0;
};

class _input_bmp_factory : public _input_factory_itf, public common_driver::_common_subdriver {
public:
    ~_input_bmp_factory() override;
    // Reads and checks the headers; throws when the stream is no BMP this
    // driver reads. The file reads the stream, which must outlive it.
    _input_file_itf* create_file(std::istream& stream) const override;
    configuration::_config_node get_schema() const override;
};

class _input_bmp_file : public _input_file_itf {
public:
    explicit _input_bmp_file(std::istream& stream) : info_(stream) {}
    ~_input_bmp_file() override;

    std::string name() const override;
    void set_parameters(const configuration::_config_params& params) override;
    image::_generic_image* create_image(_task_controller& ctl) override;
    image::_generic_image_meta* create_meta() override;
    // From the info header read at opening.
    _image_size image_size() override;

    const _bmp_fileinfo& info() const { return info_; }
    _bmp_fileinfo& info() { return info_; }

private:
    _bmp_fileinfo info_;
};

class _bmp_meta : public image::_bitmap_image_meta {
public:
    explicit _bmp_meta(const _bmp_fileinfo& info);
};

class _input_bmp_image : public image::_bitmap_image_uint8 {
public:
    explicit _input_bmp_image(_bmp_meta* meta) : _bitmap_image_uint8(meta) {}
};

}  // namespace vov::io::bmp_input
