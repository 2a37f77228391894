#include "vivirovar/io/OpenEXR_input.h"

#include "vivirovar/io/OpenEXR_file.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <stdexcept>

#include <OpenEXR/IexErrnoExc.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfPreviewImage.h>
#include <OpenEXR/ImfTileDescription.h>

#include "vivirovar/colorspace.h"
#include "vivirovar/iobase/zorfstream.h"
#include "vivirovar/utils/charconv.h"
#include "vivirovar/io/OpenEXR_errors.h"
#include "vivirovar/iobase/io_errors.h"
#include "vivirovar/iobase/thumbnail_image.h"
#include "vivirovar/meta/meta_adapter_object.h"
#include "vivirovar/meta_tag.h"
#include "vivirovar/task_controller.h"

namespace vov::io::openexr_input {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/io/OpenEXR_input";

constexpr std::uint32_t kMagic = 20000630;
constexpr std::uint32_t kMultipart = 0x1000;
// Scanlines per block by compression number (NO to DWAB).
constexpr std::uint64_t kBlockLines[] = {1, 1, 1, 16, 32, 16, 32, 32, 32, 256};
// Attribute types that OpenEXR reads with a fixed number of bytes, whatever
// the size the file gives them.
struct _fixed_size {
    const char* type;
    std::uint32_t size;
};
constexpr _fixed_size kFixedSizes[] = {
    {"box2i", 16}, {"box2f", 16}, {"chromaticities", 32}, {"compression", 1}, {"deepImageState", 1},
    {"double", 8}, {"envmap", 1},  {"float", 4},          {"int", 4},         {"keycode", 28},
    {"lineOrder", 1}, {"m33f", 36}, {"m33d", 72},        {"m44f", 64},       {"m44d", 128},
    {"rational", 8}, {"tiledesc", 9}, {"timecode", 8},   {"v2i", 8},         {"v2f", 8},
    {"v2d", 16},     {"v3i", 12},     {"v3f", 12},       {"v3d", 24},
};

// OpenEXR allocates the decoded bytes of a whole block of scanlines (all
// its lines, however few the image has) or a tile when it opens a file,
// before any pixel data is read. Blocks up to
// kBlockBytesAlways are taken from any file; a larger one must come with a
// file of at least 1/kMaxExpansion of its size (four times zlib's best
// ratio; a photograph's blocks compress far less).
constexpr std::uint64_t kBlockBytesAlways = std::uint64_t(64) << 20;
constexpr std::uint64_t kMaxExpansion = 4096;

// Pixels of one band of the decoded image, before rounding up to whole
// blocks or rows of tiles.
constexpr std::uint64_t kBandPixels = std::uint64_t(1) << 20;

// The bytes of the file header, read with checks.
class _header_scan {
public:
    explicit _header_scan(std::istream& s) : s_(s) {
        start_ = s_.tellg();
        s_.seekg(0, std::ios::end);
        const std::streamoff end = s_.tellg();
        s_.seekg(start_);
        if (start_ < 0 || end < start_) throw std::runtime_error("Can't read the stream");
        size_ = std::uint64_t(end - start_);
    }
    ~_header_scan() {
        s_.clear();
        s_.seekg(start_);
    }

