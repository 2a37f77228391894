/*
 * Writes an image as a JPEG file to a std::ostream through libjpeg. save() wraps the stream in a
 * _jpeg_compressor, whose destination callbacks buffer the library's output and turn any stream
 * failure into a library error. It then picks the colour space and builds an _output_jpeg_meta
 * holding a pointer to that compressor. The coding comes from the source's "JPEG" block in
 * "original" mode, checked by _source_coding, or else from the quality and progressive parameters.
 * Compression then runs in a fixed order: start, the APP1 EXIF marker, the APP2 ICC chunks, the
 * rows in pipelined bands, and finish, because libjpeg takes markers only between
 * jpeg_start_compress and the first scanline.
 */
#include "vivirovar/io/Jpeg_output.h"

#include <algorithm>
#include <memory>
#include <new>
#include <sstream>
#include <vector>

#include "vivirovar/cmss/cms.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/io/Jpeg_input.h"
#include "vivirovar/io/exif_write.h"
#include "vivirovar/io/filed_string.h"
#include "vivirovar/io/tiff_meta.h"
#include "vivirovar/iobase/io_errors.h"
#include "vivirovar/iobase/tiff_tags.h"
#include "vivirovar/iobase/wtifffile.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/utils/band_pipeline.h"
#include "zuzivu/throwif.h"
#include "zuzivu/utils/mformat.h"

namespace vov::io::jpeg_output {

namespace {

// The where-text of every failure.
constexpr const char* kSource = "zuzivu/vivirovar/io/Jpeg_output";

using jpeg_common::kMarkerAPP1;
using jpeg_common::kMarkerAPP2;
// TIFF PhotometricInterpretation values, written into IFD0 of the EXIF marker by _save_exif.
constexpr unsigned kPhotometricWhiteIsZero = 0;
constexpr unsigned kPhotometricBlackIsZero = 1;
constexpr unsigned kPhotometricRGB = 2;
// Each APP2 chunk stores its sequence number and the chunk count in one byte each, so a profile
// can span at most 255 chunks.
constexpr std::size_t kMaxChunks = 255;
// Bytes of rows rendered and compressed at a time: enough rows to keep the
// pool busy, few enough to stay in the caches until the compressor reads them.
constexpr std::size_t kBandBytes = std::size_t(1) << 20;

// ---- the stream destination -------------------------------------------------

_jpeg_destination& destination_of(j_compress_ptr cinfo) {
    // The library's manager is the destination's first member.
    return *reinterpret_cast<_jpeg_destination*>(cinfo->dest);
}

// Writes the bytes; false when the stream refused any of them.
bool write_block(_jpeg_destination& dst, std::size_t n) noexcept {
    // Exceptions from the stream are swallowed here and become false, so a failure reaches libjpeg
    // only through the JERR_FILE_WRITE raised by the callbacks below.
    try {
        if (n) dst.stream->write(reinterpret_cast<const char*>(dst.buffer), std::streamsize(n));
        return bool(*dst.stream);
    } catch (...) {
        return false;  // a stream that throws has failed
    }
}

// libjpeg calls this at the start of compression and after each buffer is written; it hands the
// library the whole empty buffer.
void jpeg_stream_init_destination(j_compress_ptr cinfo) {
    _jpeg_destination& dst = destination_of(cinfo);
    dst.mgr.next_output_byte = dst.buffer;
    dst.mgr.free_in_buffer = _jpeg_destination::kBufferSize;
}

// libjpeg calls this when the buffer is full. Returning TRUE tells the library the space was freed
// at once rather than suspending.
boolean jpeg_stream_empty_output_buffer(j_compress_ptr cinfo) {
    _jpeg_destination& dst = destination_of(cinfo);
    // libjpeg hands over a full buffer whatever free_in_buffer says.
    if (!write_block(dst, _jpeg_destination::kBufferSize))
        jpeg_common::raise(reinterpret_cast<j_common_ptr>(cinfo), JERR_FILE_WRITE);
    jpeg_stream_init_destination(cinfo);
    return TRUE;
}

bool flush(_jpeg_destination& dst) noexcept {
    try {
        dst.stream->flush();
        return bool(*dst.stream);
    } catch (...) {
        return false;
    }
}

// libjpeg calls this from jpeg_finish_compress. Only the used part of the buffer is written:
// kBufferSize minus free_in_buffer. When nothing is used, write_block skips the write and only the
// flush runs.
void jpeg_stream_term_destination(j_compress_ptr cinfo) {
    _jpeg_destination& dst = destination_of(cinfo);
    const std::size_t n = _jpeg_destination::kBufferSize - dst.mgr.free_in_buffer;
    // A full disk shows here at the latest: the file must not pass as saved.
    if (!write_block(dst, n) || !flush(dst))
        jpeg_common::raise(reinterpret_cast<j_common_ptr>(cinfo), JERR_FILE_WRITE);
}

// Every refusal throws, and _set_parameters_from_source catches it, so a bad "JPEG" block falls
// back to the parameter-driven coding.
[[noreturn]] void refuse(const char* text) { VOV_IO_FAIL(tr(text)); }

// Whether the library converts samples of `in` into the file's `out`.
bool converts(J_COLOR_SPACE in, J_COLOR_SPACE out) {
    // Lists the pairs of input and file colour spaces libjpeg's compressor converts between. Grey
    // files take grey, RGB or YCbCr input. CMYK takes only CMYK. Any other file space is false, so
    // such a block is not used.
    switch (out) {
        case JCS_GRAYSCALE:
            return in == JCS_GRAYSCALE || in == JCS_RGB || in == JCS_YCbCr;
        case JCS_RGB:
            return in == JCS_RGB;
        case JCS_YCbCr:
            return in == JCS_RGB || in == JCS_YCbCr;
        case JCS_CMYK:
            return in == JCS_CMYK;
        case JCS_YCCK:
            return in == JCS_CMYK || in == JCS_YCCK;
        default:
            return false;
    }
}

// The components a file of the colour space has.
int components_of(J_COLOR_SPACE space) { return space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK || space == JCS_YCCK ? 4 : 3; }

// The coding recorded in a "JPEG" block, checked against the library's
// limits before anything of it reaches the compressor.
struct _source_coding {
    // The parsed block. ids, h, v and table are parallel vectors with one entry per component.
    // qtables holds the count T, then 64, then T tables of 64 values each.
    J_COLOR_SPACE space = JCS_UNKNOWN;
    bool progressive = false;
    int components = 0;
    std::vector<int> ids, h, v, table;
    int tables = 0;
    std::vector<int> qtables;

