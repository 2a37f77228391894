/*
 * Reads uncompressed 24-bit and 32-bit BMPs into an 8-bit RGB bitmap. create_file runs
 * _read_file_header and then _read_info_header on a single _bmp_fileinfo, whose little-endian
 * reader carries the stream position from one to the next. It then checks that the pixel rows fit
 * between data_offset and file_size. create_image later seeks back to data_offset and converts the
 * rows. _bmp_meta builds its tags from the same parsed fields.
 */
#include "vivirovar/io/Bmp_input.h"

#include <memory>
#include <vector>

#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/iobase/io_errors.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta_tag.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/utils/mformat.h"

namespace vov::io::bmp_input {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/io/Bmp_input";
constexpr unsigned kInfoHeaderSize = 40;
// The raster must fit the bitmap's int sample count.
constexpr std::uint64_t kMaxSamples = 0x7FFFFFFF;

// Row length rounded up to a multiple of 4 by adding 3 and clearing the two low bits; for example
// width 5 at 3 bytes is 15 + 3 = 18, masked to 16. The 64-bit product keeps a large width from
// wrapping.
std::uint64_t row_size(int width, unsigned bytes_per_pixel) {
    return (std::uint64_t(width) * bytes_per_pixel + 3) & ~std::uint64_t(3);
}

}  // namespace

// Passes this file's name and line to fail, with the translated reason placed in the translated
// prefix; callers rely on it not returning.
void throw_exception(const std::string& message) {
    fail(kSource, __LINE__, utils::_mformat(tr("Windows BMP input: {0}")) % tr(message.c_str()));
}

// ---- headers --------------------------------------------------------------

void _bmp_fileinfo::_read_file_header() {
    std::istream& s = reader.get();
    unsigned char sig[2] = {0, 0};
    s.read(reinterpret_cast<char*>(sig), 2);
    // A stream too short for two bytes is refused the same way as wrong signature bytes.
    if (!s || sig[0] != 'B' || sig[1] != 'M') throw_exception("Signature mismatch");
    file_size = reader.get_dword();
    if (file_size == 0) throw_exception("Illegal filesize (<1)");
    const std::streampos here = s.tellg();
    // Reading the declared last byte proves the stream is at least file_size long, and a second
    // successful read proves it is longer, so the declared size must equal the stream length
    // exactly.
    s.seekg(std::streamoff(file_size - 1), std::ios::beg);
    char c;
    if (!s.get(c)) throw_exception("Illegal filesize (less than file length)");
    if (s.get(c)) throw_exception("Trailing data");
    // The read past the end set eofbit and failbit, which would make the seek back to the saved
    // position fail.
    s.clear();
    s.seekg(here);
    // The two reserved words are read and ignored, leaving the reader at the pixel offset field.
    reader.get_word();
    reader.get_word();
    data_offset = reader.get_dword();
}

void _bmp_fileinfo::_read_info_header() {
    std::istream& s = reader.get();
    const std::streampos start = s.tellg();
    // Kept so it can be compared with the bytes this function actually consumes.
    const unsigned header_size = reader.get_dword();
    width = reader.get_long();
    height = reader.get_long();
    if (reader.get_word() != 1) throw_exception("Only single plane images are supported");
    bits = reader.get_word();
    if (bits != 24 && bits != 32) throw_exception("Unsupported bit depth");
    if (reader.get_dword() != 0) throw_exception("Compressed data is not supported");
    const unsigned image_size = reader.get_dword();
    // The bound of the stored files: 24-bit rows, 32-bit arithmetic.
    const unsigned w = unsigned(width), h = unsigned(height);
    // Padding of a 24-bit row. For width 5: 15 % 4 = 3 gives pad 1 and a 16-byte row, so at height
    // 2 the minimum is 2 * 16 - 1 = 31 bytes, the last row unpadded. A declared size of 0 skips
    // the test.
    const unsigned pad = (4 - (3 * w) % 4) % 4;
    if (image_size != 0 && image_size < h * (3 * w + pad) - pad) throw_exception("Incorrect sizeimage");
    hres = reader.get_long();
    vres = reader.get_long();
    // A nonzero colours-used count means a palette; the next dword, the important-colours count,
    // is read and ignored.
    if (reader.get_dword() != 0) throw_exception("Only truecolor images are supported");
    reader.get_dword();
    // The fields read above take exactly 40 bytes, so both the declared size and the consumed
    // length must be 40; any larger header kind is refused.
    if (std::uint64_t(s.tellg() - start) != header_size || header_size != kInfoHeaderSize)
        throw_exception("Unsupported BITMAPINFO header type");
    // Top-down and mirrored bitmaps are not read; every row must be in the
    // file (the last one may go without its padding).
    if (width <= 0 || height <= 0) throw_exception("Illegal image size");
    // Three samples per pixel in the RGB raster whatever the file depth; for example 1000 x 1000
    // needs 3,000,000 samples.
    if (std::uint64_t(width) * std::uint64_t(height) * 3 > kMaxSamples) throw_exception("Illegal image size");
}

// ---- factory and file -----------------------------------------------------