    std::uint64_t size() const { return size_; }
    std::uint64_t remaining() { return size_ - std::uint64_t(s_.tellg() - start_); }
    void bytes(char* out, std::size_t n) {
        if (!s_.read(out, std::streamsize(n))) throw std::runtime_error("Unexpected end of file in the header");
    }
    std::uint32_t u32() {
        unsigned char b[4];
        bytes(reinterpret_cast<char*>(b), 4);
        return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    }
    std::string text() {
        std::string t;
        for (char c; bytes(&c, 1), c != 0;)
            if (t.size() < 256) t += c;
            else throw std::runtime_error("Attribute name too long");
        return t;
    }
    void skip(std::uint64_t n) { s_.seekg(std::streamoff(n), std::ios::cur); }

private:
    std::istream& s_;
    std::streampos start_;
    std::uint64_t size_ = 0;
};

// Checks what OpenEXR sizes its allocations by before it sees the header:
// every attribute must lie inside the file, the data window must be of a
// size this library takes (64-bit arithmetic), and the file must be able to
// hold the offset table the window and its blocks or tiles imply.
void check_header(std::istream& stream) {
    _header_scan scan(stream);
    if (scan.u32() != kMagic) throw std::runtime_error("Not an OpenEXR file");
    const bool multipart = (scan.u32() & kMultipart) != 0;
    for (bool first = true;; first = false) {
        std::int64_t width = 0, height = 0;
        std::uint64_t tile_x = 0, tile_y = 0, block_lines = kBlockLines[3];
        std::uint64_t pixel_bytes = 0;  // of all channels, as OpenEXR stores them
        bool any = false;
        for (std::string name = scan.text(); !name.empty(); name = scan.text()) {
            any = true;
            const std::string type = scan.text();
            const std::uint32_t size = scan.u32();
            if (size > scan.remaining()) throw std::runtime_error("Attribute '" + name + "' exceeds the file");
            // A size that differs from what OpenEXR reads would put the two
            // readings of the header out of step.
            for (const _fixed_size& f : kFixedSizes)
                if (type == f.type && size != f.size)
                    throw std::runtime_error("Attribute '" + name + "' has the wrong size");
            // A float vector is read as whole floats.
            if (type == "floatvector" && size % 4 != 0)
                throw std::runtime_error("Attribute '" + name + "' has the wrong size");
            if (name == "dataWindow" && type == "box2i") {
                const auto x0 = std::int32_t(scan.u32()), y0 = std::int32_t(scan.u32());
                const auto x1 = std::int32_t(scan.u32()), y1 = std::int32_t(scan.u32());
                width = std::int64_t(x1) - x0 + 1;
                height = std::int64_t(y1) - y0 + 1;
                if (width <= 0 || height <= 0 ||
                    std::uint64_t(width) * std::uint64_t(height) > openexr::G_EXR_MAX_PIXELS)
                    throw std::runtime_error("Unsupported data window size");
            } else if (name == "tiles" && type == "tiledesc") {
                tile_x = scan.u32();
                tile_y = scan.u32();
                scan.skip(1);
                if (tile_x == 0 || tile_y == 0) throw std::runtime_error("Invalid tile size");
            } else if (name == "compression" && type == "compression") {
                char c;
                scan.bytes(&c, 1);
                const auto n = static_cast<unsigned char>(c);
                if (n < std::size(kBlockLines)) block_lines = kBlockLines[n];
            } else if (type == "chlist") {
                // OpenEXR reads a channel list up to its empty name, whatever
                // the size says, and goes on from there. A channel is a half
                // (type 1) or four bytes.
                while (!scan.text().empty()) {
                    const std::uint32_t pixel_type = scan.u32();
                    scan.skip(12);
                    if (name == "channels") pixel_bytes += pixel_type == 1 ? 2 : 4;
                }
            } else if (type == "stringvector") {
                // OpenEXR reads its strings by their own lengths until the
                // size is used up.
                for (std::uint64_t used = 0; used < size;) {
                    if (size - used < 4) throw std::runtime_error("Attribute '" + name + "' is malformed");
                    const std::uint32_t length = scan.u32();
                    used += 4;
                    if (length > size - used) throw std::runtime_error("Attribute '" + name + "' is malformed");
                    scan.skip(length);
                    used += length;
                }
            } else if (type == "idmanifest") {
                // OpenEXR reads an 8-byte length and then the size less 4
                // bytes: 4 bytes past the size.
                if (size < 4) throw std::runtime_error("Attribute '" + name + "' is malformed");
                if (scan.remaining() - size < 4) throw std::runtime_error("Attribute '" + name + "' exceeds the file");
                scan.skip(std::uint64_t(size) + 4);
            } else if (type == "preview") {
                // So is a preview read by its own sizes.
                const std::uint64_t pixels = std::uint64_t(scan.u32()) * scan.u32();
                if (pixels > scan.remaining() / 4) throw std::runtime_error("Preview image exceeds the file");
                scan.skip(4 * pixels);
            } else {
                scan.skip(size);
            }
        }
        if (!any && !first) break;  // the empty header that ends a multi-part list
        // Each block or tile of level 0 has an 8-byte offset in the file.
        const std::uint64_t blocks = tile_x != 0 ? ((std::uint64_t(width) + tile_x - 1) / tile_x) *
                                                       ((std::uint64_t(height) + tile_y - 1) / tile_y)
                                                 : (std::uint64_t(height) + block_lines - 1) / block_lines;
        if (blocks > scan.size() / 8) throw std::runtime_error("The file is too short for its data window");
        const unsigned __int128 block_bytes =
            (tile_x != 0 ? static_cast<unsigned __int128>(tile_x) * tile_y
                         : static_cast<unsigned __int128>(width) * block_lines) *
            pixel_bytes;
        if (block_bytes > kBlockBytesAlways && block_bytes / kMaxExpansion > scan.size())
            throw std::runtime_error("The file is too short for the size of its blocks");
        if (!multipart) break;
    }
}

// Rows per band of the decoded image: about kBandPixels, in whole blocks of
// scanlines or rows of tiles, so that no block is decoded twice.
int band_rows(const Imf::RgbaInputFile& file, int width, int height) {
    const Imf::Header& header = file.header();
    const std::uint64_t lines = header.hasTileDescription() ? header.tileDescription().ySize
                                : std::size_t(header.compression()) < std::size(kBlockLines)
                                    ? kBlockLines[header.compression()]
                                    : 1;
    const std::uint64_t rows = std::max<std::uint64_t>(1, kBandPixels / std::uint64_t(width));
    return int(std::min<std::uint64_t>((rows + lines - 1) / lines * lines, std::uint64_t(height)));
}

}  // namespace