    // Every tag is read and checked here. Only the major version must match, and a minor version
    // never leads to refusal.
    explicit _source_coding(const image::_meta_collection& block) {
        using image::_meta_tag_read_int;
        const std::vector<int> version = _meta_tag_read_int::mget(block.get_tag("Info version"));
        if (version.empty() || version[0] != jpeg_input::G_MAJOR) refuse("Unsupported JPEG info version");
        components = _meta_tag_read_int::get(block.get_tag("Components"));
        ids = _meta_tag_read_int::mget(block.get_tag("Component ID"));
        h = _meta_tag_read_int::mget(block.get_tag("H Sampling"));
        v = _meta_tag_read_int::mget(block.get_tag("V Sampling"));
        table = _meta_tag_read_int::mget(block.get_tag("Qtable index"));
        qtables = _meta_tag_read_int::mget(block.get_tag("QTables"));
        // Checked before qtables[0] is used, so the table count is never taken from a vector that
        // is too short.
        if (qtables.size() < 2 || qtables[1] != DCTSIZE2) refuse("Mismatched quantization table size");
        const std::string space_name = image::_meta_tag_read_string::get(block.get_tag("JPEG Colorspace"));
        if (space_name == "grayscale") space = JCS_GRAYSCALE;
        else if (space_name == "RGB") space = JCS_RGB;
        else if (space_name == "YCbCr") space = JCS_YCbCr;
        else if (space_name == "CMYK") space = JCS_CMYK;
        else if (space_name == "YCCK") space = JCS_YCCK;
        else refuse("Unknown JPEG colorspace");
        const std::string mode = image::_meta_tag_read_string::get(block.get_tag("Mode"));
        if (mode != "sequential" && mode != "progressive") refuse("Bad source JPEG mode entry");
        progressive = mode == "progressive";

        // Within what the compressor holds: the component count of the
        // colour space, per-component entries for each, sampling factors
        // and table numbers the library accepts, whole tables.
        tables = qtables[0];
        // The vector must hold exactly the count, the size and T whole tables. For example, T = 2
        // needs 2 + 2 * 64 = 130 entries, and 129 or 131 is refused.
        if (tables < 1 || tables > NUM_QUANT_TBLS || qtables.size() != std::size_t(2 + DCTSIZE2 * tables))
            refuse("Mismatched quantization table size");
        // The component count must match the colour space: 1 for grayscale, 3 for RGB or YCbCr, 4
        // for CMYK or YCCK.
        if (components != components_of(space)) refuse("Bad JPEG component count");
        const auto n = std::size_t(components);
        if (ids.size() != n || h.size() != n || v.size() != n || table.size() != n)
            refuse("Bad JPEG component count");
        // Counts the blocks of one interleaved MCU. For example, 4:2:0 YCbCr with factors 2x2, 1x1
        // and 1x1 gives 4 + 1 + 1 = 6.
        int blocks = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (ids[i] < 0 || ids[i] > 255) refuse("Bad JPEG component ID");
            if (h[i] < 1 || h[i] > MAX_SAMP_FACTOR || v[i] < 1 || v[i] > MAX_SAMP_FACTOR)
                refuse("Bad JPEG sampling factors");
            if (table[i] < 0 || table[i] >= tables) refuse("Bad JPEG quantization table index");
            blocks += h[i] * v[i];
        }
        // A single component is coded non-interleaved, one block per MCU, so the MCU limit applies
        // only to two or more components.
        if (n > 1 && blocks > C_MAX_BLOCKS_IN_MCU) refuse("Bad JPEG sampling factors");
        for (std::size_t k = 2; k < qtables.size(); ++k)
            if (qtables[k] < 1 || qtables[k] > 65535) refuse("Bad JPEG quantization table");
    }
};

// Builds a one-value SHORT PhotometricInterpretation tag and passes ownership to the caller;
// _save_exif hands it to the IFD through _add.
tiff::_tagbase* photometric_tag(unsigned value) {
    auto tag = std::make_unique<tiff::_tag_uint>(tiff::tags::PhotometricInterpretation, tiff::_tagbase::SHORT);
    tag->get_unsigned() = {value};
    return tag.release();
}

}  // namespace

