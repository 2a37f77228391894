#include "vivirovar/io/Jpeg_input.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <new>
#include <sstream>
#include <vector>

#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/exif_read.h"
#include "vivirovar/io/exif_tables.h"
#include "vivirovar/io/tiff_meta.h"
#include "vivirovar/iobase/image_limits.h"
#include "vivirovar/iobase/io_errors.h"
#include "vivirovar/iobase/tiff_tags.h"
#include "vivirovar/iobase/thumbnail_image.h"
#include "vivirovar/iobase/tifffile.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta/meta_adapter_object.h"
#include "vivirovar/meta/meta_adapter_rational.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/meta_tag.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/throwif.h"
#include "zuzivu/utils/mformat.h"

namespace vov::io::jpeg_input {

namespace {

// The where-text of every failure.
constexpr const char* kSource = "zuzivu/vivirovar/io/Jpeg_input";

constexpr int kMarkerCOM = JPEG_COM;
constexpr int kMarkerAPP0 = JPEG_APP0;
using jpeg_common::kMarkerAPP1;
using jpeg_common::kMarkerAPP2;
constexpr unsigned kMarkerMaxLength = 0xFFFF;
constexpr const char kIccSignature[] = "ICC_PROFILE";  // and its NUL: 12 bytes
constexpr std::size_t kIccHeader = 14;                 // signature, sequence number, count

// The bytes of the JPEG thumbnail that IFD1 of EXIF data points at; empty
// when it points at none or past the data.
std::string exif_thumbnail_bytes(const tiff::_ifd& ifd1, const std::string& data) {
    try {
        const std::uint64_t offset = ifd1.find_uint(tiff::tags::JPEGInterchangeFormat);
        const std::uint64_t length = ifd1.find_uint(tiff::tags::JPEGInterchangeFormatLength);
        if (length == 0 || offset > data.size() || length > data.size() - offset) return {};
        return data.substr(std::size_t(offset), std::size_t(length));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // No thumbnail tags: the EXIF data carries no thumbnail.
        return {};
    }
}

constexpr const char kExifSignature[] = "Exif";        // and its NUL: 5 bytes
constexpr std::size_t kExifHeader = 6;
constexpr const char* kUnitInch = "Inch";
constexpr const char* kUnitCentimeter = "Centimeter";
// Rows of a picture that is not upright decoded before they are placed.
constexpr int kBandRows = 32;

// ---- the stream source ----------------------------------------------------

_jpeg_source& source_of(j_decompress_ptr cinfo) {
    // The library's manager is the source's first member.
    return *reinterpret_cast<_jpeg_source*>(cinfo->src);
}

// Up to a buffer of bytes from the stream; 0 at its end or when it fails.
std::size_t read_block(_jpeg_source& src) noexcept {
    try {
        src.stream->read(reinterpret_cast<char*>(src.buffer), std::streamsize(_jpeg_source::kBufferSize));
        return std::size_t(src.stream->gcount());
    } catch (...) {
        return 0;  // a stream that throws has nothing more to give
    }
}

void jpeg_stream_init_source(j_decompress_ptr) {}

boolean jpeg_stream_fill_input_buffer(j_decompress_ptr cinfo) {
    _jpeg_source& src = source_of(cinfo);
    const std::size_t n = read_block(src);
    // A file that ends early is an error: no end-of-image is made up.
    if (n == 0) jpeg_common::raise(reinterpret_cast<j_common_ptr>(cinfo), JERR_INPUT_EMPTY);
    src.mgr.next_input_byte = src.buffer;
    src.mgr.bytes_in_buffer = n;
    return TRUE;
}

void jpeg_stream_skip_input_data(j_decompress_ptr cinfo, long n) {
    if (n <= 0) return;
    _jpeg_source& src = source_of(cinfo);
    auto left = static_cast<unsigned long>(n);
    while (left > src.mgr.bytes_in_buffer) {
        left -= static_cast<unsigned long>(src.mgr.bytes_in_buffer);
        jpeg_stream_fill_input_buffer(cinfo);
    }
    src.mgr.next_input_byte += left;
    src.mgr.bytes_in_buffer -= left;
}

void jpeg_stream_term_source(j_decompress_ptr) {}

// ---- the scan limit ---------------------------------------------------------

// Called before each piece of input the library absorbs: a scan past the
// limit abandons the call, which the decoder reports as too many scans.
void jpeg_count_scans(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= G_MAX_SCANS) return;
    // The monitor is the library's manager, the first member.
    reinterpret_cast<_scan_monitor*>(cinfo->progress)->too_many = true;
    jpeg_common::abandon(cinfo);
}

// ---- the "JPEG" block -------------------------------------------------------

const char* colorspace_name(J_COLOR_SPACE space) {
    switch (space) {
        case JCS_GRAYSCALE:
            return "grayscale";
        case JCS_RGB:
            return "RGB";
        case JCS_YCbCr:
            return "YCbCr";
        case JCS_CMYK:
            return "CMYK";
        case JCS_YCCK:
            return "YCCK";
        default:
            return "unknown";
    }
}

image::_meta_tag text_tag(const char* text) {
    return image::_meta_tag_write_string::create_tag(std::wstring(text, text + std::strlen(text)));
}

bool starts_with(const jpeg_saved_marker_ptr m, const char* signature, std::size_t length) {
    return m->data_length >= length && std::memcmp(m->data, signature, length) == 0;
}

// Dots per inch from the "TIFF" block; 0 when it does not say.
float dpi_of(const image::_meta_collection& group) {
    try {
        const std::string unit = image::_meta_tag_read_string::get(group.get_tag("ResolutionUnit"));
        const image::_rational x = image::_meta_tag_read_rational::get(group.get_tag("XResolution"));
        const float r = float(x.numerator) / float(x.denominator);
        if (unit == kUnitInch) return r;
        if (unit == kUnitCentimeter) return r * 25.4f / 10.f;
    } catch (const _brxerror&) {
        // A missing or unreadable resolution: no DPI.
    }
    return 0.f;
}

// The EXIF thumbnail as a picture (defined below with the metadata).
image::_bitmap_image_uint8* decode_exif_thumbnail(const std::string& bytes, unsigned o);

}  // namespace