// ---- stream ---------------------------------------------------------------

bool _stdistream::read(char c[], int n) {
    if (n < 0 || !stream_.read(c, n)) throw Iex::EioExc("Unexpected end of file");
    return true;
}

std::uint64_t _stdistream::tellg() {
    const std::streamoff p = stream_.tellg();
    if (p < 0) throw Iex::EioExc("Can't get stream position");
    return std::uint64_t(p);
}

void _stdistream::seekg(std::uint64_t position) {
    if (position > std::uint64_t(std::numeric_limits<std::streamoff>::max()) ||
        !stream_.seekg(std::streamoff(position), std::ios::beg))
        throw Iex::EioExc("Can't seek stream");
}

void _stdistream::clear() { stream_.clear(); }

// ---- file -----------------------------------------------------------------

_exr_file::_exr_file(std::istream& stream) : adaptor(stream), file(adaptor, Imf::globalThreadCount()) {
    const Imath::Box2i& w = file.dataWindow();
    const std::int64_t wide = std::int64_t(w.max.x) - w.min.x + 1;
    const std::int64_t high = std::int64_t(w.max.y) - w.min.y + 1;
    if (wide <= 0 || high <= 0 || std::uint64_t(wide) * std::uint64_t(high) > openexr::G_EXR_MAX_PIXELS)
        throw std::runtime_error("Unsupported data window size");
    width = int(wide);
    height = int(high);
    min_x = w.min.x;
    min_y = w.min.y;
    max_x = w.max.x;
    max_y = w.max.y;
}

image::_bitmap_image_uint8* _exr_file::get_preview() const {
    if (!file.header().hasPreviewImage()) throw std::runtime_error("No preview");
    const Imf::PreviewImage& preview = file.header().previewImage();
    const int w = int(preview.width()), h = int(preview.height());
    if (w <= 0 || h <= 0) throw std::runtime_error("No preview");
    std::unique_ptr<image::_bitmap_image_uint8> image(new image::_bitmap_image_uint8(
        new image::_bitmap_image_meta(w, h, color::_colorspace_sRGB::create(true))));
    unsigned char* out = image->get_raster().data();
    const Imf::PreviewRgba* in = preview.pixels();
    for (std::size_t k = 0; k < std::size_t(w) * std::size_t(h); ++k) {
        out[3 * k] = in[k].r;
        out[3 * k + 1] = in[k].g;
        out[3 * k + 2] = in[k].b;
    }
    return image.release();
}

// ---- factory and file -----------------------------------------------------

_input_openexr_factory::~_input_openexr_factory() = default;

_input_file_itf* _input_openexr_factory::create_file(std::istream& stream) const {
    return new _input_openexr_file(stream);
}

