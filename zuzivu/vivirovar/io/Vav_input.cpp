/*
 * Reads a Vav file: a TIFF container whose first IFD holds an 8-bit RGB thumbnail and an IFDOffset
 * tag that leads to lists of further IFDs. Only the first list is used. Its IFD 0 is the metalayer
 * (size, format and codec versions, optional XML and precision), IFD 1 is the background
 * (multipliers, code-length blocks and miniature), and each later IFD is a tile. Opening parses
 * all of these without their data blocks, so the size and metadata are known at once. create_image
 * reads the blocks into a decoder chosen by the metalayer and decodes them into an internal image,
 * giving half the progress to each step.
 */
#include "vivirovar/io/Vav_input.h"

#include <climits>
#include <sstream>
#include <utility>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/intl/gettext.h"
#include "vivirovar/io/LinLogVav/block_crc.h"
#include "vivirovar/io/LinLogVav/ivrx_decompressor.h"
#include "vivirovar/io/LinLogVav/svrx_decompressor.h"
#include "vivirovar/iobase/basic_types.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta/meta_adapter_object.h"
#include "vivirovar/meta_tag.h"
#include "vivirovar/iobase/tiff_tags.h"
#include "zuzivu/throwif.h"
#include "zuzivu/utils/mformat.h"

namespace vov::io::vav_input {

namespace tags = tiff::tags;

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/io/Vav_input";

std::string tr(const char* text) { return intl::_dgettext(G_IO_DOMAIN).tr(text); }

// The stream's length; the position is kept.
std::uint64_t stream_length(tiff::_reader& reader) {
    std::istream& s = *reader;
    // Earlier reads may have left eof or fail set, which would make tellg fail, so the flags are
    // cleared first. Seeking back restores the position, and any negative offset or failed seek is
    // a read error.
    s.clear();
    const std::streamoff pos = s.tellg();
    s.seekg(0, std::ios::end);
    const std::streamoff end = s.tellg();
    s.seekg(pos);
    if (pos < 0 || end < 0 || !s.good()) basic_types::impl::throw_read_error();
    return std::uint64_t(end);
}

// The first value of a floating-point tag, as a float.
float first_float(const tiff::_tagbase& tag) {
    const std::vector<double>& values = tag.get_double();
    // An empty value list throws; the first double is narrowed to float.
    if (values.empty()) _vav_tifffile::_throw("tag without a value");
    return float(values.front());
}

float first_float(const tiff::_ifd& ifd, unsigned id) { return first_float(ifd.find_tag(id)); }

// Width and height of an IFD (both required), within the pixel cap.
std::pair<int, int> read_size(const tiff::_ifd& ifd) {
    const unsigned width = ifd.find_uint(tags::ImageWidth);
    const unsigned height = ifd.find_uint(tags::ImageLength);
    // Both must fit in int, and their product, taken in 64 bits, must stay within
    // G_VAV_MAX_PIXELS. Zero passes here and is left to image_size and create_image.
    if (width > unsigned(INT_MAX) || height > unsigned(INT_MAX) ||
        std::uint64_t(width) * height > std::uint64_t(G_VAV_MAX_PIXELS))
        _vav_tifffile::_throw("image size out of range");
    return {int(width), int(height)};
}

}  // namespace

_vav_tifffile::_vav_tifffile(std::istream& stream) : tiff::_tifffile(stream) {
    // A file with no IFD at all gets the same message as one whose first IFD lacks the tag.
    if (list_.empty()) _throw("IFDOffset tag not present");
    tiff::_ifd& first = *list_.front();
    tiff::_tagbase* holder = nullptr;
    try {
        // find_tag's runtime error for a missing tag is replaced by the Vav message.
        holder = &first.find_tag(tags::IFDOffset);
    } catch (const _brxerror_runtime&) {
        _throw("IFDOffset tag not present");
    }
    // The thumbnail is read and checked before the IFD lists, so a bad thumbnail refuses the whole
    // file.
    m_thumbnail.reset(_read_thumbnail(reader_, first));

    holder->read_ifdlists(reader_);
    const std::vector<tiff::_ifdlist*>& lists = holder->get_ifdlists();
    // Later lists are never used; a missing list is as incomplete as an empty one.
    if (lists.empty() || lists.front()->size() < 2) _throw("incomplete IFD list");
    m_ifdlist = lists.front();

    m_compressed = std::make_unique<iVav::_compressed_data>();
    // Only the headers are read here (with_blocks false): sizes, versions and multipliers, with
    // every block left empty. read_blocks reads the same list again with the data.
    _read_compressed_data(reader_, *m_ifdlist, false, g_task_controller_dummy, *m_compressed);
}