_jpegmeta::_jpegmeta(const jpeg_decompress_struct& record) {
    const int n = record.num_components;
    put_tag("Width", image::_meta_tag_write_int::create_tag(int(record.image_width)));
    put_tag("Height", image::_meta_tag_write_int::create_tag(int(record.image_height)));
    put_tag("Components", image::_meta_tag_write_int::create_tag(n));
    put_tag("JPEG Colorspace", text_tag(colorspace_name(record.jpeg_color_space)));
    put_tag("Mode", text_tag(record.progressive_mode ? "progressive" : "sequential"));
    put_tag("Coding", text_tag(record.arith_code ? "arithmetic" : "Huffman"));

    const auto count = static_cast<std::size_t>(n);
    std::vector<int> ids(count), hs(count), vs(count), tables(count);
    int largest = -1;
    for (int i = 0; i < n; ++i) {
        const jpeg_component_info& c = record.comp_info[i];
        const auto k = std::size_t(c.component_index >= 0 && c.component_index < n ? c.component_index : i);
        ids[k] = c.component_id;
        hs[k] = c.h_samp_factor;
        vs[k] = c.v_samp_factor;
        tables[k] = c.quant_tbl_no;
        largest = std::max(largest, c.quant_tbl_no);
    }
    if (largest < 0) VOV_IO_FAIL(tr("Illegal JPEG: not using quantization tables"));
    // The header's table numbers are bytes of the file; only NUM_QUANT_TBLS exist.
    std::vector<int> qtables{largest + 1, DCTSIZE2};
    for (int t = 0; t <= largest; ++t) {
        const JQUANT_TBL* table = t < NUM_QUANT_TBLS ? record.quant_tbl_ptrs[t] : nullptr;
        if (!table) VOV_IO_FAIL(utils::_mformat(tr("Bad JPEG: missing quantization table N{0}")) % t);
        qtables.insert(qtables.end(), table->quantval, table->quantval + DCTSIZE2);
    }
    put_tag("Component ID", image::_meta_tag_write_int::create_tag(ids));
    put_tag("H Sampling", image::_meta_tag_write_int::create_tag(hs));
    put_tag("V Sampling", image::_meta_tag_write_int::create_tag(vs));
    put_tag("Qtable index", image::_meta_tag_write_int::create_tag(tables));
    put_tag("QTables", image::_meta_tag_write_int::create_tag(qtables));
    put_tag("Info version", image::_meta_tag_write_int::create_tag(std::vector<int>{G_MAJOR, G_MINOR}));
}

// ---- the decompressor -------------------------------------------------------