configuration::_config_node _input_openexr_factory::get_schema() const {
    return configuration::_config_node(OPENEXR_FORMAT_NAME, tr(OPENEXR_FORMAT_DESCRIPTION), {});
}

_input_openexr_file::_input_openexr_file(std::istream& stream) : stream_(stream) {
    openexr::limit_sizes();
    exr_ = openexr::translated(kSource, __LINE__, [&] {
        check_header(stream_);
        return std::make_unique<_exr_file>(stream_);
    });
}

_input_openexr_file::~_input_openexr_file() = default;

std::string _input_openexr_file::name() const { return OPENEXR_FORMAT_NAME; }

void _input_openexr_file::set_parameters(const configuration::_config_params&) {
    // No parameters.
}

image::_generic_image_meta* _input_openexr_file::create_meta() { return new _openexr_meta(*exr_); }

_image_size _input_openexr_file::image_size() { return {exr_->width, exr_->height}; }

image::_generic_image* _input_openexr_file::create_image(_task_controller& ctl) {
    const _exr_file& f = *exr_;
    std::unique_ptr<_input_openexr_image> image(
        new _input_openexr_image(new _openexr_meta(f), band_rows(f.file, f.width, f.height)));
    const std::size_t width = std::size_t(f.width);
    openexr::translated(kSource, __LINE__, [&] {
        _task_controller_tickable ticks(ctl, f.height);
        for (int i = 0; i < f.height; ++i) {
            if (i % image->band_rows() == 0) {
                // The pixel (min x, min y + i) of the data window at the
                // start of the new band.
                const std::ptrdiff_t origin =
                    std::ptrdiff_t(f.min_x) + std::ptrdiff_t(f.min_y + std::ptrdiff_t(i)) * std::ptrdiff_t(width);
                exr_->file.setFrameBuffer(image->add_band() - origin, 1, width);
            }
            ticks.tick();
            exr_->file.readPixels(f.min_y + i, f.min_y + i);
        }
    });
    return image.release();
}

// ---- metadata and image ---------------------------------------------------

_openexr_meta::_openexr_meta(const _exr_file& file)
    : image::_bitmap_image_meta(file.width, file.height, color::_colorspace_sRGB::create(false)) {
    std::unique_ptr<image::_bitmap_image_uint8> preview;
    try {
        preview.reset(file.get_preview());
    } catch (const std::runtime_error&) {
        return;  // no preview: no thumbnail
    }
    const std::unique_ptr<image::_bitmap_image_uint8> thumbnail(create_thumbnail(*preview));
    put_tag(image::VOV_META_THUMBNAIL, image::_meta_tag_write_object::create_tag(*thumbnail));
}

_input_openexr_image::_input_openexr_image(_openexr_meta* meta, int band_rows)
    : image::_generic_image(meta, image::IMGTYPE_BITMAP),
      width_(meta->get_width()),
      height_(meta->get_height()),
      band_rows_(std::max(1, band_rows)) {}

_input_openexr_image::~_input_openexr_image() = default;

Imf::Rgba* _input_openexr_image::add_band() {
    const int first = int(bands_.size()) * band_rows_;
    VOV_ASSERT(first < height_);
    const int rows = std::min(band_rows_, height_ - first);
    bands_.push_back(std::make_unique<utils::_autobuf<Imf::Rgba>>(std::int64_t(width_) * rows));
    return bands_.back()->data();
}

void _input_openexr_image::read_scan(int row, utils::_autobuf<float>& buf) const {
    VOV_ASSERT(row >= 0 && row < get_meta().get_height() && buf.size() >= 3 * width_);
    VOV_ASSERT(std::size_t(row / band_rows_) < bands_.size());
    const Imf::Rgba* in =
        bands_[std::size_t(row / band_rows_)]->data() + std::size_t(row % band_rows_) * std::size_t(width_);
    float* out = buf.data();
    for (int x = 0; x < width_; ++x) {
        out[3 * x] = float(in[x].r);
        out[3 * x + 1] = float(in[x].g);
        out[3 * x + 2] = float(in[x].b);
    }
}

bool _input_openexr_image::is_hdr() const { return true; }

}  // namespace vov::io::openexr_input
