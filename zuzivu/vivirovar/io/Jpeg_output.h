#pragma once
// Output format "jpeg" (alias "jpg"): an internal image as a JPEG file,
// encoded by libjpeg.
//
//   "quality"      libjpeg's quality scale
//   "progressive"  a progressive file
//   "optimize"     optimal Huffman tables, an extra pass
//   "profile"      an ICC profile file: the samples are rendered into it
//                  (RGB, grey or CMYK) and it is embedded
//
// (declared, with defaults and the quality's range, in the factory).
//
// Without a profile the file is sRGB with no ICC marker. The file holds, in
// order: the library's JFIF (or Adobe) header, an APP1 "Exif" marker with
// the image's "EXIF" and "TIFF" blocks (when the image has a usable "EXIF"
// block and the data fits one marker; otherwise none), the profile in APP2
// "ICC_PROFILE" chunks of at most G_ICC_CHUNK bytes (floor(size / chunk) + 1
// of them), then the image.
//
// With "original", an image that came from a JPEG is encoded as that file
// was: its colour space (the "External Colorspace" block) and, from its
// "JPEG" block, the component IDs, sampling factors, quantisation tables
// and sequential or progressive mode; "quality" and "progressive" are then
// not used. A block that is missing, of another version or inconsistent
// (component count, sampling factors, tables, a colour conversion the
// library lacks) is not used: the file is encoded with the parameters.
//
// Errors: a quality out of range (_brxerror_bad_argument, the declaration's
// text), "Can't open ICC profile data file" from set_parameters; the library's
// failures, including a stream that cannot be written, as "JPEG encoding:
// <library message>" from save.

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/bitmap_sample_rows.h"
#include "vivirovar/io/jpeg_common.h"
#include "vivirovar/iobase/output_factories.h"
#include "vivirovar/utils/band_buffers.h"

namespace vov::cmss {
class _converter;
}  // namespace vov::cmss

namespace vov::io::jpeg_output {

inline constexpr const char* JPEG_FORMAT_NAME = "jpeg";
inline constexpr const char* JPEG_FORMAT_ALIAS = "jpg";
inline constexpr const char* JPEG_FORMAT_DESCRIPTION = "IJG JPEG output driver, also handles 'jpg' extension";
inline constexpr const char* JPEG_PARAM_PROFILE_CANTOPEN = "Can't open ICC profile data file";

// Profile bytes per APP2 chunk: a marker's 65,533 bytes less the chunk header.
inline constexpr std::size_t G_ICC_CHUNK = 65519;
// The most data one marker carries.
inline constexpr std::size_t G_MARKER_MAX = 65533;

class _output_jpeg_factory : public _output_factory_itf, public common_driver::_common_subdriver {
public:
    static constexpr configuration::_int_param m_quality{
        "quality", "Quality, 0..100", 75,
        configuration::within(0, 100, "JPEG output: quality is not in 0..100")};
    static constexpr configuration::_bool_param m_progressive{"progressive",
                                                              "write progressive JPEG", false};
    static constexpr configuration::_bool_param m_optimize{
        "optimize", "Do Huffman tables optimization (slow)", false};
    static constexpr configuration::_string_param m_profile{
        "profile", "Name of file holding ICC profile", L""};

    ~_output_jpeg_factory() override;
    _output_file_itf* create_file(const image::_generic_image_meta& meta, bool original) const override;
    configuration::_config_node get_schema() const override;
};

class _jpeg_output_file : public _output_file_itf {
public:
    explicit _jpeg_output_file(bool original) : original_(original) {}
    ~_jpeg_output_file() override;

    std::string name() const override;
    void set_parameters(const configuration::_config_params& params) override;
    void save(const image::_generic_image& image, std::ostream& stream, const cmss::_cmss& cmss,
              _task_controller& ctl) const override;

private:
    int quality_ = _output_jpeg_factory::m_quality.default_value;
    bool progressive_ = _output_jpeg_factory::m_progressive.default_value;
    bool optimize_ = _output_jpeg_factory::m_optimize.default_value;
    bool original_ = false;
    std::string profile_;
};

// The stream destination: bytes go out in blocks of kBufferSize, every write
// checked.
struct _jpeg_destination {
    static constexpr std::size_t kBufferSize = 4096;

    jpeg_destination_mgr mgr;  // first: the library sees only this part
    std::ostream* stream;
    JOCTET buffer[kBufferSize];
};

// libjpeg's compressor over a stream, for one save. Every library call is
// made through call(), which turns the library's failure into "JPEG
// encoding: <message>".
class _jpeg_compressor {
public:
    explicit _jpeg_compressor(std::ostream& stream);
    ~_jpeg_compressor();
    _jpeg_compressor(const _jpeg_compressor&) = delete;
    _jpeg_compressor& operator=(const _jpeg_compressor&) = delete;

    jpeg_compress_struct& record() { return record_; }

    template <class F>
    void call(F&& f) {
        if (!jpeg_common::guarded(error_, f)) fail();
    }

    void start_compress();
    void write_next_scan(unsigned char* row);
    void finish_compress();
    void write_marker(int code, const std::string& data);

private:
    [[noreturn]] void fail() const;

    jpeg_compress_struct record_{};
    jpeg_common::_error_record error_{};
    std::unique_ptr<_jpeg_destination> destination_;
    jpeg_common::_record_guard<jpeg_compress_struct, jpeg_destroy_compress> guard_;
};

class _output_jpeg_meta : public image::_bitmap_image_meta {
public:
    // Takes ownership of the colour space.
    _output_jpeg_meta(int width, int height, color::_colorspace* cs, _jpeg_compressor* compressor)
        : image::_bitmap_image_meta(width, height, cs), compressor_(compressor) {}

    // Sets up the compressor as the source's "JPEG" block says; false (and
    // the compressor untouched) when the block is missing or unusable.
    bool _set_parameters_from_source(const image::_generic_image_meta& src);

private:
    _jpeg_compressor* compressor_;
};

// The image being written. The rows are rendered band by band on the
// library's pool into 8-bit samples, as an 8-bit bitmap stores them, two
// bands' buffers taken in turn: the pool renders the next band while the
// compressor takes the one before.
class _output_jpeg_bitmap_image : public image::_generic_image,
                                  public image::_bitmap_image_dest,
                                  public image::_bitmap_image_sample_rows {
public:
    // Takes ownership of meta; width and height must be positive.
    explicit _output_jpeg_bitmap_image(_output_jpeg_meta* meta);
    ~_output_jpeg_bitmap_image() override;

    // Renders src (an internal image of the same size) through the
    // converter into the compressor's rows; progress and cancellation
    // through ctl, one tick per row.
    void write_rows(const image::_generic_image& src, const cmss::_converter& converter,
                    _jpeg_compressor& compressor, _task_controller& ctl);

    // Row `row`, in the buffer of its band, as an 8-bit bitmap stores it.
    void write_scan(int row, const utils::_autobuf<float>& samples) override;
    int sample_bits() const override { return 8; }
    void* sample_row(int row) override;
    unsigned encode_sample(float v) const override;

    // The APP1 "Exif" marker; none when the metadata gives no usable data.
    void _save_exif(_jpeg_compressor& compressor) const;
    // The APP2 "ICC_PROFILE" markers of an ICC colour space.
    void _save_profile(_jpeg_compressor& compressor) const;

private:
    std::size_t row_bytes_;
    utils::_band_buffers bands_;
};

}  // namespace vov::io::jpeg_output
