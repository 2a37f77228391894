#pragma once
// Reading the Vav file layout.
//
// A Vav file is a TIFF file: IFD 0 is an 8-bit RGB thumbnail, and its private
// tag IFDOffset points at a second IFD chain, the IFD list, which holds the
// codec data: the metalayer IFD (size, versions, metadata XML, precision),
// the background IFD (scalars, two code-length blocks, the miniature) and
// one IFD per pyramid level. Each codec block is one strip with its CRC-32
// in a tag beside it.
//
// _vav_tifffile opens such a file cheaply: the TIFF structure, the thumbnail
// and the codec data without its blocks. The blocks, which hold nearly all
// of the file, are read on demand, each checked against its CRC-32:
//
//   _vav_tifffile file(stream);                 // the stream must outlive it
//   file.get_thumbnail();                       // 8-bit sRGB
//   file.get_compressed_data().m_metalayer;     // blocks empty
//   vov::iVav::_compressed_data data;
//   file.read_blocks(data, ctl);                // "CRC mismatch" for a damaged block
//
// The file is untrusted: every size is checked against the stream before
// anything is allocated for it, the blocks read in one pass may not claim
// more bytes together than the stream holds, image and level sizes are
// capped at G_VAV_MAX_PIXELS pixels, and an IFD list of fewer than two IFDs
// or a block without a strip is refused. Refusals particular to Vav files
// are _brxerror_runtime "Broken or unsupported Vav file" with the why text
// "Vav input: <detail>"; errors of the TIFF structure and its tag look-ups
// ("Tag {0} is not found", "Tag is not of {0} type", ...) pass unchanged.

#include <istream>
#include <memory>
#include <string>

#include "vivirovar/internal_image.h"
#include "vivirovar/io/LinLogVav/codec_itf.h"
#include "vivirovar/io/LinLogVav/compressed_data.h"
#include "vivirovar/iobase/input_factories.h"
#include "vivirovar/iobase/tifffile.h"
#include "vivirovar/task_controller.h"

namespace vov::image {
class _bitmap_image_uint8;
}  // namespace vov::image

namespace vov::io::vav_input {

inline constexpr const char* VAV_FORMAT_NAME = "vav";
inline constexpr const char* VAV_FORMAT_DESCRIPTION = "VOV Int. Inc. sVav-0.4 input driver";

// The most pixels an image, a level or the miniature of a Vav file may have
// (the codec counts pixels in 32-bit signed integers).
inline constexpr long long G_VAV_MAX_PIXELS = 0x7FFFFFFF;

class _vav_tifffile : public tiff::_tifffile {
public:
    // Parses the TIFF structure, finds the IFD list through IFDOffset, reads
    // the thumbnail and the codec data without blocks. Nothing is left
    // allocated when it fails.
    explicit _vav_tifffile(std::istream& stream);
    ~_vav_tifffile() override;

    const image::_bitmap_image_uint8& get_thumbnail() const { return *m_thumbnail; }
    // The codec data read at open time: every member but the five blocks.
    const iVav::_compressed_data& get_compressed_data() const { return *m_compressed; }
    // The IFD list (metalayer, background, levels).
    const tiff::_ifdlist& get_ifdlist() const { return *m_ifdlist; }

    // Reads the codec data again, this time with every block (progress: the
    // background over the first 1 / (n - 1) of the range for an IFD list of
    // n IFDs, then one tick per level).
    void read_blocks(iVav::_compressed_data& out, _task_controller& ctl);

    // Throws the Vav structure error with the (translated) detail.
    [[noreturn]] static void _throw(const std::string& detail);

    // The thumbnail of IFD 0: one uncompressed strip of 8-bit RGB pixels,
    // as a new sRGB bitmap (the caller's).
    static image::_bitmap_image_uint8* _read_thumbnail(tiff::_reader& reader,
                                                       const tiff::_ifd& ifd);
    // The metalayer IFD; versions newer than this build's are refused.
    static iVav::metalayer _read_metalayer(const tiff::_ifd& ifd);
    // The background IFD (three ticks); the blocks only when asked for.
    static iVav::background _read_background(tiff::_reader& reader, const tiff::_ifd& ifd,
                                             bool with_blocks, _task_controller& ctl);
    // One data block: the first strip of the offsets and byte-count tags,
    // checked against the CRC-32 tag.
    static std::string _read_striped_data(tiff::_reader& reader, const tiff::_ifd& ifd,
                                          unsigned offsets_tag, unsigned counts_tag,
                                          unsigned crc_tag);
    // Fills the record from an IFD list of at least two IFDs: metalayer,
    // background, one tile per further IFD; blocks only when asked for, and
    // together no more bytes than the stream holds.
    static void _read_compressed_data(tiff::_reader& reader, const tiff::_ifdlist& list,
                                      bool with_blocks, _task_controller& ctl,
                                      iVav::_compressed_data& out);

private:
    const tiff::_ifdlist* m_ifdlist = nullptr;
    std::unique_ptr<iVav::_compressed_data> m_compressed;
    std::unique_ptr<image::_bitmap_image_uint8> m_thumbnail;
};

// Input format "vav". Opening reads the structure, the thumbnail and the
// codec's metalayer and scalars only; create_image reads and checks the
// blocks and decodes them with the codec the file's format version names
// (sVav, or the legacy iVav for version "0004").
class _input_vav_factory : public _input_factory_itf, public common_driver::_common_subdriver {
public:
    ~_input_vav_factory() override;
    // The probe: a stream that is not a Vav file throws (see _vav_tifffile).
    // The stream must outlive the file.
    _input_file_itf* create_file(std::istream& stream) const override;
#ifdef VOV_PLUGIN_BUILD
    // The plug-in's build names the format and declares its (no) options
    // into a token configuration node.
    std::string name() const override;
    std::string description() const override;
    void register_parameters(configuration::_config_node& node) const override;
#else
    configuration::_config_node get_schema() const override;
#endif
};

// The metadata of a Vav file: the stored metadata XML over the size, B0 -1
// and the thumbnail; the file's own size and the block "iVav" (versions,
// size, precision, scalars, miniature size) win over the XML.
class _input_vav_meta : public image::_internal_image_meta {
public:
    explicit _input_vav_meta(const _vav_tifffile& file);
    ~_input_vav_meta() override;

    const _vav_tifffile& file;
};

class _input_vav_file : public _input_file_itf {
public:
    explicit _input_vav_file(std::istream& stream) : m_file(stream) {}
    ~_input_vav_file() override;

    std::string name() const override;
    // The format has no parameters.
#ifdef VOV_PLUGIN_BUILD
    void set_parameters(const configuration::_config_node& node) override;
#else
    void set_parameters(const configuration::_config_params& params) override;
#endif
    // Reads the blocks (progress 0 to 0.5) and decodes them (0.5 to 1) into
    // a new internal image; "CRC mismatch" for a damaged block. The file
    // stays usable after a failure.
    image::_generic_image* create_image(_task_controller& ctl) override;
    // A new _input_vav_meta; reads no block.
    image::_generic_image_meta* create_meta() override;
    // The metalayer's size, read at opening; the metadata would parse the
    // stored metadata XML and copy the thumbnail.
    _image_size image_size() override;

    // The decoder for the file's codec data (legacy iVav or sVav).
    static std::unique_ptr<iVav::_decompressor_itf> make_decompressor(
        const iVav::metalayer& metalayer);

private:
    _vav_tifffile m_file;
};

}  // namespace vov::io::vav_input