_vav_tifffile::~_vav_tifffile() = default;

void _vav_tifffile::read_blocks(iVav::_compressed_data& out, _task_controller& ctl) {
    // Parses the whole list again into out, this time reading, CRC-checking and counting every
    // block, with progress on ctl.
    _read_compressed_data(reader_, *m_ifdlist, true, ctl, out);
}

void _vav_tifffile::_throw(const std::string& detail) {
    // The detail is translated as well as the frame text, so each detail string is also a message
    // key.
    brxthrowif_impl<_brxerror_runtime>(
        kSource, __LINE__, tr("Broken or unsupported Vav file"),
        utils::_mformat(tr("Vav input: {0}")) % intl::_dgettext(G_IO_DOMAIN).tr(detail));
}

image::_bitmap_image_uint8* _vav_tifffile::_read_thumbnail(tiff::_reader& reader,
                                                           const tiff::_ifd& ifd) {
    const unsigned width = ifd.find_uint(tags::ImageWidth);
    const unsigned height = ifd.find_uint(tags::ImageLength);
    // Each thumbnail check refuses the whole file. Compression, Orientation and
    // PlanarConfiguration default to 1 when absent; the other tags are required.
    if (ifd.find_uint(tags::PhotometricInterpretation) != 2)
        _throw("unsupported thumbnail PhotometricInterpretation");
    if (ifd.find_uint(tags::Compression, 1) != 1) _throw("unsupported thumbnail Compression");
    const std::vector<unsigned>& bits = ifd.find_tag(tags::BitsPerSample).get_unsigned();
    if (bits.size() != 3) _throw("only 3-color thumbnails are supported");
    for (unsigned b : bits)
        if (b != 8) _throw("unsupported thumbnail color depth");
    if (ifd.find_uint(tags::Orientation, 1) != 1) _throw("unsupported thumbnail orientation");
    if (ifd.find_uint(tags::PlanarConfiguration, 1) != 1)
        _throw("unsupported thumbnail PlanarConfiguration");
    if (ifd.find_tag(tags::StripOffsets).get_unsigned().size() != 1)
        _throw("only one-strip thumbnails are supported");
    // In 64 bits: a product that wraps around 32 bits must not match.
    const std::uint64_t raster = std::uint64_t(width) * height * 3;
    // The single strip's byte count must be exactly width x height x 3, nonzero and no more than
    // G_VAV_MAX_PIXELS. Example: 160 x 120 needs 57600 bytes.
    if (ifd.find_uint(tags::StripByteCounts) != raster || raster == 0 ||
        raster > std::uint64_t(G_VAV_MAX_PIXELS))
        _throw("bad thumbnail raster size");

    std::string pixels;
    try {
        // Any failure while reading the strip becomes the Vav read error.
        tiff::_tag_striped_data strip(reader, ifd);
        pixels = std::move(strip.get_string().front());
    } catch (const std::exception&) {
        _throw("error reading file data");
    }
    std::unique_ptr<image::_bitmap_image_uint8> bitmap(
        new image::_bitmap_image_uint8(new image::_bitmap_image_meta(
            int(width), int(height), color::_colorspace_sRGB::create(true))));
    // The strip's bytes are copied in order into the raster, 3 bytes a pixel.
    std::copy(pixels.begin(), pixels.end(), reinterpret_cast<char*>(bitmap->get_raster().data()));
    return bitmap.release();
}

