#pragma once
// Input format "jpeg" (alias "jpg"): baseline and progressive JPEG files,
// decoded by libjpeg into an 8-bit interleaved bitmap.
//
//   std::unique_ptr<_input_file_itf> f(_input_jpeg_factory().create_file(stream));
//   f->set_parameters(params);                 // "noprofile"
//   std::unique_ptr<_generic_image> img(f->create_image(ctl));
//
// Opening the file reads its whole header (it is the driver's probe: a
// stream that is not a JPEG throws), the COM and APP markers, the ICC
// profile of the APP2 "ICC_PROFILE" chunks (kept only when chunks 1..N all
// appear, in that order) and the EXIF data of the first APP1 "Exif" marker.
// The first create_meta() starts decoding in the colour space the library
// is asked for: the profile's (RGB, grey, YCbCr or CMYK samples as the
// profile describes them), or RGB with "noprofile" or without a profile.
// The samples are the library's, exactly (islow DCT, fancy upsampling).
// A picture whose EXIF Orientation is 2 to 8 is turned upright as it is
// read: the image, its width and height and the EXIF PixelXDimension and
// PixelYDimension are those of the upright picture, and nothing records the
// old orientation, so every save of it is upright. The "JPEG" block still
// describes the file as it is coded.
//
// The metadata holds the colour space (the profile, else sRGB), the blocks
// "EXIF" and "TIFF" from the APP1 marker, the "JPEG" block that records the
// coding (read back by the JPEG output's "original" mode), "DPI" from the
// EXIF resolution and "ZUZ::B0" = G_JPEG_B0. The "JPEG" block:
//
//   "Width", "Height", "Components"       int
//   "JPEG Colorspace"                     "grayscale", "RGB", "YCbCr", "CMYK", "YCCK", "unknown"
//   "Mode"                                "progressive" or "sequential"
//   "Coding"                              "arithmetic" or "Huffman"
//   "Component ID", "H Sampling",         int vectors, one entry per component
//     "V Sampling", "Qtable index"
//   "QTables"                             T, 64, then T tables of 64 values (natural order)
//   "Info version"                        G_MAJOR, G_MINOR
//
// Every library error or warning is _brxerror_runtime with the library's
// message ("Not a JPEG file: starts with 0x89 0x50", "Empty input file" for
// a truncated file, "Corrupt JPEG data: ..."), never a partial image. A
// header declaring more than G_MAX_PIXELS pixels is refused with
// "JPEG input: image too large" before any pixel is allocated, and a file of
// more than G_MAX_SCANS scans with "JPEG input: more than {0} scans" ({0}
// the limit) when its scan G_MAX_SCANS + 1 starts: each scan is a pass over
// the whole picture, and a few bytes make a scan.
//
// The EXIF thumbnail is left out when its header declares more than
// G_MAX_THUMBNAIL_PIXELS pixels (before anything of it is decoded) or when
// it does not decode; the picture opens all the same.

#include <cstdint>
#include <istream>
#include <memory>
#include <string>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/io/jpeg_common.h"
#include "vivirovar/iobase/input_factories.h"
#include "vivirovar/iobase/orientation.h"
#include "vivirovar/meta_collection.h"

namespace vov::io::jpeg_input {

inline constexpr const char* JPEG_FORMAT_NAME = "jpeg";
inline constexpr const char* JPEG_FORMAT_ALIAS = "jpg";
inline constexpr const char* JPEG_FORMAT_DESCRIPTION = "IJG JPEG input driver";
inline constexpr configuration::_bool_param JPEG_NOPROFILE{
    "noprofile", "Ignore embedded ICC profile", false};

// The layout version of the "JPEG" block.
inline constexpr int G_MAJOR = 0;
inline constexpr int G_MINOR = 0;
inline constexpr const char* G_JPEG_BLOCK = "JPEG";

// The reference brightness of decoded images.
inline constexpr float G_JPEG_B0 = 0.02266195f;

// The most scans a file may have. Encoders write a few (libjpeg's own
// progression 10 for colour pictures, at most 18 for four components).
inline constexpr int G_MAX_SCANS = 100;

// A camera's EXIF thumbnail is a few hundred pixels on a side; anything
// larger is no thumbnail.
inline constexpr std::uint64_t G_MAX_THUMBNAIL_PIXELS = 1024 * 1024;

// The "JPEG" block, from the record right after the header was read.
class _jpegmeta : public image::_meta_collection {
public:
    explicit _jpegmeta(const jpeg_decompress_struct& record);
};

// The progress monitor that counts the scans against G_MAX_SCANS.
struct _scan_monitor {
    jpeg_progress_mgr mgr;  // first: the library sees only this part
    bool too_many = false;  // set before the library call is abandoned
};

// The stream source: the stream read in blocks of kBufferSize bytes.
struct _jpeg_source {
    static constexpr std::size_t kBufferSize = 4096;