// ---- the compressor ---------------------------------------------------------

_jpeg_compressor::_jpeg_compressor(std::ostream& stream) : destination_(std::make_unique<_jpeg_destination>()) {
    // The error record is installed before jpeg_CreateCompress, so a failure during creation is
    // already reported through it.
    jpeg_common::install(error_, *reinterpret_cast<j_common_ptr>(&record_));
    call([&] { jpeg_CreateCompress(&record_, JPEG_LIB_VERSION, sizeof record_); });
    // The guard is armed only once creation has succeeded, so destruction calls
    // jpeg_destroy_compress only on a created record.
    guard_.arm(&record_);
    _jpeg_destination& dst = *destination_;
    dst.stream = &stream;
    dst.mgr.init_destination = jpeg_stream_init_destination;
    dst.mgr.empty_output_buffer = jpeg_stream_empty_output_buffer;
    dst.mgr.term_destination = jpeg_stream_term_destination;
    record_.dest = &dst.mgr;
    // jpeg_set_defaults needs in_color_space to be set. These 1x1 RGB values are placeholders that
    // save() overwrites before compression starts.
    record_.image_width = 1;
    record_.image_height = 1;
    record_.input_components = 3;
    record_.in_color_space = JCS_RGB;
    call([&] { jpeg_set_defaults(&record_); });
}

_jpeg_compressor::~_jpeg_compressor() = default;

// Formats the message the error record kept from the failed library call into the "JPEG encoding"
// text.
void _jpeg_compressor::fail() const {
    io::fail(kSource, __LINE__, utils::_mformat(tr("JPEG encoding: {0}")) % tr(error_.message));
}

void _jpeg_compressor::start_compress() { call([&] { jpeg_start_compress(&record_, TRUE); }); }

void _jpeg_compressor::write_next_scan(unsigned char* row) {
    call([&] { jpeg_write_scanlines(&record_, &row, 1); });
}

void _jpeg_compressor::finish_compress() { call([&] { jpeg_finish_compress(&record_); }); }

// The library takes the length as unsigned. _save_exif keeps its data within G_MARKER_MAX before
// calling.
void _jpeg_compressor::write_marker(int code, const std::string& data) {
    const auto* bytes = reinterpret_cast<const JOCTET*>(data.data());
    const auto length = unsigned(data.size());
    call([&] { jpeg_write_marker(&record_, code, bytes, length); });
}

// ---- factory and file -------------------------------------------------------

_output_jpeg_factory::~_output_jpeg_factory() = default;