iVav::metalayer _vav_tifffile::_read_metalayer(const tiff::_ifd& ifd) {
    iVav::metalayer m;
    std::tie(m.width, m.height) = read_size(ifd);

    // Both version texts are required. A positive result from the check refuses the file; an
    // accepted text is kept in the metalayer.
    const std::string& format = ifd.find_tag(tags::VavFormatVersion).get_undefined();
    if (m.check_format(format) > 0) _throw("unsupported file format version");
    m.format_version() = format;
    const std::string& codec = ifd.find_tag(tags::VavCodecVersion).get_undefined();
    if (m.check_vav(codec) > 0) _throw("unsupported Vav version");
    m.vav_version() = codec;

    try {
        m.meta_xml = ifd.find_tag(tags::VavMetaXML).get_undefined();
    } catch (const _brxerror_runtime&) {
        // Optional: absent, or not of the undefined type, means no metadata.
    }
    const tiff::_tagbase* precision = nullptr;
    try {
        // Fetching the values probes the tag's type, so a tag of another type counts as absent. An
        // empty one still throws in first_float below, outside this handler.
        precision = &ifd.find_tag(tags::VavPrecision);
        precision->get_double();
    } catch (const _brxerror_runtime&) {
        // Optional: absent, or not floating-point, means precision 0.
        precision = nullptr;
    }
    if (precision) m.precision = first_float(*precision);
    return m;
}

iVav::background _vav_tifffile::_read_background(tiff::_reader& reader, const tiff::_ifd& ifd,
                                                 bool with_blocks, _task_controller& ctl) {
    iVav::background b;
    // The three multipliers are required; a missing one fails with find_tag's own error.
    b.Blin = first_float(ifd, tags::VavBrightnessLinearThreshold);
    b.K = first_float(ifd, tags::VavBrightnessMultiplier);
    b.C = first_float(ifd, tags::VavChromaticMultiplier);

    // Three ticks, one before each block, whether or not the blocks are read.
    _task_controller_tickable ticks(ctl, 3);
    ticks.tick();
    if (with_blocks)
        b.codelengthsB =
            _read_striped_data(reader, ifd, tags::VavCodeLengthsBOffsets,
                               tags::VavCodeLengthsBByteCounts, tags::VavCodeLengthsBCRC);
    ticks.tick();
    if (with_blocks)
        b.codelengthsC =
            _read_striped_data(reader, ifd, tags::VavCodeLengthsCOffsets,
                               tags::VavCodeLengthsCByteCounts, tags::VavCodeLengthsCCRC);
    // The background IFD's own ImageWidth and ImageLength give the miniature's size, within the
    // same limits as the picture.
    std::tie(b.i32MiniatureWidth, b.i32MiniatureHeight) = read_size(ifd);
    ticks.tick();
    if (with_blocks)
        b.miniature = _read_striped_data(reader, ifd, tags::VavMiniatureOffsets,
                                         tags::VavMiniatureByteCounts, tags::VavMiniatureCRC);
    return b;
}

std::string _vav_tifffile::_read_striped_data(tiff::_reader& reader, const tiff::_ifd& ifd,
                                              unsigned offsets_tag, unsigned counts_tag,
                                              unsigned crc_tag) {
    const tiff::_tagbase& offsets = ifd.find_tag(offsets_tag);
    const tiff::_tagbase& counts = ifd.find_tag(counts_tag);
    // Only unsigned-integer tags describe strips; any other type is refused before anything is
    // read.
    const auto* offsets_uint = dynamic_cast<const tiff::_tag_uint*>(&offsets);
    if (!offsets_uint) _throw("bad offset tag");
    const auto* counts_uint = dynamic_cast<const tiff::_tag_uint*>(&counts);
    if (!counts_uint) _throw("bad length tag");

    // Every strip is checked against the stream before it is read.
    tiff::_tag_striped_data strips(reader, *offsets_uint, *counts_uint);
    std::vector<std::string>& blocks = strips.get_string();
    if (blocks.empty()) _throw("data block without a strip");
    // Only the first strip is kept. Its CRC must equal the value of crc_tag, which is required.
    if (ifd.find_uint(crc_tag) != iVav::block_crc(blocks.front())) _throw("CRC mismatch");
    return std::move(blocks.front());
}

