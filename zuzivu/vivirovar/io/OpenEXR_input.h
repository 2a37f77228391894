#pragma once
// Input format "exr": OpenEXR files through OpenEXR's RGBA interface.
//
// Any file OpenEXR's RGBA reader opens (scanline or tiled, half or float
// channels, every compression, luminance-chroma files) reads as a float
// bitmap of R, G, B in linear sRGB; alpha and the other header attributes
// (chromaticities too) are dropped. The image is the data window: a window
// (10, 20)-(109, 69) is a 100 x 50 image whose first row is scanline 20. A
// preview image becomes the "Thumbnail" tag.
//
//   std::unique_ptr<_input_file_itf> f(_input_openexr_factory().create_file(stream));
//   std::unique_ptr<_generic_image> img(f->create_image(ctl));
//
// Files are read on the calling thread (OpenEXR's global thread count is
// left alone). Data windows are sized in 64-bit arithmetic and limited to
// G_EXR_MAX_PIXELS; OpenEXR's failures (not an OpenEXR file, damaged
// headers or pixels, a short stream) are _brxerror_runtime with OpenEXR's
// text.

#include <cstdint>
#include <istream>
#include <memory>
#include <string>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/iobase/input_factories.h"

namespace vov::io::openexr_input {

inline constexpr const char* OPENEXR_FORMAT_NAME = "exr";
inline constexpr const char* OPENEXR_FORMAT_DESCRIPTION = "OpenEXR input driver";

// The opened file (OpenEXR_file.h).
class _exr_file;

class _input_openexr_factory : public _input_factory_itf, public common_driver::_common_subdriver {
public:
    ~_input_openexr_factory() override;
    _input_file_itf* create_file(std::istream& stream) const override;
    configuration::_config_node get_schema() const override;
};

class _input_openexr_file : public _input_file_itf {
public:
    explicit _input_openexr_file(std::istream& stream);
    ~_input_openexr_file() override;

    std::string name() const override;
    void set_parameters(const configuration::_config_params& params) override;
    image::_generic_image* create_image(_task_controller& ctl) override;
    image::_generic_image_meta* create_meta() override;
    // The data window of the header read at opening (create_meta would
    // also turn the preview into a thumbnail).
    _image_size image_size() override;

private:
    std::istream& stream_;
    std::unique_ptr<_exr_file> exr_;
};

class _openexr_meta : public image::_bitmap_image_meta {
public:
    explicit _openexr_meta(const _exr_file& file);
};

}  // namespace vov::io::openexr_input