// The source metadata is not used here; only the "original" flag is passed to the file, and save()
// reads it.
_output_file_itf* _output_jpeg_factory::create_file(const image::_generic_image_meta&, bool original) const {
    return new _jpeg_output_file(original);
}

configuration::_config_node _output_jpeg_factory::get_schema() const {
    configuration::_config_node node(JPEG_FORMAT_NAME, tr(JPEG_FORMAT_DESCRIPTION), {JPEG_FORMAT_ALIAS});
    const intl::_dgettext domain(G_IO_DOMAIN);
    node.register_param(m_quality, domain);
    node.register_param(m_progressive, domain);
    node.register_param(m_optimize, domain);
    node.register_param(m_profile, domain);
    return node;
}

_jpeg_output_file::~_jpeg_output_file() = default;

std::string _jpeg_output_file::name() const { return JPEG_FORMAT_NAME; }

// Quality, progressive and optimize change only when their key is present. The profile path is
// read on every call, and an empty path clears any profile loaded before.
void _jpeg_output_file::set_parameters(const configuration::_config_params& params) {
    using factory = _output_jpeg_factory;
    // A key that is missing or unreadable keeps the value set before.
    if (params.has_int(factory::m_quality.name))
        quality_ = factory::m_quality.checked(params, {kSource, G_IO_DOMAIN});
    if (params.has_bool(factory::m_progressive.name)) progressive_ = factory::m_progressive.get(params);
    if (params.has_bool(factory::m_optimize.name)) optimize_ = factory::m_optimize.get(params);
    const std::wstring file = factory::m_profile.get(params);
    if (file.empty()) {
        profile_.clear();
        return;
    }
    // The profile file is read whole. Any failure other than running out of memory becomes a
    // runtime error carrying the library message.
    try {
        profile_ = _filed_string(file);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        brxthrowif_impl<_brxerror_runtime>(kSource, __LINE__, tr(JPEG_PARAM_PROFILE_CANTOPEN), std::string(e.what()));
    }
}

void _jpeg_output_file::save(const image::_generic_image& image, std::ostream& stream, const cmss::_cmss& cmss,
                             _task_controller& ctl) const {
    _jpeg_compressor compressor(stream);
    jpeg_compress_struct& record = compressor.record();
    const image::_generic_image_meta& src = image.get_meta();

    // The space defaults to sRGB. In "original" mode it is rebuilt from the source's external
    // colour space block, and without success it stays sRGB. Otherwise a loaded profile replaces
    // it.
    std::unique_ptr<color::_colorspace> space(color::_colorspace_sRGB::create(true));
    if (original_) {
        try {
            space.reset(color::_colorspace::from_meta(src.get_format(cmss::G_EXTERNAL_COLORSPACE_BLOCK)));
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            // Not from a bitmap, or a space this library cannot rebuild: sRGB.
        }
    } else if (!profile_.empty()) {
        space.reset(color::_colorspace_ICC::create(profile_));
    }
    // Read before release() hands the space over to the meta.
    const int channels = space->datacount();
    // The meta keeps a pointer to the compressor, which lives on this stack frame, so it must not
    // outlive save().
    auto* meta = new _output_jpeg_meta(src.get_width(), src.get_height(), space.release(), &compressor);
    std::unique_ptr<_output_jpeg_meta> meta_owner(meta);
    // The copied metadata is what _save_exif later reads through the bitmap's meta.
    image::_generic_image_meta::copy_meta(src, *meta);

    // The parameter coding is used outside "original" mode, or when the source block is missing,
    // malformed or cannot be converted. jpeg_default_colorspace chooses the file space from the
    // input, and jpeg_set_quality with FALSE allows tables beyond baseline.
    if (!(original_ && meta->_set_parameters_from_source(src))) {
        const J_COLOR_SPACE in = jpeg_common::jpeg_space_of(meta->get_colorspace());
        const int quality = quality_;
        const bool progressive = progressive_;
        compressor.call([&] {
            record.image_width = JDIMENSION(meta->get_width());
            record.image_height = JDIMENSION(meta->get_height());
            record.input_components = channels;
            record.in_color_space = in;
            jpeg_default_colorspace(&record);
            jpeg_set_quality(&record, quality, FALSE);
            if (progressive) jpeg_simple_progression(&record);
        });
    }
    // Applies to both codings, because neither path sets optimize_coding itself.
    record.optimize_coding = optimize_ ? TRUE : FALSE;

    // The bitmap takes ownership of the meta; meta stays a plain pointer only for the converter
    // call below.
    std::unique_ptr<_output_jpeg_bitmap_image> bitmap(new _output_jpeg_bitmap_image(meta_owner.release()));
    const std::unique_ptr<cmss::_converter> converter =
        cmss.converter_from_internal(meta->get_colorspace(), cmss::RI_PERCEPTUAL);
    // The markers must follow start_compress and precede the first row, which is why this order
    // cannot change.
    compressor.start_compress();
    bitmap->_save_exif(compressor);
    bitmap->_save_profile(compressor);
    bitmap->write_rows(image, *converter, compressor, ctl);
    compressor.finish_compress();
}