void _vav_tifffile::_read_compressed_data(tiff::_reader& reader, const tiff::_ifdlist& list,
                                          bool with_blocks, _task_controller& ctl,
                                          iVav::_compressed_data& out) {
    // The metalayer and the background are not optional; 1 / (n - 1) below
    // needs n >= 2.
    if (list.size() < 2) _throw("incomplete IFD list");

    // The blocks of a well-formed file do not share bytes, so together they
    // never hold more than the stream: strips that point at the same bytes
    // over and over must not multiply memory.
    const std::uint64_t length = stream_length(reader);
    // Example: in a 1000-byte stream, two blocks that both point at the same 600 bytes add up to
    // 1200 and fail on the second. Without blocks, every block is empty and adds nothing.
    std::uint64_t taken = 0;
    auto take = [&](const std::string& block) {
        taken += block.size();
        if (taken > length) _throw("data blocks overlap");
    };

    // Built apart from out and moved in only at the end, so out is untouched when any step throws.
    iVav::_compressed_data data;
    data.m_metalayer = _read_metalayer(*list[0]);

    // The background takes the first 1/(n - 1) of the progress and the tiles take the rest, one
    // tick each. Example: 5 IFDs give the background 0 to 0.25 and three tiles 0.25 to 1.
    const float d = 1.0f / float(list.size() - 1);
    {
        _task_controller_scaled range(ctl, 0.0f, d);
        data.m_background = _read_background(reader, *list[1], with_blocks, range);
    }
    take(data.m_background.codelengthsB);
    take(data.m_background.codelengthsC);
    take(data.m_background.miniature);

    _task_controller_scaled range(ctl, d, 1.0f);
    _task_controller_tickable ticks(range, int(list.size() - 2));
    data.m_tiles.reserve(list.size() - 2);
    for (std::size_t k = 2; k < list.size(); ++k) {
        ticks.tick();
        iVav::iVav_tile tile;
        // Tile sizes are read and checked even without blocks.
        std::tie(tile.width, tile.height) = read_size(*list[k]);
        if (with_blocks) {
            tile.data = _read_striped_data(reader, *list[k], tags::VavLevelOffsets,
                                           tags::VavLevelByteCounts, tags::VavLevelCRC);
            take(tile.data);
        }
        data.m_tiles.push_back(std::move(tile));
    }
    out = std::move(data);
}

// ---------------------------------------------------------------------------
// The driver

_input_vav_factory::~_input_vav_factory() = default;

_input_file_itf* _input_vav_factory::create_file(std::istream& stream) const {
    // Parsing happens in the file's constructor, so a stream that is no readable Vav throws here.
    return new _input_vav_file(stream);
}

// The plug-in's build declares the format's options in its own source.
#ifndef VOV_PLUGIN_BUILD
configuration::_config_node _input_vav_factory::get_schema() const {
    // No options and no alias.
    return configuration::_config_node(VAV_FORMAT_NAME, tr(VAV_FORMAT_DESCRIPTION), {});
}
#endif

