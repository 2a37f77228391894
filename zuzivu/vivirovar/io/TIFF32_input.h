#pragma once
// Input format "tiff" (alias "tif"): the first image of a TIFF file.
//
// Reads 8-bit and 16-bit unsigned and 32-bit float samples, chunky (one
// plane), in strips that are uncompressed, PackBits or LZW (with horizontal
// differencing, Predictor 2), in any of the eight orientations. Without an embedded
// ICC profile the image must be RGB with three colour samples; with one, any
// colour model whose channel count equals the colour samples (an RGB profile
// still needs photometric RGB). Extra samples (alpha and the like) are read
// and dropped. The result is an 8-bit, 16-bit or float bitmap of the colour
// samples, turned upright by the Orientation tag (width and height swapped
// for 5 to 8; an Orientation outside 1..8 is refused), whose metadata holds:
//
//   colour space   the embedded profile, else sRGB (integer data) or linear
//                  sRGB (float data)
//   "DPI"          from XResolution and ResolutionUnit (inch or centimetre);
//                  none when they are missing or unreadable
//   "ZUZ::B0"      0.0075539835 for 8-bit data
//   "TIFF"         the block of tiff_meta.h plus "data type" ("float",
//                  "8bit", "16bit")
//   "EXIF"         the block of exif_read.h, when the file has a readable one
//
//   std::unique_ptr<_input_file_itf> f(_input_tiff32_factory().create_file(stream));
//   std::unique_ptr<_generic_image> img(f->create_image(ctl));
//
// The file is untrusted. Sizes are checked in 64-bit arithmetic before
// anything is allocated: width and height must be positive, the image at
// most G_MAX_PIXELS pixels, and the strips able to hold the rows (each
// codec has a largest expansion). Refusals are _brxerror_runtime "TIFF
// input: <reason>"; rows that the strips do not deliver (truncated or
// missing data) are the reader's "Can't read data".

#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/io/tiff_strips.h"
#include "vivirovar/iobase/image_limits.h"
#include "vivirovar/iobase/input_factories.h"
#include "vivirovar/iobase/orientation.h"
#include "vivirovar/iobase/tifffile.h"
#include "vivirovar/meta_collection.h"

namespace vov::io::tiff32_input {

inline constexpr const char* TIFF32_FORMAT_NAME = "tiff";
inline constexpr const char* TIFF32_FORMAT_ALIAS = "tif";
inline constexpr const char* TIFF32_FORMAT_DESCRIPTION = "TIFF32 input driver";

// The reference brightness given to 8-bit images.
inline constexpr float G_TIFF8_B0 = 0.0075539835f;

struct _dataformat {
    // Also the sample types of the TIFF output.
    enum _type : int { FLOAT32 = 0, UINT8 = 1, UINT16 = 2 };
};

// The samples of one pixel, from an IFD.
class _pixelformat {
public:
    explicit _pixelformat(const tiff::_ifd& ifd);

    std::vector<_dataformat::_type> types;  // one per sample
    unsigned samples = 1;                   // SamplesPerPixel, at least 1
    unsigned colour = 1;                    // samples - extra
    unsigned extra = 0;                     // ExtraSamples
    bool same_type = true;                  // every sample of types[0]
};

// The parsed file, validated for decoding.
class _tiff32_decompressor : public tiff::_tifffile {
public:
    explicit _tiff32_decompressor(std::istream& stream);

    // The stored size (see orientation() for the upright one).
    int width() const { return width_; }
    int height() const { return height_; }
    // The Orientation tag, 1..8.
    unsigned orientation() const { return orientation_; }
    // The picture's size once it is upright.
    orientation::_size upright() const { return orientation::upright_size(width_, height_, orientation_); }
    const _pixelformat& format() const { return format_; }
    _dataformat::_type type() const { return format_.types.front(); }
    // The embedded ICC profile; empty without one.
    const std::string& profile() const { return profile_; }
    // "TIFF" and, when readable, "EXIF".
    const std::map<std::string, image::_meta_collection>& blocks() const { return blocks_; }

    // "float", "8bit" or "16bit".
    std::wstring _str_dataformat() const;

    // Decodes every row's colour samples, host order, into raster (the
    // upright picture's width x colour samples per row, of the type's size,
    // rows of the upright picture); one tick per stored row. Strips
    // are read in file order, in batches, and decoded side by side on the
    // library's pool, each worker with a decoder (and LZW table) of its own
    // for the whole file. A picture that is not upright is turned a batch at
    // a time, as its rows are decoded. A strip that delivers too few rows
    // fails as it is read; check_strips says so before the raster is
    // allocated.
    void read_pixels(void* raster, _task_controller& ctl);

    // Fails ("Can't read data") unless the strips, by their byte counts and
    // the bytes the stream holds, can deliver every row: uncompressed strips
    // hold their rows byte for byte, compressed ones at most what their
    // codec can expand them to.
    void check_strips() const;

private:
    // Bytes of one decoded row, extra samples included.
    std::uint64_t row_bytes() const;

    int width_ = 0;
    int height_ = 0;
    unsigned orientation_ = orientation::UPRIGHT;
    _pixelformat format_;
    tiff::_tiff_compression compression_ = tiff::_tiff_compression::none;
    unsigned predictor_ = 1;
    std::vector<unsigned> strip_offsets_;
    std::vector<unsigned> strip_counts_;
    std::uint64_t rows_per_strip_ = 0xFFFFFFFFu;
    std::string profile_;
    std::map<std::string, image::_meta_collection> blocks_;
    std::uint64_t stream_size_ = 0;
};

class _input_tiff32_factory : public _input_factory_itf, public common_driver::_common_subdriver {
public:
    ~_input_tiff32_factory() override;
    // Parses and validates the stream; throws when it is no TIFF this
    // driver reads. The file reads the stream, which must outlive it.
    _input_file_itf* create_file(std::istream& stream) const override;
    configuration::_config_node get_schema() const override;
};

class _input_tiff32_file : public _input_file_itf {
public:
    explicit _input_tiff32_file(std::istream& stream) : decompressor_(stream) {}
    ~_input_tiff32_file() override;

    std::string name() const override;
    // The format has no parameters.
    void set_parameters(const configuration::_config_params& params) override;
    // The whole image, decoded; the stream may go afterwards.
    image::_generic_image* create_image(_task_controller& ctl) override;
    image::_generic_image_meta* create_meta() override;
    // The upright size, from the image directory read at opening.
    _image_size image_size() override;

private:
    _tiff32_decompressor decompressor_;
};

class _input_tiff32_meta : public image::_bitmap_image_meta {
public:
    explicit _input_tiff32_meta(const _tiff32_decompressor& file);

private:
    // The picture of the upright size.
    _input_tiff32_meta(const _tiff32_decompressor& file, orientation::_size size);
};

class _input_tiff8_image : public image::_bitmap_image_uint8 {
public:
    explicit _input_tiff8_image(_input_tiff32_meta* meta) : _bitmap_image_uint8(meta) {}
};

class _input_tiff16_image : public image::_bitmap_image_common<unsigned short> {
public:
    explicit _input_tiff16_image(_input_tiff32_meta* meta) : _bitmap_image_common(meta) {}
};

class _input_tiff32_image : public image::_bitmap_image_common<float> {
public:
    explicit _input_tiff32_image(_input_tiff32_meta* meta) : _bitmap_image_common(meta) {}
};

}  // namespace vov::io::tiff32_input