// ---- coding from the source -----------------------------------------------

bool _output_jpeg_meta::_set_parameters_from_source(const image::_generic_image_meta& src) {
    const J_COLOR_SPACE in = jpeg_common::jpeg_space_of(get_colorspace());
    std::unique_ptr<_source_coding> coding;
    try {
        coding = std::make_unique<_source_coding>(src.get_format(jpeg_input::G_JPEG_BLOCK));
        // A pair the library cannot convert is handled like a missing block: the function returns
        // false.
        if (!converts(in, coding->space)) refuse("Unsupported color conversion request");
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // No usable block: the parameters decide the coding.
        return false;
    }
    const _source_coding& c = *coding;
    jpeg_compress_struct& record = compressor_->record();
    const int channels = get_colorspace().datacount();
    const int width = get_width(), height = get_height();
    compressor_->call([&] {
        record.image_width = JDIMENSION(width);
        record.image_height = JDIMENSION(height);
        record.in_color_space = in;
        jpeg_default_colorspace(&record);
        // jpeg_set_colorspace fills the library's default component layout for the file space, and
        // the loop below overwrites the IDs, sampling factors and table numbers with the source's
        // values.
        jpeg_set_colorspace(&record, c.space);
        record.input_components = channels;
        record.num_components = c.components;
        for (int j = 0; j < c.components; ++j) {
            jpeg_component_info& comp = record.comp_info[j];
            comp.component_id = c.ids[std::size_t(j)];
            comp.h_samp_factor = c.h[std::size_t(j)];
            comp.v_samp_factor = c.v[std::size_t(j)];
            comp.quant_tbl_no = c.table[std::size_t(j)];
        }
        for (int i = 0; i < c.tables; ++i) {
            unsigned int values[DCTSIZE2];
            for (int k = 0; k < DCTSIZE2; ++k) values[k] = unsigned(c.qtables[std::size_t(2 + DCTSIZE2 * i + k)]);
            // A scale of 100 keeps the source's values unchanged, and FALSE lets values above 255
            // through. The tables are given in natural order, as the "JPEG" block stores them.
            jpeg_add_quant_table(&record, i, values, 100, FALSE);
        }
        // The scans follow libjpeg's default progression for the file's colour space, since the
        // block records only the mode and not the source's scan script.
        if (c.progressive) jpeg_simple_progression(&record);
    });
    return true;
}

// ---- the bitmap and its markers -------------------------------------------

_output_jpeg_bitmap_image::_output_jpeg_bitmap_image(_output_jpeg_meta* meta)
    : image::_generic_image(meta, image::IMGTYPE_BITMAP) {
    auto get_width = [&] { return get_meta().get_width(); };
    auto get_height = [&] { return get_meta().get_height(); };
    VOV_ASSERT( ( get_width() > 0 ) && ( get_height() > 0 ) );
    // Bytes per row: for example, a 1000-pixel-wide RGB picture gives 1000 * 3 = 3000.
    row_bytes_ = std::size_t(get_width()) * std::size_t(meta->get_colorspace().datacount());
}

_output_jpeg_bitmap_image::~_output_jpeg_bitmap_image() = default;

void _output_jpeg_bitmap_image::write_rows(const image::_generic_image& src, const cmss::_converter& converter,
                                           _jpeg_compressor& compressor, _task_controller& ctl) {
    const int height = get_meta().get_height();
    // Rows per band come from the byte budget: for example, 1048576 / 3000 gives 349 rows per band
    // for that picture.
    bands_ = utils::_band_buffers(height, int(kBandBytes / row_bytes_), row_bytes_);
    const cmss::_row_renderer renderer = converter.row_renderer(src, *this);
    // The renderer writes each row through write_scan or sample_row.
    const auto render = [&](int first, int rows, unsigned char*) { renderer.render(first, rows, ctl); };
    // Hands each row of a finished band to libjpeg, one jpeg_write_scanlines call per row, in
    // order.
    const auto compress = [&](int, int rows, unsigned char* band) {
        for (int k = 0; k < rows; ++k) compressor.write_next_scan(band + std::size_t(k) * row_bytes_);
    };
    // The pool renders each band while the compressor takes the one before.
    utils::pipeline_bands(bands_, utils::_band_side::SECOND_ON_CALLER, render, compress);
}

