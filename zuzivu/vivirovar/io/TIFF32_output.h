#pragma once
// Output format "tiff" (alias "tif"): an internal image as a little-endian
// TIFF file with one image, one uncompressed strip per row.
//
//   "type"     "float" (default): 3 x 32-bit float samples, linear sRGB;
//              "8bit", "16bit": unsigned samples, sRGB or the profile's
//              channels
//   "profile"  an ICC profile file for 8-bit and 16-bit files: the samples
//              are rendered into it and the profile is embedded
//
// With "original", a file read from a TIFF keeps its sample type and, for
// 8-bit and 16-bit data, the profile it came with. The file also carries the
// texts and resolution of the "TIFF" block with a Software tag naming this
// library (tiff_meta.h) and, when the image has a usable "EXIF" block, an
// EXIF IFD (exif_write.h; a block it cannot write is left out).
//
// Samples convert as v x 256 (8-bit) or v x 65536 (16-bit), truncated and
// limited to the type's range: 1.0 is 255 or 65535, 0.5 is 128 or 32768,
// negative values 0, NaN the maximum. A file that would pass the 4 GiB
// that TIFF offsets reach is refused before anything is written.
//
// Option errors are _brxerror_bad_argument, what "Can't save TIFF": why "Bad
// output type specified", "ICC Profile can be used for 8bit/channel or
// 16bit/channel images only"; an unreadable profile file is "Can't open ICC
// profile data file".

#include <string>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/bitmap_sample_rows.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/iobase/basic_types.h"
#include "vivirovar/iobase/output_factories.h"
#include "vivirovar/iobase/wtifffile.h"

namespace vov::io::tiff32_output {

inline constexpr const char* TIFF32_FORMAT_NAME = "tiff";
inline constexpr const char* TIFF32_FORMAT_ALIAS = "tif";
inline constexpr const char* TIFF32_FORMAT_DESCRIPTION = "TIFF32 output driver";
inline constexpr const char* TIFF_PROFILE_CANTOPEN = "Can't open ICC profile data file";

// Sample types, numbered as the TIFF input's.
enum _sample_type : int { TYPE_FLOAT = 0, TYPE_8BIT = 1, TYPE_16BIT = 2 };

class _tiff32_output_factory : public _output_factory_itf, public common_driver::_common_subdriver {
public:
    static constexpr configuration::_string_param m_type{
        "type", "RGB sample type, one of 8bit, 16bit, float", L"float"};
    static constexpr configuration::_string_param m_profile{
        "profile", "Name of file holding ICC profile, for 8 or 16 bit/channel images", L""};

    ~_tiff32_output_factory() override;
    _output_file_itf* create_file(const image::_generic_image_meta& meta, bool original) const override;
    configuration::_config_node get_schema() const override;
};

class _tiff32_output_file : public _output_file_itf {
public:
    _tiff32_output_file(const image::_generic_image_meta& meta, bool original);
    ~_tiff32_output_file() override;

    std::string name() const override;
    void set_parameters(const configuration::_config_params& params) override;
    void save(const image::_generic_image& image, std::ostream& stream, const cmss::_cmss& cmss,
              _task_controller& ctl) const override;

private:
    int type_ = TYPE_FLOAT;
    std::string profile_;
};

// The output bitmap's metadata: its colour space and the file's layout.
class _output_tiff32_meta : public image::_bitmap_image_meta {
public:
    // Takes ownership of the colour space.
    _output_tiff32_meta(int width, int height, color::_colorspace* cs, int type);

    basic_types::_endian_type order = basic_types::ENDIAN_LITTLE;
    int type;
    int samples = 3;
    int photometric = 2;
    std::string profile;
};

// The file being written: IFD 0 and one strip per row. The rows are
// rendered band by band on the library's pool while the file is saved, each
// band into the writer's one buffer (write_scan) and out to the stream
// before the next one starts.
class _output_tiff32_image : public image::_generic_image,
                             public image::_bitmap_image_dest,
                             public image::_bitmap_image_sample_rows,
                             private tiff::_strip_band_source_itf {
public:
    // Takes ownership of meta; width and height must be positive.
    explicit _output_tiff32_image(_output_tiff32_meta* meta);
    ~_output_tiff32_image() override;

    // Writes the file, rendering src (an internal image of the same size)
    // through the converter into the strips; progress and cancellation
    // through ctl, one tick per row.
    void save(const image::_generic_image& src, const cmss::_converter& converter, basic_types::_writer& writer,
              _task_controller& ctl);

    // Encodes row `row` (width x samples floats) into its place in the
    // band being rendered.
    void write_scan(int row, const utils::_autobuf<float>& samples) override;

    // 8- and 16-bit rows in the band being rendered, and float rows where
    // the host's byte order is the file's: the samples go in as they lie in
    // the file, byte order included.
    int sample_bits() const override;
    void* sample_row(int row) override;
    unsigned encode_sample(float v) const override;

private:
    unsigned band_strips() const override;
    void fill(unsigned first, unsigned n, unsigned char* out) override;

    _output_tiff32_meta& meta_;
    tiff::_wtifffile file_;
    std::size_t row_bytes_ = 0;
    std::size_t stride_ = 0;  // row_bytes_ rounded up to 4, as the strips lie in the file

    // The rendering under way (set by save for its duration).
    const cmss::_row_renderer* renderer_ = nullptr;
    _task_controller* ctl_ = nullptr;
    unsigned char* band_ = nullptr;
    int band_first_ = 0;
    int band_rows_ = 0;
};

struct _databuf {
    static unsigned char _float2byte(float v);
    static unsigned short _float2uint16(float v);
};

}  // namespace vov::io::tiff32_output
