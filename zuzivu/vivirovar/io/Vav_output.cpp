/*
 * Encodes an internal image and writes it as a Vav file. save makes a thumbnail, runs the sVav
 * compressor, then hands the codec data, thumbnail and metadata to _ovrxfile, whose constructor
 * builds the whole TIFF structure before the writer lays it out. IFD 0 carries the thumbnail and
 * an IFDOffset tag that points at a separate IFD list: the metalayer, then the background, then
 * one IFD per tile. The helpers in the anonymous namespace create each tag and add it to its IFD,
 * and attach the CRC-32 to every codec block.
 */
#include "vivirovar/io/Vav_output.h"

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

#include "vivirovar/bitmap_image.h"
#ifndef VOV_PLUGIN_BUILD
#include "vivirovar/config_params.h"
#endif
#include "vivirovar/generic_meta.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/intl/gettext.h"
#include "vivirovar/io/LinLogVav/block_crc.h"
#include "vivirovar/io/LinLogVav/svrx_compressor.h"
#include "vivirovar/iobase/basic_types.h"
#include "vivirovar/iobase/thumbnail_image.h"
#include "vivirovar/iobase/tiff_tags.h"
#include "zuzivu/throwif.h"

namespace vov::io::vav_output {

namespace tags = tiff::tags;
using tiff::_tagbase;

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/io/Vav_output";

// A new empty IFD at the end of the list, which owns it.
tiff::_ifd& append_ifd(tiff::_ifdlist& list) {
    // The unique_ptr frees the IFD if push_back throws; ownership is released only once the list
    // holds the pointer.
    auto ifd = std::make_unique<tiff::_ifd>();
    list.push_back(ifd.get());
    return *ifd.release();
}

tiff::_tag_uint& add_uint(tiff::_ifd& ifd, unsigned id, _tagbase::_tagtype type,
                          std::initializer_list<unsigned> values) {
    auto* tag = new tiff::_tag_uint(id, type);
    // The tag goes into the IFD before its values are set, so the returned reference points into
    // the IFD; add_strip relies on this to link the striped data to its offset and count tags.
    ifd._add(tag);
    tag->get_unsigned().assign(values);
    return *tag;
}

void add_float(tiff::_ifd& ifd, unsigned id, float value) {
    auto* tag = new tiff::_tag_double(id, _tagbase::FLOAT);
    ifd._add(tag);
    tag->get_double().push_back(double(value));
}

void add_undefined(tiff::_ifd& ifd, unsigned id, const std::string& bytes) {
    auto* tag = new tiff::_tag_undefined(id, _tagbase::UNDEFINED);
    ifd._add(tag);
    tag->get_undefined() = bytes;
}

void add_resolution(tiff::_ifd& ifd, unsigned id) {
    auto* tag = new tiff::_tag_rational(id, _tagbase::RATIONAL);
    ifd._add(tag);
    // One rational value of 72/1, read together with the ResolutionUnit tag of IFD 0.
    tag->get_rational().emplace_back(72u, 1u);
}

// One block as one strip: the offsets and byte-count tags (filled when the
// strip is placed) and the strip itself.
void add_strip(tiff::_ifd& ifd, unsigned offsets_id, unsigned counts_id, std::string block) {
    // Both tags start empty; the striped-data tag keeps references to them, so all three must sit
    // in the same IFD.
    tiff::_tag_uint& offsets = add_uint(ifd, offsets_id, _tagbase::LONG, {});
    tiff::_tag_uint& counts = add_uint(ifd, counts_id, _tagbase::LONG, {});
    auto* strips = new tiff::_tag_striped_data(offsets, counts);
    ifd._add(strips);
    strips->get_string().push_back(std::move(block));
}

// A block with its CRC-32.
void add_block(tiff::_ifd& ifd, unsigned offsets_id, unsigned counts_id, unsigned crc_id,
               std::string block) {
    // The CRC is computed before the move, because moving the block leaves it empty.
    const std::uint32_t crc = iVav::block_crc(block);
    add_strip(ifd, offsets_id, counts_id, std::move(block));
    add_uint(ifd, crc_id, _tagbase::LONG, {unsigned(crc)});
}

}  // namespace