// Converts one row of float samples into bytes in its band slot; the sample count must equal
// row_bytes_.
void _output_jpeg_bitmap_image::write_scan(int row, const utils::_autobuf<float>& samples) {
    VOV_ASSERT(std::size_t(samples.size()) == row_bytes_);
    unsigned char* out = bands_.row(row);
    for (std::size_t k = 0; k < row_bytes_; ++k) out[k] = encode_sample(samples.data()[k]);
}

// Lets the renderer write bytes straight into the band row instead of passing floats through
// write_scan.
void* _output_jpeg_bitmap_image::sample_row(int row) { return bands_.row(row); }

// Uses the same float-to-byte conversion as the 8-bit bitmap.
unsigned _output_jpeg_bitmap_image::encode_sample(float v) const {
    return image::_bitmap_image_common<unsigned char>::write_sample(v);
}

// Builds a little-endian TIFF structure whose IFD0 holds the EXIF data, a photometric tag and the
// "TIFF" block's tags. It then prefixes the 6-byte "Exif" header that an APP1 EXIF marker carries.
void _output_jpeg_bitmap_image::_save_exif(_jpeg_compressor& compressor) const {
    std::string data;
    try {
        const image::_generic_image_meta& meta = get_meta();
        tiff::_wtifffile file;
        auto* ifd0 = new tiff::_ifd;
        file.get().push_back(ifd0);
        exif::write(*ifd0, meta, basic_types::ENDIAN_LITTLE);
        // Any recorded text other than WhiteIsZero or BlackIsZero, or no text at all, keeps RGB.
        unsigned photometric = kPhotometricRGB;
        try {
            const std::string text =
                image::_meta_tag_read_string::get(meta.get_format(G_TIFF_BLOCK).get_tag("PhotometricInterpretation"));
            if (text == "WhiteIsZero") photometric = kPhotometricWhiteIsZero;
            else if (text == "BlackIsZero") photometric = kPhotometricBlackIsZero;
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            // No recorded interpretation: RGB.
        }
        ifd0->_add(photometric_tag(photometric));
        _write_tiff_meta(*ifd0, meta);
        std::ostringstream bytes;
        basic_types::_writer writer(bytes, basic_types::ENDIAN_LITTLE);
        file.save(writer);
        data = std::string("Exif\0\0", 6) + bytes.str();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // No usable "EXIF" block: the file goes without one.
        return;
    }
    // A marker cannot carry more; a cut EXIF structure would be broken.
    if (data.size() > G_MARKER_MAX) return;
    compressor.write_marker(kMarkerAPP1, data);
}

// The profile is split into APP2 chunks of up to G_ICC_CHUNK bytes. For example, a profile one and
// a half chunks long gives size / G_ICC_CHUNK + 1 = 2 chunks, and the second holds the remaining
// half.
void _output_jpeg_bitmap_image::_save_profile(_jpeg_compressor& compressor) const {
    const auto* icc = dynamic_cast<const color::_colorspace_ICC*>(&get_meta().get_colorspace());
    if (!icc) return;  // built-in spaces go without a profile
    const std::string& profile = icc->get_profile();
    const std::size_t chunks = profile.size() / G_ICC_CHUNK + 1;
    if (chunks > kMaxChunks) return;  // too big to embed
    for (std::size_t i = 0; i < chunks; ++i) {
        // Each chunk is the 12-byte "ICC_PROFILE" signature with its NUL, the sequence number
        // counted from 1, the chunk count, and then the data. This is the layout the input side
        // reassembles when chunks 1..N all appear in order.
        std::string data("ICC_PROFILE\0", 12);
        data += char(i + 1);
        data += char(chunks);
        // std::min keeps the start offset within the profile, so append never throws; the last
        // chunk takes whatever remains.
        data.append(profile, std::min(profile.size(), i * G_ICC_CHUNK), G_ICC_CHUNK);
        compressor.write_marker(kMarkerAPP2, data);
    }
}

}  // namespace vov::io::jpeg_output
