#pragma once
// Writing the Vav file layout (the reading side, with the description of
// the layout, is Vav_input.h).
//
// _ovrxfile builds the whole TIFF structure of one Vav file from the codec
// data, the thumbnail and the image's metadata; the TIFF writer then lays
// it out and writes it, every write checked:
//
//   _ovrxfile file(std::move(compressed), *thumbnail, image.get_meta());
//   basic_types::_writer_be out(stream);            // Vav files are big-endian
//   file.save(out, ctl);
//
// IFD 0 is the thumbnail (one strip of 8-bit RGB pixels) with the tag
// IFDOffset, whose value the writer sets to the position of the IFD list:
// the metalayer IFD (size, versions "0100" and "0204", the metadata XML, the
// precision), the background IFD (scalars, code-length blocks, miniature) and
// one IFD per tile. Every block is held by the structure (the codec data's
// blocks are moved in, not copied), written as one strip beside the CRC-32
// of its bytes.

#include "vivirovar/config_node.h"
#include "vivirovar/param_range.h"
#include "vivirovar/io/LinLogVav/compressed_data.h"
#include "vivirovar/iobase/output_factories.h"
#include "vivirovar/iobase/wtifffile.h"

namespace vov::image {
class _bitmap_image_uint8;
class _generic_image_meta;
}  // namespace vov::image

namespace vov::io::vav_output {

inline constexpr const char* VAV_FORMAT_NAME = "vav";
inline constexpr const char* VAV_FORMAT_DESCRIPTION = "VOV Int. Inc. iVav-0.4 output driver";

// The option "precision": the colour precision of the chroma quantisation,
// MacAdam scale.
inline constexpr const char* VAV_PRECISION_NAME = "precision";
inline constexpr const char* VAV_PRECISION_DESCRIPTION =
    "Colorimetric precision of color vector quantization, MacAdam scale, 0.01 <= precision <= 10.0";
inline constexpr float VAV_PRECISION_DEFAULT = 1.0f;
// Its range, and the refusal of a value outside it, checked alike by the
// editor's declaration below and the plug-in's set_precision.
inline constexpr configuration::_param_range<float> VAV_PRECISION_RANGE = configuration::within(
    0.01f, 10.0f, "Incorrect iVav parameter: 0.01 <= precision <= 10.0");

// Output format "vav": an internal image as a Vav file (a thumbnail the
// TIFF viewers show, and the sVav codec data), written in big-endian order.
class _vav_output_factory : public _output_factory_itf, public common_driver::_common_subdriver {
public:
#ifndef VOV_PLUGIN_BUILD
    static constexpr configuration::_float_param m_precision{
        VAV_PRECISION_NAME, VAV_PRECISION_DESCRIPTION, VAV_PRECISION_DEFAULT, VAV_PRECISION_RANGE};
#endif

    ~_vav_output_factory() override;
    // The metadata is not used; the flag is kept and changes nothing.
    _output_file_itf* create_file(const image::_generic_image_meta& meta,
                                  bool original) const override;
#ifdef VOV_PLUGIN_BUILD
    // The plug-in's build names the format and declares "precision" into a
    // token configuration node.
    std::string name() const override;
    std::string description() const override;
    void register_parameters(configuration::_config_node& node) const override;
#else
    configuration::_config_node get_schema() const override;
#endif
};

class _vav_output_file : public _output_file_itf {
public:
    explicit _vav_output_file(bool original) : original(original) {}
    ~_vav_output_file() override;

    std::string name() const override;
#ifdef VOV_PLUGIN_BUILD
    // A parsed "precision" only: without one the precision stays as it is.
    void set_parameters(const configuration::_config_node& node) override;
    // Outside VAV_PRECISION_RANGE it is _brxerror_bad_argument with the
    // range's refusal and the precision stays as it was.
    void set_precision(float value);
#else
    // "precision" (its default when missing or unreadable); outside its
    // declared range it is _brxerror_bad_argument with the declaration's
    // text and the precision stays as it was.
    void set_parameters(const configuration::_config_params& params) override;
#endif
    // Writes the image, which must be an internal image (std::bad_cast
    // otherwise) of at least 1 x 1 pixels with valid colours, as a Vav
    // file: progress 0 to 0.5 encoding, 0.5 to 1 writing. Nothing is
    // written when the image is refused.
    void save(const image::_generic_image& image, std::ostream& stream, const cmss::_cmss& cmss,
              _task_controller& ctl) const override;

    float precision = 0.5f;
    bool original = false;
};

class _ovrxfile : public tiff::_wtifffile {
public:
    // Builds the structure, which takes the codec data's blocks over (pass
    // the data as an rvalue to spare copying them); the thumbnail and the
    // metadata are copied and may go afterwards.
    _ovrxfile(iVav::_compressed_data compressed, const image::_bitmap_image_uint8& thumbnail,
              const image::_generic_image_meta& meta);
    ~_ovrxfile() override;

    // The thumbnail tags and strip of IFD 0; the thumbnail must be at least
    // 1 x 1 pixels of three 8-bit samples.
    static void _fill_thumbnail_ifd(tiff::_ifd& ifd, const image::_bitmap_image_uint8& thumbnail);
    // The metalayer IFD: the size and precision of the codec data, this
    // build's versions and the metadata's XML.
    static void _fill_metalayer(tiff::_ifd& ifd, const iVav::_compressed_data& compressed,
                                const image::_generic_image_meta& meta);
    // Appends the background IFD and one IFD per tile to the list, moving
    // the blocks in.
    static void _fill_background(tiff::_ifdlist& list, iVav::_compressed_data& compressed);
    // A new IFD for one tile (the caller's), holding the tile's bit stream.
    static tiff::_ifd* _create_tileifd(iVav::iVav_tile tile);
};

}  // namespace vov::io::vav_output