_jpeg_decompressor::_jpeg_decompressor(std::istream& stream) : source_(std::make_unique<_jpeg_source>()) {
    jpeg_common::install(error_, *reinterpret_cast<j_common_ptr>(&record_));
    if (!jpeg_common::guarded(error_, [&] { jpeg_CreateDecompress(&record_, JPEG_LIB_VERSION, sizeof record_); }))
        fail(__LINE__);
    guard_.arm(&record_);

    _jpeg_source& src = *source_;
    src.stream = &stream;
    src.mgr.init_source = jpeg_stream_init_source;
    src.mgr.fill_input_buffer = jpeg_stream_fill_input_buffer;
    src.mgr.skip_input_data = jpeg_stream_skip_input_data;
    src.mgr.resync_to_restart = jpeg_resync_to_restart;
    src.mgr.term_source = jpeg_stream_term_source;
    src.mgr.next_input_byte = nullptr;
    src.mgr.bytes_in_buffer = 0;
    record_.src = &src.mgr;
    scans_.mgr.progress_monitor = jpeg_count_scans;
    record_.progress = &scans_.mgr;

    if (!jpeg_common::guarded(error_, [&] {
            jpeg_save_markers(&record_, kMarkerCOM, kMarkerMaxLength);
            for (int m = 0; m < 16; ++m) jpeg_save_markers(&record_, kMarkerAPP0 + m, kMarkerMaxLength);
        }))
        fail(__LINE__);
    _read_header();
    _read_profile();
    _read_exif_meta();
}

_jpeg_decompressor::~_jpeg_decompressor() = default;

orientation::_size _jpeg_decompressor::upright() const {
    return orientation::upright_size(int(record_.image_width), int(record_.image_height), orientation_);
}

std::uint64_t _jpeg_decompressor::declared_pixels() const {
    return std::uint64_t(record_.image_width) * record_.image_height;
}

void _jpeg_decompressor::fail(int line) const {
    if (scans_.too_many) io::fail(kSource, line, utils::_mformat(tr("JPEG input: more than {0} scans")) % G_MAX_SCANS);
    io::fail(kSource, line, std::string(error_.message));
}

void _jpeg_decompressor::_read_header() {
    if (!jpeg_common::guarded(error_, [&] { jpeg_read_header(&record_, TRUE); })) fail(__LINE__);
    header_ = std::make_unique<_jpegmeta>(record_);
}

void _jpeg_decompressor::_read_profile() {
    // Chunks are taken only in ascending order as they stand in the file.
    unsigned total = 0, expected = 1;
    std::string profile;
    for (jpeg_saved_marker_ptr m = record_.marker_list; m; m = m->next) {
        if (m->marker != kMarkerAPP2 || m->data_length < kIccHeader) continue;
        if (!starts_with(m, kIccSignature, sizeof kIccSignature)) continue;
        const unsigned sequence = m->data[12], count = m->data[13];
        if (count == 0) continue;
        if (total == 0) total = count;
        if (count != total || sequence > total || sequence != expected) continue;
        profile.append(reinterpret_cast<const char*>(m->data) + kIccHeader, m->data_length - kIccHeader);
        expected = sequence + 1;
    }
    if (total != 0 && expected > total) profile_ = std::move(profile);
}

void _jpeg_decompressor::_read_exif_meta() {
    jpeg_saved_marker_ptr m = record_.marker_list;
    while (m && !(m->marker == kMarkerAPP1 && starts_with(m, kExifSignature, sizeof kExifSignature) &&
                  m->data_length >= kExifHeader))
        m = m->next;
    if (!m) return;
    try {
        const std::string bytes(reinterpret_cast<const char*>(m->data) + kExifHeader, m->data_length - kExifHeader);
        std::istringstream data(bytes);
        tiff::_tifffile file(data);
        if (file.get().empty()) return;
        const tiff::_ifd& ifd0 = *file.get().front();
        try {
            orientation_ = orientation::from_tag(ifd0.find_uint(tiff::tags::Orientation, orientation::UPRIGHT));
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            // An unreadable Orientation: the pixels are taken as they stand.
        }
        try {
            exif_ = std::make_unique<image::_meta_collection>(exif::_reader::get_meta(ifd0, file.get_reader(), true));
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            // Unreadable EXIF data: the picture loads without the block.
        }
        tiff_ = std::make_unique<image::_meta_collection>(_tiff_meta(ifd0));
        if (file.get().size() > 1) thumbnail_ = exif_thumbnail_bytes(*file.get()[1], bytes);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // A broken TIFF structure: what was read so far stays.
    }
}