_input_bmp_factory::~_input_bmp_factory() = default;

// The unique_ptr frees the file if any header check throws; ownership passes to the caller only
// after every check passes.
_input_file_itf* _input_bmp_factory::create_file(std::istream& stream) const {
    auto file = std::make_unique<_input_bmp_file>(stream);
    _bmp_fileinfo& info = file->info();
    info._read_file_header();
    info._read_info_header();
    // The stream position after both headers, where the pixel data may start at the earliest.
    const std::uint64_t headers_end = std::uint64_t(stream.tellg());
    if (info.data_offset < headers_end) throw_exception("Illegal bitmap data offset");
    const unsigned bpp = info.bits / 8u;
    // Bytes the rows need: padded rows for all but the last, plus an unpadded last row. For width
    // 5, height 2 at 24 bits that is 16 + 15 = 31.
    const std::uint64_t rows = row_size(info.width, bpp) * std::uint64_t(info.height - 1) +
                               std::uint64_t(info.width) * bpp;
    // Testing data_offset against file_size first keeps the subtraction from wrapping.
    if (info.data_offset > info.file_size || rows > info.file_size - info.data_offset)
        throw_exception("Pixel data exceed the file");
    return file.release();
}

configuration::_config_node _input_bmp_factory::get_schema() const {
    return configuration::_config_node(BMP_FORMAT_NAME, tr(BMP_FORMAT_DESCRIPTION), {});
}

_input_bmp_file::~_input_bmp_file() = default;

std::string _input_bmp_file::name() const { return BMP_FORMAT_NAME; }

void _input_bmp_file::set_parameters(const configuration::_config_params&) {
    // No parameters.
}

image::_generic_image_meta* _input_bmp_file::create_meta() { return new _bmp_meta(info_); }

_image_size _input_bmp_file::image_size() { return {info_.width, info_.height}; }

// The image gets its own _bmp_meta, built from info_ independently of any meta returned by
// create_meta.
image::_generic_image* _input_bmp_file::create_image(_task_controller& ctl) {
    std::unique_ptr<_input_bmp_image> image(new _input_bmp_image(new _bmp_meta(info_)));
    const int width = info_.width, height = info_.height;
    const unsigned bpp = info_.bits / 8u;
    const std::size_t row_bytes = std::size_t(width) * bpp;
    const std::size_t padding = row_size(width, bpp) - row_bytes;
    std::istream& s = info_.reader.get();
    // Clearing the state first lets the seek work even after earlier reads left the stream failed
    // or at its end.
    s.clear();
    s.seekg(std::streamoff(info_.data_offset), std::ios::beg);
    // A single buffer, including the padding, is reused for every row.
    std::vector<unsigned char> row(row_bytes + padding);
    unsigned char* raster = image->get_raster().data();
    _task_controller_tickable ticks(ctl, height);
    for (int stored = 0; stored < height; ++stored) {
        ticks.tick();
        const bool last = stored == height - 1;
        // The last row is read without its padding, which matches create_file's check and accepts
        // a file that ends right after the last pixel.
        info_.reader.get_bytes(row.data(), last ? row_bytes : row.size());
        // BMP stores the bottom row first, so stored row 0 lands in raster row height - 1; raster
        // rows are width * 3 bytes at either file depth.
        unsigned char* out = raster + std::size_t(height - 1 - stored) * std::size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            const unsigned char* in = row.data() + std::size_t(x) * bpp;
            // Stored pixels are blue, green, red; they are swapped into RGB order, and the fourth
            // byte of a 32-bit pixel is never read.
            out[3 * x] = in[2];
            out[3 * x + 1] = in[1];
            out[3 * x + 2] = in[0];
        }
    }
    return image.release();
}

// ---- metadata -------------------------------------------------------------

_bmp_meta::_bmp_meta(const _bmp_fileinfo& info)
    : image::_bitmap_image_meta(info.width, info.height, color::_colorspace_sRGB::create(true)) {
    using image::_meta_tag_write_int;
    image::_meta_collection block;
    block.put_tag("Depth", _meta_tag_write_int::create_tag(int(info.bits)));
    block.put_tag("Width", _meta_tag_write_int::create_tag(info.width));
    block.put_tag("Height", _meta_tag_write_int::create_tag(info.height));
    block.put_tag("File size", _meta_tag_write_int::create_tag(int(info.file_size)));
    block.put_tag("Horizontal resolution", _meta_tag_write_int::create_tag(info.hres));
    block.put_tag("Vertical resolution", _meta_tag_write_int::create_tag(info.vres));
    get_format_blocks()[BMP_BLOCK] = block;
    // hres is pixels per metre: dividing by 1000 and multiplying by 25.4 gives dots per inch, so
    // 2835 becomes about 72.0. vres does not enter the DPI tag.
    put_tag(image::VOV_META_DPI, image::_meta_tag_write_float::create_tag(float(info.hres) / 1000.f * 25.4f));
    put_tag(image::get_meta_B0(), image::_meta_tag_write_float::create_tag(BMP_B0));
}

}  // namespace vov::io::bmp_input