_input_vav_meta::_input_vav_meta(const _vav_tifffile& source)
    : image::_internal_image_meta(source.get_compressed_data().m_metalayer.width,
                                  source.get_compressed_data().m_metalayer.height, -1.0f),
      file(source) {
    const iVav::_compressed_data& data = file.get_compressed_data();
    const iVav::metalayer& m = data.m_metalayer;
    // The thumbnail decoded at opening is offered as a metadata object.
    put_tag(image::VOV_META_THUMBNAIL,
            image::_meta_tag_write_object::create_tag(file.get_thumbnail()));
    if (!m.meta_xml.empty()) {
        std::istringstream xml(m.meta_xml);
        // The XML's tags are merged into this meta.
        deserialize(xml, *this);
        // The file's own size wins over what the XML says.
        put_tag("width", image::_meta_tag_write_int::create_tag(m.width));
        put_tag("height", image::_meta_tag_write_int::create_tag(m.height));
    }
    using image::_meta_tag_write_float;
    using image::_meta_tag_write_int;
    image::_meta_collection block;
    // The two version tags hold the constants of iVav::metalayer, not the version texts read from
    // the file; the other tags hold the file's values.
    block.put_tag("iVavVersion", _meta_tag_write_int::create_tag(
                                     int(iVav::metalayer::u32FormatVersion)));
    block.put_tag("iVavCCSVavVersion",
                  _meta_tag_write_int::create_tag(int(iVav::metalayer::u32VavVersion)));
    block.put_tag("iVavWidth", _meta_tag_write_int::create_tag(m.width));
    block.put_tag("iVavHeight", _meta_tag_write_int::create_tag(m.height));
    block.put_tag("iVavPrecision", _meta_tag_write_float::create_tag(m.precision));
    const iVav::background& b = data.m_background;
    block.put_tag("iVavBrightnessLinearThreshold", _meta_tag_write_float::create_tag(b.Blin));
    block.put_tag("iVavBrightnessMultiplier", _meta_tag_write_float::create_tag(b.K));
    block.put_tag("iVavChromaticMultiplier", _meta_tag_write_float::create_tag(b.C));
    block.put_tag("iVavMiniatureWidth", _meta_tag_write_int::create_tag(b.i32MiniatureWidth));
    block.put_tag("iVavMiniatureHeight", _meta_tag_write_int::create_tag(b.i32MiniatureHeight));
    get_format_blocks()["iVav"] = std::move(block);
}

_input_vav_meta::~_input_vav_meta() = default;

_input_vav_file::~_input_vav_file() = default;

std::string _input_vav_file::name() const { return VAV_FORMAT_NAME; }

#ifndef VOV_PLUGIN_BUILD
void _input_vav_file::set_parameters(const configuration::_config_params&) {
    // No parameters: nothing to take.
}
#endif

image::_generic_image_meta* _input_vav_file::create_meta() { return new _input_vav_meta(m_file); }

_image_size _input_vav_file::image_size() {
    const iVav::metalayer& m = m_file.get_compressed_data().m_metalayer;
    // A zero size, which read_size lets through, reports no size instead of a picture with no
    // pixels.
    if (m.width <= 0 || m.height <= 0) return {};
    return {m.width, m.height};
}

std::unique_ptr<iVav::_decompressor_itf> _input_vav_file::make_decompressor(
    const iVav::metalayer& metalayer) {
    // The metalayer picks the decoder: ivrx when it says so, svrx for any other file.
    if (metalayer.is_ivrx()) return std::make_unique<iVav::_ivrx_decompressor>();
    return std::make_unique<iVav::_svrx_decompressor>();
}

image::_generic_image* _input_vav_file::create_image(_task_controller& ctl) {
    // The meta is built first, so the picture size is asserted positive before any block is read.
    auto meta = std::make_unique<_input_vav_meta>(m_file);
    // clang-format off: the expression is the assertion's text.
    VOV_ASSERT(( meta->get_width() > 0 ) && ( meta->get_height() > 0 ));
    // clang-format on
    std::unique_ptr<iVav::_decompressor_itf> codec =
        make_decompressor(m_file.get_compressed_data().m_metalayer);
    {
        _task_controller_scaled reading(ctl, 0.0f, 0.5f);
        // The decoder itself receives the blocks as the compressed data; reading takes the first
        // half of the progress.
        m_file.read_blocks(*codec, reading);
    }
    // The sizes are checked against the blocks before the image's planes
    // are allocated, so that a file cannot claim more pixels than it holds.
    if (const auto* svrx = dynamic_cast<const iVav::_svrx_decompressor*>(codec.get()))
        svrx->verify_data();
    // The decoder writes every sample, so the planes may reuse the block
    // pool's memory instead of fresh zeroed pages.
    std::unique_ptr<image::_internal_image> image(
        new image::_internal_image(meta.release(), image::_internal_image::_overwritten{}));
    _task_controller_scaled decoding(ctl, 0.5f, 1.0f);
    // Decoding takes the second half of the progress, and the caller owns the image returned.
    codec->decompress(image.get(), decoding);
    return image.release();
}

}  // namespace vov::io::vav_input