void _jpeg_decompressor::start_decompress(J_COLOR_SPACE space, int components) {
    record_.out_color_space = space;
    record_.output_components = components;
    if (!jpeg_common::guarded(error_, [&] { jpeg_start_decompress(&record_); })) fail(__LINE__);
}

unsigned long _jpeg_decompressor::read_scanlines(unsigned char** rows, unsigned long n) {
    JDIMENSION read = 0;
    if (!jpeg_common::guarded(error_, [&] { read = jpeg_read_scanlines(&record_, rows, JDIMENSION(n)); }))
        fail(__LINE__);
    return read;
}

void _jpeg_decompressor::finish_decompress() {
    if (!jpeg_common::guarded(error_, [&] { jpeg_finish_decompress(&record_); })) fail(__LINE__);
}

// ---- factory and file -------------------------------------------------------

_input_jpeg_factory::~_input_jpeg_factory() = default;

_input_file_itf* _input_jpeg_factory::create_file(std::istream& stream) const { return new _input_jpeg_file(stream); }

configuration::_config_node _input_jpeg_factory::get_schema() const {
    configuration::_config_node node(JPEG_FORMAT_NAME, tr(JPEG_FORMAT_DESCRIPTION), {JPEG_FORMAT_ALIAS});
    node.register_param(JPEG_NOPROFILE, intl::_dgettext(G_IO_DOMAIN));
    return node;
}

_input_jpeg_file::_input_jpeg_file(std::istream& stream) : stream_(stream), decoder_(stream) {}

_input_jpeg_file::~_input_jpeg_file() {
    // Finishing reads the file to its end; with rows left unread it could
    // only fail, and the record is destroyed either way.
    const jpeg_decompress_struct& record = decoder_.record();
    if (!reader_ || record.output_scanline < record.output_height) return;
    try {
        decoder_.finish_decompress();
    } catch (const std::exception&) {
        // A damaged tail after the last row: the image is already out.
    }
}

std::string _input_jpeg_file::name() const { return JPEG_FORMAT_NAME; }

void _input_jpeg_file::set_parameters(const configuration::_config_params& params) {
    noprofile_ = JPEG_NOPROFILE.get(params);
}

image::_generic_image_meta* _input_jpeg_file::create_meta() {
    if (!reader_) {
        const jpeg_decompress_struct& record = decoder_.record();
        if (image_too_large(record.image_width, record.image_height)) VOV_IO_FAIL(tr("JPEG input: image too large"));
        auto reader = std::make_unique<_jpeg_datareader>(_jpeg_datareader{&decoder_, noprofile_, nullptr});
        if (decoder_.profile().empty()) reader->noprofile = true;
        J_COLOR_SPACE space = JCS_RGB;
        int components = 3;
        if (!reader->noprofile) {
            const std::unique_ptr<color::_colorspace> cs(color::_colorspace_ICC::create(decoder_.profile()));
            space = jpeg_common::jpeg_space_of(*cs);
            components = cs->datacount();
        }
        decoder_.start_decompress(space, components);
        if (!decoder_.exif_thumbnail().empty())
            reader->thumbnail.reset(decode_exif_thumbnail(decoder_.exif_thumbnail(), decoder_.orientation()));
        reader_ = std::move(reader);
    }
    return new _input_jpeg_meta(reader_.get());
}

_image_size _input_jpeg_file::image_size() {
    const orientation::_size upright = decoder_.upright();
    return {upright.width, upright.height};
}