    jpeg_source_mgr mgr;  // first: the library sees only this part
    std::istream* stream;
    JOCTET buffer[kBufferSize];
};

// libjpeg's decompressor over a stream. Construction reads the header, the
// saved markers, the profile and the EXIF data.
class _jpeg_decompressor {
public:
    explicit _jpeg_decompressor(std::istream& stream);
    ~_jpeg_decompressor();
    _jpeg_decompressor(const _jpeg_decompressor&) = delete;
    _jpeg_decompressor& operator=(const _jpeg_decompressor&) = delete;

    jpeg_decompress_struct& record() { return record_; }
    const jpeg_decompress_struct& record() const { return record_; }

    // Asks the library for `space` with `components` samples per pixel and
    // starts decoding.
    void start_decompress(J_COLOR_SPACE space, int components);
    // Decodes up to n rows; the number decoded.
    unsigned long read_scanlines(unsigned char** rows, unsigned long n);
    void finish_decompress();

    // Empty when the file has none or its chunks are incomplete.
    const std::string& profile() const { return profile_; }
    const image::_meta_collection* exif() const { return exif_.get(); }
    const image::_meta_collection* tiff() const { return tiff_.get(); }
    const _jpegmeta& header() const { return *header_; }
    // The Orientation of the EXIF data (1 without one or for an unknown value).
    unsigned orientation() const { return orientation_; }
    // The JPEG bytes of the EXIF data's thumbnail (IFD1); empty without one.
    const std::string& exif_thumbnail() const { return thumbnail_; }
    // The picture's size once it is upright.
    orientation::_size upright() const;
    // The pixels the frame header declares.
    std::uint64_t declared_pixels() const;

private:
    void _read_header();
    void _read_profile();
    void _read_exif_meta();
    // Throws the library's message from the operation at `line`.
    [[noreturn]] void fail(int line) const;

    jpeg_decompress_struct record_{};
    jpeg_common::_error_record error_{};
    std::unique_ptr<_jpeg_source> source_;
    _scan_monitor scans_{};
    jpeg_common::_record_guard<jpeg_decompress_struct, jpeg_destroy_decompress> guard_;
    std::string profile_;
    std::unique_ptr<image::_meta_collection> exif_;
    std::unique_ptr<image::_meta_collection> tiff_;
    std::unique_ptr<_jpegmeta> header_;
    unsigned orientation_ = orientation::UPRIGHT;
    std::string thumbnail_;
};

// What the metadata reads from the file once decoding has started.
struct _jpeg_datareader {
    _jpeg_decompressor* decoder;
    bool noprofile;  // the parameter, or true when the file has no profile
    // The EXIF thumbnail, decoded once when decoding starts and shared by
    // every metadata; null when there is none.
    std::unique_ptr<image::_bitmap_image_uint8> thumbnail;
};

class _input_jpeg_factory : public _input_factory_itf, public common_driver::_common_subdriver {
public:
    ~_input_jpeg_factory() override;
    // Reads the header; throws when the stream is not a readable JPEG. The
    // file reads the stream, which must outlive it.
    _input_file_itf* create_file(std::istream& stream) const override;
    configuration::_config_node get_schema() const override;
};

class _input_jpeg_file : public _input_file_itf {
public:
    explicit _input_jpeg_file(std::istream& stream);
    ~_input_jpeg_file() override;

    std::string name() const override;
    // "noprofile"; read before the first create_meta or create_image.
    void set_parameters(const configuration::_config_params& params) override;
    // The decoded image; the rows can be taken once.
    image::_generic_image* create_image(_task_controller& ctl) override;
    // The first call starts decoding; a picture larger than G_MAX_PIXELS is
    // refused first. The picture is turned upright by the EXIF Orientation.
    image::_generic_image_meta* create_meta() override;
    // The upright size from the frame header and the EXIF Orientation read
    // at opening; decoding does not start (create_meta's first call starts
    // it, which takes memory in proportion to the picture and decodes the
    // EXIF thumbnail). A picture larger than G_MAX_PIXELS has its size all
    // the same: create_meta and create_image refuse it.
    _image_size image_size() override;
    // The EXIF Orientation the picture is turned upright by (1: none).
    unsigned orientation() const { return decoder_.orientation(); }
    // The pixels the header declares, known before anything is decoded.
    std::uint64_t declared_pixels() const { return decoder_.declared_pixels(); }

private:
    std::istream& stream_;
    _jpeg_decompressor decoder_;
    bool noprofile_ = JPEG_NOPROFILE.default_value;
    std::unique_ptr<_jpeg_datareader> reader_;
};

class _input_jpeg_meta : public image::_bitmap_image_meta {
public:
    explicit _input_jpeg_meta(_jpeg_datareader* reader);

private:
    // The picture of the upright size.
    _input_jpeg_meta(_jpeg_datareader* reader, orientation::_size size);

    _jpeg_datareader* reader_;
};

class _input_jpeg_image : public image::_bitmap_image_uint8 {
public:
    explicit _input_jpeg_image(_input_jpeg_meta* meta) : _bitmap_image_uint8(meta) {}
};

}  // namespace vov::io::jpeg_input