_ovrxfile::_ovrxfile(iVav::_compressed_data compressed,
                     const image::_bitmap_image_uint8& thumbnail,
                     const image::_generic_image_meta& meta) {
    // IFD 0 goes into the file's own top-level list; every codec IFD goes into the separate list
    // below.
    tiff::_ifd& first = append_ifd(get());
    _fill_thumbnail_ifd(first, thumbnail);

    // The list stays owned here until the IFDOffset tag takes it, so an exception while filling it
    // frees it.
    auto list = std::make_unique<tiff::_ifdlist>();
    _fill_metalayer(append_ifd(*list), compressed, meta);
    // Appends the background IFD and the tile IFDs after the metalayer, giving the order
    // metalayer, background, levels.
    _fill_background(*list, compressed);

    // The value stays empty; the writer sets it to the list's position when it lays the file out.
    tiff::_tag_uint& holder = add_uint(first, tags::IFDOffset, _tagbase::LONG, {});
    auto* sublists = new tiff::_tag_ifds(holder);
    first._add(sublists);
    sublists->get_ifdlists().push_back(list.get());
    list.release();
}

_ovrxfile::~_ovrxfile() = default;

void _ovrxfile::_fill_thumbnail_ifd(tiff::_ifd& ifd, const image::_bitmap_image_uint8& thumbnail) {
    const int _width = thumbnail.get_meta().get_width();
    const int _height = thumbnail.get_meta().get_height();
    // clang-format off: the expression is the assertion's text.
    VOV_ASSERT(( _width > 0 ) && ( _height > 0 ));
    // clang-format on
    const auto& raster = thumbnail.get_raster();
    // The product is computed in 64 bits so that large sizes cannot overflow int; for example a
    // 160 x 120 thumbnail needs 160 * 120 * 3 = 57600 bytes.
    VOV_ASSERT(std::int64_t(raster.size()) == std::int64_t(_width) * _height * 3);
    const unsigned w = unsigned(_width), h = unsigned(_height);

    add_uint(ifd, tags::NewSubfileType, _tagbase::LONG, {1});
    add_uint(ifd, tags::ImageWidth, _tagbase::LONG, {w});
    add_uint(ifd, tags::ImageLength, _tagbase::LONG, {h});
    add_uint(ifd, tags::Orientation, _tagbase::SHORT, {1});
    add_resolution(ifd, tags::XResolution);
    add_resolution(ifd, tags::YResolution);
    add_uint(ifd, tags::ResolutionUnit, _tagbase::SHORT, {2});
    add_uint(ifd, tags::PhotometricInterpretation, _tagbase::SHORT, {2});
    add_uint(ifd, tags::SamplesPerPixel, _tagbase::SHORT, {3});
    add_uint(ifd, tags::BitsPerSample, _tagbase::SHORT, {8, 8, 8});
    add_uint(ifd, tags::Compression, _tagbase::SHORT, {1});
    add_uint(ifd, tags::PlanarConfiguration, _tagbase::SHORT, {1});
    // One strip holds every row, so the whole raster becomes a single strip.
    add_uint(ifd, tags::RowsPerStrip, _tagbase::LONG, {h});
    add_strip(
        ifd, tags::StripOffsets, tags::StripByteCounts,
        std::string(reinterpret_cast<const char*>(raster.data()), std::size_t(raster.size())));
}

void _ovrxfile::_fill_metalayer(tiff::_ifd& ifd, const iVav::_compressed_data& compressed,
                                const image::_generic_image_meta& meta) {
    const iVav::metalayer& m = compressed.m_metalayer;
    add_uint(ifd, tags::ImageWidth, _tagbase::LONG, {unsigned(m.width)});
    add_uint(ifd, tags::ImageLength, _tagbase::LONG, {unsigned(m.height)});
    // Both versions come from this build, and the reader refuses files that name newer ones.
    add_undefined(ifd, tags::VavFormatVersion, iVav::metalayer::internal_format_version());
    add_undefined(ifd, tags::VavCodecVersion, iVav::metalayer::internal_vav_version());
    std::ostringstream xml;
    // The metadata is written in full as XML and stored as raw bytes.
    meta.serialize(xml);
    add_undefined(ifd, tags::VavMetaXML, xml.str());
    add_float(ifd, tags::VavPrecision, m.precision);
}

