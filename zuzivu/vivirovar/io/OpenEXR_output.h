#pragma once
// Output format "exr": an image as an OpenEXR file of half R, G and B in
// linear sRGB, with a preview image (longer side at most 256 pixels) and
// no other attributes.
//
//   "compression"  "no", "rle", "zips", "zip" (default), "piz", "pxr24",
//                  "b44", "b44a" (exactly; any other value is ignored)
//
// The file is written on the calling thread (OpenEXR's global thread count
// is left alone). OpenEXR's failures and failed writes of the stream are
// _brxerror_runtime with OpenEXR's text.

#include "vivirovar/iobase/output_factories.h"

namespace vov::io {

inline constexpr const char* G_NAME = "exr";
inline constexpr const char* G_DESCRIPTION = "OpenEXR output driver";
// Indexed by OpenEXR's compression number.
inline constexpr const char* G_COMPRESSIONS[] = {"no", "rle", "zips", "zip", "piz", "pxr24", "b44", "b44a"};

class _openexr_output_factory : public common_driver::_common_subdriver, public _output_factory_itf {
public:
    // One of G_COMPRESSIONS; another text keeps the compression set before.
    static constexpr configuration::_string_param m_compression{
        "compression", "Compression type -  no, rle, zips, zip, piz, pxr24, b44, b44a", L"zip"};

    ~_openexr_output_factory() override;
    _output_file_itf* create_file(const image::_generic_image_meta& meta, bool original) const override;
    configuration::_config_node get_schema() const override;
};

}  // namespace vov::io