image::_generic_image* _input_jpeg_file::create_image(_task_controller& ctl) {
    std::unique_ptr<_input_jpeg_meta> owned(static_cast<_input_jpeg_meta*>(create_meta()));
    _input_jpeg_meta* const meta = owned.get();
    std::unique_ptr<_input_jpeg_image> img(new _input_jpeg_image(owned.release()));
    auto get_width = [&] { return meta->get_width(); };
    auto get_height = [&] { return meta->get_height(); };
    VOV_ASSERT( ( get_width() > 0 ) && ( get_height() > 0 ) );
    const jpeg_decompress_struct& record = decoder_.record();
    const unsigned o = decoder_.orientation();
    const int width = int(record.output_width), height = int(record.output_height);
    const std::size_t pixel_bytes = std::size_t(meta->get_colorspace().datacount());
    const std::size_t row_bytes = std::size_t(width) * pixel_bytes;
    // The library must deliver rows of the size the raster expects.
    VOV_ASSERT(std::size_t(record.out_color_components) == pixel_bytes &&
               (orientation::upright_size(width, height, o) == orientation::_size{get_width(), get_height()}));
    // Upright rows go straight into the raster; others are read a band at a
    // time and placed where they stand upright.
    const bool upright = o == orientation::UPRIGHT;
    std::vector<unsigned char> band(upright ? 0 : row_bytes * std::size_t(kBandRows));
    unsigned char* raster = img->get_raster().data();
    _task_controller_tickable ticks(ctl, height);
    for (int y = 0; y < height; y += kBandRows) {
        const int rows = std::min(kBandRows, height - y);
        unsigned char* at = upright ? raster + std::size_t(y) * row_bytes : band.data();
        for (int k = 0; k < rows; ++k) {
            ticks.tick();
            unsigned char* row = at + std::size_t(k) * row_bytes;
            const unsigned long scans_read = decoder_.read_scanlines(&row, 1);
            VOV_ASSERT(scans_read == 1);
        }
        if (!upright) orientation::place_rows(band.data(), y, rows, width, height, pixel_bytes, raster, o);
    }
    return img.release();
}

// ---- metadata -----------------------------------------------------------

namespace {

color::_colorspace* colorspace_of(const _jpeg_datareader& reader) {
    if (reader.noprofile) return color::_colorspace_sRGB::create(true);
    return color::_colorspace_ICC::create(reader.decoder->profile());
}

// The EXIF thumbnail decoded and reduced as every thumbnail is, turned as
// the picture is turned; null when it is no small RGB picture. A thumbnail's
// own EXIF data is not searched for a thumbnail.
image::_bitmap_image_uint8* decode_exif_thumbnail(const std::string& bytes, unsigned o) {
    thread_local bool inside = false;
    if (inside) return nullptr;
    inside = true;
    struct _leave {
        ~_leave() { inside = false; }
    } leave;
    try {
        std::istringstream in(bytes);
        _input_jpeg_file file(in);
        // Decoding starts by taking the memory of the whole declared picture.
        if (file.declared_pixels() > G_MAX_THUMBNAIL_PIXELS) return nullptr;
        const std::unique_ptr<image::_generic_image> img(file.create_image(g_task_controller_dummy));
        const auto* bitmap = dynamic_cast<const image::_bitmap_image_uint8*>(img.get());
        if (!bitmap || bitmap->get_meta().get_colorspace().datacount() != 3) return nullptr;
        std::unique_ptr<image::_bitmap_image_uint8> small(create_thumbnail(*bitmap));
        if (o == orientation::UPRIGHT) return small.release();
        return orientation::turned_upright(*small, o);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // A thumbnail that does not decode: the picture goes without one.
        return nullptr;
    }
}

}  // namespace

_input_jpeg_meta::_input_jpeg_meta(_jpeg_datareader* reader)
    : _input_jpeg_meta(reader, reader->decoder->upright()) {}

_input_jpeg_meta::_input_jpeg_meta(_jpeg_datareader* reader, orientation::_size size)
    : image::_bitmap_image_meta(size.width, size.height, colorspace_of(*reader)), reader_(reader) {
    const _jpeg_decompressor& d = *reader_->decoder;
    if (d.exif()) {
        image::_meta_collection& exif = get_format_blocks()[exif::G_EXIF_BLOCK] = *d.exif();
        // The dimensions of the compressed picture, as it now stands.
        const auto x = exif.find("PixelXDimension"), y = exif.find("PixelYDimension");
        if (orientation::swaps_sides(d.orientation()) && x != exif.end() && y != exif.end())
            std::swap(x->second, y->second);
    }
    get_format_blocks()[G_JPEG_BLOCK] = d.header();
    if (d.tiff()) {
        get_format_blocks()[G_TIFF_BLOCK] = *d.tiff();
        const float dpi = dpi_of(*d.tiff());
        if (dpi > 0) put_tag(image::VOV_META_DPI, image::_meta_tag_write_float::create_tag(dpi));
    }
    put_tag(image::get_meta_B0(), image::_meta_tag_write_float::create_tag(G_JPEG_B0));
    if (reader_->thumbnail)
        put_tag(image::VOV_META_THUMBNAIL, image::_meta_tag_write_object::create_tag(*reader_->thumbnail));
}

}  // namespace vov::io::jpeg_input