void _ovrxfile::_fill_background(tiff::_ifdlist& list, iVav::_compressed_data& compressed) {
    // The reference is non-const because every block below is moved out of the codec data, which
    // leaves those members empty.
    iVav::background& b = compressed.m_background;
    tiff::_ifd& ifd = append_ifd(list);
    add_float(ifd, tags::VavBrightnessLinearThreshold, b.Blin);
    add_float(ifd, tags::VavBrightnessMultiplier, b.K);
    add_float(ifd, tags::VavChromaticMultiplier, b.C);
    add_block(ifd, tags::VavCodeLengthsBOffsets, tags::VavCodeLengthsBByteCounts,
              tags::VavCodeLengthsBCRC, std::move(b.codelengthsB));
    add_block(ifd, tags::VavCodeLengthsCOffsets, tags::VavCodeLengthsCByteCounts,
              tags::VavCodeLengthsCCRC, std::move(b.codelengthsC));
    add_uint(ifd, tags::ImageWidth, _tagbase::LONG, {unsigned(b.i32MiniatureWidth)});
    add_uint(ifd, tags::ImageLength, _tagbase::LONG, {unsigned(b.i32MiniatureHeight)});
    add_block(ifd, tags::VavMiniatureOffsets, tags::VavMiniatureByteCounts, tags::VavMiniatureCRC,
              std::move(b.miniature));

    // Each tile's data is moved into its own IFD, and the IFDs keep the order of m_tiles.
    for (iVav::iVav_tile& tile : compressed.m_tiles) {
        // Held by a unique_ptr until the list takes it, so the IFD is freed if push_back throws.
        std::unique_ptr<tiff::_ifd> level(_create_tileifd(std::move(tile)));
        list.push_back(level.get());
        level.release();
    }
}

tiff::_ifd* _ovrxfile::_create_tileifd(iVav::iVav_tile tile) {
    auto ifd = std::make_unique<tiff::_ifd>();
    add_uint(*ifd, tags::ImageWidth, _tagbase::LONG, {unsigned(tile.width)});
    add_uint(*ifd, tags::ImageLength, _tagbase::LONG, {unsigned(tile.height)});
    // The tile's bit stream becomes the level strip, together with its CRC.
    add_block(*ifd, tags::VavLevelOffsets, tags::VavLevelByteCounts, tags::VavLevelCRC,
              std::move(tile.data));
    return ifd.release();
}

// ---------------------------------------------------------------------------
// The driver

_vav_output_factory::~_vav_output_factory() = default;

_output_file_itf* _vav_output_factory::create_file(const image::_generic_image_meta&,
                                                   bool original) const {
    // The metadata is ignored; each file starts with the default precision until parameters are
    // set.
    return new _vav_output_file(original);
}

// The plug-in's build declares the format's options in its own source.
#ifndef VOV_PLUGIN_BUILD
configuration::_config_node _vav_output_factory::get_schema() const {
    const intl::_dgettext tr(G_IO_DOMAIN);
    configuration::_config_node node(VAV_FORMAT_NAME, tr.tr(VAV_FORMAT_DESCRIPTION), {});
    // Declares "precision" with its default and range, so set_parameters checks values against
    // this declaration.
    node.register_param(m_precision, tr);
    return node;
}
#endif

_vav_output_file::~_vav_output_file() = default;

std::string _vav_output_file::name() const { return VAV_FORMAT_NAME; }

#ifndef VOV_PLUGIN_BUILD
void _vav_output_file::set_parameters(const configuration::_config_params& params) {
    // kSource and the domain identify where a refusal comes from and how its text is translated.
    precision = _vav_output_factory::m_precision.checked(params, {kSource, G_IO_DOMAIN});
}
#else
void _vav_output_file::set_precision(float value) {
    if (!VAV_PRECISION_RANGE.accepts(value))
        brxthrowif_impl<_brxerror_bad_argument>(
            kSource, __LINE__, intl::_dgettext(G_IO_DOMAIN).tr(VAV_PRECISION_RANGE.refusal));
    // Assigned only after the range check passes.
    precision = value;
}
#endif

void _vav_output_file::save(const image::_generic_image& image, std::ostream& stream,
                            const cmss::_cmss& cmss, _task_controller& ctl) const {
    const auto& internal = dynamic_cast<const image::_internal_image&>(image);
    // clang-format off: the expression is the assertion's text.
    VOV_ASSERT(( internal.get_width() > 0 ) && ( internal.get_height() > 0 ));
    // clang-format on
    std::unique_ptr<image::_bitmap_image_uint8> thumbnail(create_thumbnail(cmss, internal));
    iVav::_svrx_compressor codec;
    {
        // The scope ends the encoding controller before writing begins, so its half of the
        // progress range closes first.
        _task_controller_scaled encoding(ctl, 0.0f, 0.5f);
        codec.compress(&internal, precision, encoding);
    }
    // The writer is created only after the thumbnail and encoding have succeeded, so a refusal up
    // to this point leaves the stream untouched by this method.
    basic_types::_writer_be out(stream);
    // The codec is moved in, so its blocks move into the structure rather than being copied.
    _ovrxfile file(std::move(codec), *thumbnail, internal.get_meta());
    _task_controller_scaled writing(ctl, 0.5f, 1.0f);
    file.save(out, writing);
}

}  // namespace vov::io::vav_output
