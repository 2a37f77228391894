// The pool's headers come before Qt's, whose "emit" keyword is a name in
// oneTBB.
#include "zuzivu/threads.h"

#include "core/display/bitmap_image_rgb32.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "core/facade/doraravovoz.h"
#include "core/facade/progress_reporter.h"
#include "vivirovar/config_params.h"
#include "core/display/image_converter.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/utils/locus.h"
#include "vivirovar/utils/simd4.h"
#include "vivirovar/zorerror.h"
#include "zuzivu/throwif.h"

namespace {

// Names this source in the error thrown by set_rgb_data.
constexpr const char kSource[] = "core/bitmap_image_rgb32";

using vov::image::_bitmap_image_meta;

// The byte positions of each colour type: byte k receives sample ok.
constexpr unsigned char kOrder[3][3] = {{0, 1, 2}, {2, 1, 0}, {2, 0, 1}};

// n samples as bytes, f2b(255 v) each, four at a time: the same
// comparisons and truncation lane by lane.
void to_bytes(unsigned char* __restrict dst, const float* __restrict src, int n) {
    using namespace vov::utils::simd;
    // Four samples go per vector step and the n % 4 left over go through f2b one at a time; for
    // example, n = 30 takes seven vector steps and two scalar samples.
    const v4sf top = splat(255.f), zero = splat(0.f);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        v4sf v = top * load4(src + i);
        v = v > top ? top : v;
        // A NaN fails the first test and so stays, then fails this one and becomes 0, so the int
        // conversion only ever sees 0..255.
        v = v >= zero ? v : zero;  // also NaN
        // The conversion truncates toward zero, so 0.5 × 255 = 127.5 becomes 127.
        const v4si k = __builtin_convertvector(v, v4si);
        for (int j = 0; j < 4; ++j) dst[i + j] = static_cast<unsigned char>(k[j]);
    }
    for (; i < n; ++i) dst[i] = f2b(255.f * src[i]);
}

// One row of float R, G, B samples as pixels of the order (O0, O1, O2):
// the samples become bytes in pieces that stay in the cache, then each
// pixel's bytes are stored at once.
template <int O0, int O1, int O2>
void write_pixels(unsigned char* __restrict dst, const float* __restrict src, int n) {
    // 256 pixels make 768 bytes on the stack; the last piece is shorter, so n = 600 runs as pieces
    // of 256, 256 and 88.
    constexpr int kPiece = 256;
    unsigned char bytes[3 * kPiece];
    for (int x0 = 0; x0 < n; x0 += kPiece) {
        const int m = std::min(kPiece, n - x0);
        to_bytes(bytes, src + 3 * x0, 3 * m);
        for (int x = 0; x < m; ++x) {
            const unsigned char* p = bytes + 3 * x;
            // The fourth byte is always 0, and memcpy stores the four bytes without an aliasing or
            // unaligned uint32 write.
            const unsigned char pixel[4] = {p[O0], p[O1], p[O2], 0};
            std::memcpy(dst + 4 * (x0 + x), pixel, 4);
        }
    }
}

// A clone of the metadata's colour space; null for metadata made only to
// carry a size.
vov::color::_colorspace* clone_colorspace(const vov::image::_generic_image_meta& meta) {
    const auto* bitmap = dynamic_cast<const _bitmap_image_meta*>(&meta);
    if (!bitmap) return nullptr;
    try {
        return bitmap->get_colorspace().clone();
    } catch (const vov::_brxerror_logic&) {
        return nullptr;  // the metadata has no colour space
    }
}

// Callers of create and restore receive this library error in place of std::bad_alloc.
[[noreturn]] void out_of_memory() { throw vov::_brxerror("Out of memory", "", "", 0); }

}  // namespace

_bitmap_image_rgb32::_bitmap_image_rgb32(_bitmap_image_meta* meta, enumColorType type,
                                         bool overwritten)
    : vov::image::_generic_image(meta, vov::image::IMGTYPE_BITMAP), m_type(type) {
    const int w = get_meta().get_width();
    const int h = get_meta().get_height();
    VOV_ASSERT((w >= 0) && (h >= 0));
    // More pixels than an int counts are refused by the buffer as bad_alloc.
    const std::int64_t pixels = std::int64_t(w) * h;
    // One uint32 holds each pixel, so 8000 × 6000 takes 48,000,000 entries, about 192 MB.
    m_pixels = overwritten
                   ? vov::utils::_autobuf<std::uint32_t>(pixels, vov::utils::_overwritten())
                   : vov::utils::_autobuf<std::uint32_t>(pixels);
    m_width = w;
    m_height = h;
}

// Copies the size, highlight and colour type. The new metadata carries only the size and the
// cloned colour space (or none), not the source's other tags. Pixels are copied only when the
// source has any.
_bitmap_image_rgb32::_bitmap_image_rgb32(const _bitmap_image_rgb32& other)
    : vov::image::_generic_image(
          new _bitmap_image_meta(other.m_width, other.m_height, clone_colorspace(other.get_meta())),
          vov::image::IMGTYPE_BITMAP),
      vov::image::_bitmap_image_dest(),
      _file_serializer(),
      m_width(other.m_width),
      m_height(other.m_height),
      m_pixels(std::int64_t(other.m_width) * other.m_height),
      m_highlight(other.m_highlight),
      m_type(other.m_type) {
    // rgba() is null for a zero width or height, so an empty source gives an empty copy.
    if (!other.rgba()) return;
    // Row-parallel: a display image is tens of megabytes, which one thread
    // copies several times slower than the pool.
    const std::uint32_t* src = other.m_pixels.data();
    std::uint32_t* dst = m_pixels.data();
    const std::size_t w = std::size_t(m_width);
    // Each task copies its own row, and rows never overlap, so the tasks need no locking.
    vov::threads::parallel_for_rows(vov::g_task_controller_dummy, m_height, [&](int y) {
        std::memcpy(dst + std::size_t(y) * w, src + std::size_t(y) * w, w * sizeof *dst);
    });
}

_bitmap_image_rgb32::~_bitmap_image_rgb32() = default;

// bad_alloc from the pixel buffer becomes the library's out-of-memory error.
_bitmap_image_rgb32* _bitmap_image_rgb32::create(_bitmap_image_meta* meta, enumColorType type) {
    try {
        return new _bitmap_image_rgb32(meta, type);
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
}

_bitmap_image_rgb32* _bitmap_image_rgb32::create(_bitmap_image_meta* meta, enumColorType type,
                                                 vov::utils::_overwritten) {
    try {
        return new _bitmap_image_rgb32(meta, type, true);
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
}

// Renders through the display converter. The metadata gets the converter's target colour space and
// the source's B0 as a tag, the image takes the display highlight, and render fills the pixels.
// The unique_ptrs free whatever was built if a later step throws.
_bitmap_image_rgb32* _bitmap_image_rgb32::create(const vov::image::_internal_image& src,
                                                 enumColorType type, vov::_task_controller& ctl) {
    _image_converter* display = _doraravovoz::instance()->getImageConverter();
    vov::cmss::_converter& converter = display->getConverter();
    std::unique_ptr<_bitmap_image_meta> meta;
    try {
        meta = std::make_unique<_bitmap_image_meta>(src.get_width(), src.get_height(),
                                                    converter.get_to().clone());
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
    meta->put_tag(vov::image::get_meta_B0(),
                  vov::image::_meta_tag_write_float::create_tag(src.get_B0()));
    std::unique_ptr<_bitmap_image_rgb32> image(create(meta.release(), type));
    image->m_highlight = display->get_highlight();
    image->render(src, converter, ctl);
    return image.release();
}

_bitmap_image_rgb32* _bitmap_image_rgb32::create(const QString& path,
                                                 vov::image::_internal_image** internal,
                                                 enumColorType type) {
    // Reads the file through the input driver with that path's input parameters. The progress
    // singleton, reset and given one task, serves both reading and rendering. The internal image
    // goes to *internal when internal is non-null and is freed otherwise.
    _doraravovoz* lib = _doraravovoz::instance();
    const vov::configuration::_config_params params = lib->input_params(path);
    const vov::cmss::_cmss cms(true);
    _progress_reporter* reporter = _progress_reporter::get();
    reporter->reset();
    reporter->add_task();
    std::unique_ptr<vov::image::_internal_image> image(
        lib->getInputDriver()->create_image(*reporter, cms, params));
    std::unique_ptr<_bitmap_image_rgb32> shown(create(*image, type, *reporter));
    if (internal) *internal = image.release();
    return shown.release();
}

// Builds a 1 × 1 internal image whose channels b, e and f hold values 0, 1 and 2, then renders it
// in RGB order.
_bitmap_image_rgb32* _bitmap_image_rgb32::create(const vov::color::_vav& colour, float B0) {
    vov::image::_internal_image image(new vov::image::_internal_image_meta(1, 1, B0));
    image.channelb().data()[0] = colour.values[0];
    image.channele().data()[0] = colour.values[1];
    image.channelf().data()[0] = colour.values[2];
    return create(image, COLOR_RGB, vov::g_task_controller_dummy);
}

_bitmap_image_rgb32* _bitmap_image_rgb32::create_locus_ch(int size,
                                                          vov::image::_internal_image** internal,
                                                          float B0) {
    // internal must be non-null: unlike the path overload, this one writes through it without a
    // check.
    std::unique_ptr<vov::image::_internal_image> picture(
        vov::utils::locus::draw_gamut_ch(size, B0, 0.18f, 0.018f));
    std::unique_ptr<_bitmap_image_rgb32> image(
        create(*picture, COLOR_BGR, vov::g_task_controller_dummy));
    *internal = picture.release();
    return image.release();
}

// Null whenever width or height is 0, including after release_pixels, so callers can use it to
// test for pixels.
const unsigned char* _bitmap_image_rgb32::rgba() const {
    return m_width > 0 && m_height > 0 ? reinterpret_cast<const unsigned char*>(m_pixels.data())
                                       : nullptr;
}

// These static helpers accept null: a null image reads as no pixels, width 0 and height 0.
const unsigned char* _bitmap_image_rgb32::rgba(const _bitmap_image_rgb32* image) {
    return image ? image->rgba() : nullptr;
}

int _bitmap_image_rgb32::width(const _bitmap_image_rgb32* image) {
    return image ? image->width() : 0;
}

int _bitmap_image_rgb32::height(const _bitmap_image_rgb32* image) {
    return image ? image->height() : 0;
}

void _bitmap_image_rgb32::get_rgb(int x, int y, unsigned char& r, unsigned char& g,
                                  unsigned char& b) const {
    // Coordinates outside the image leave r, g and b as they were, so callers must preset them.
    if (x < 0 || x >= m_width || y < 0 || y >= m_height) return;
    const unsigned char* p = rgba() + (std::size_t(y) * std::size_t(m_width) + std::size_t(x)) * 4;
    // For COLOR_BGR, kOrder is {2, 1, 0}, so red is read from byte 2 and blue from byte 0.
    const unsigned char* o = kOrder[m_type];
    r = p[o[0]];
    g = p[o[1]];
    b = p[o[2]];
}

void _bitmap_image_rgb32::_get_color_type(enumColorType, unsigned char& o0, unsigned char& o1,
                                          unsigned char& o2) const {
    o0 = kOrder[m_type][0];
    o1 = kOrder[m_type][1];
    o2 = kOrder[m_type][2];
}

void _bitmap_image_rgb32::write_scan(int row, const vov::utils::_autobuf<float>& samples) {
    // An empty image has no row to write. When samples holds fewer than width triples, only the
    // first n pixels of the row change.
    if (m_width < 1) return;
    VOV_ASSERT((row >= 0) && (row < m_height));
    const int n = std::min(m_width, samples.size() / 3);
    auto* dst = reinterpret_cast<unsigned char*>(m_pixels.data()) +
                std::size_t(row) * std::size_t(m_width) * 4;
    // Each colour type has its own instantiation, so the byte order is fixed inside the loop.
    switch (m_type) {
    case COLOR_RGB:
        write_pixels<0, 1, 2>(dst, samples.data(), n);
        break;
    case COLOR_BGR:
        write_pixels<2, 1, 0>(dst, samples.data(), n);
        break;
    case COLOR_BRG:
        write_pixels<2, 0, 1>(dst, samples.data(), n);
        break;
    }
}

// Accepts only a three-channel bitmap of exactly this image's size, else throws "Incorrect
// thumbnail data"; for example, 160 × 120 needs 57,600 samples.
void _bitmap_image_rgb32::set_rgb_data(const vov::image::_bitmap_image_common<unsigned char>& bitmap) {
    const auto& meta = dynamic_cast<const _bitmap_image_meta&>(bitmap.get_meta());
    const std::size_t pixels = std::size_t(m_width) * std::size_t(m_height);
    if (meta.get_colorspace().datacount() != 3 ||
        std::size_t(bitmap.get_raster().size()) != 3 * pixels)
        vov::brxthrowif_impl<vov::_brxerror_runtime>(kSource, __LINE__, "Incorrect thumbnail data");
    // This runs after the size test, so an empty bitmap for an empty image is accepted without
    // touching the buffer.
    if (pixels == 0) return;
    set_pixels(bitmap.get_raster().data());
}

// Offers the converter one 8-bit buffer for all rows when it can be allocated. Rows written
// through sample_row are reordered into pixels once the conversion returns.
void _bitmap_image_rgb32::render(const vov::image::_internal_image& src,
                                 const vov::cmss::_converter& converter, vov::_task_controller& ctl) {
    // Without room for the rows (or more samples than a buffer counts),
    // the conversion writes the pixels through write_scan.
    const std::int64_t samples = std::int64_t(m_width) * m_height * 3;
    try {
        // For 30000 × 30000, the 2.7 billion samples exceed INT32_MAX, so no buffer is offered and
        // the pixels come through write_scan.
        if (samples <= INT32_MAX)
            m_rows = vov::utils::_autobuf<unsigned char>(samples, vov::utils::_overwritten());
    } catch (const std::bad_alloc&) {
        // A failed allocation is not an error: the empty buffer makes sample_bits report 0.
        m_rows = {};
    }
    m_rows_taken = false;
    // The row buffer is freed when render returns or throws, so it never outlives a single
    // conversion.
    struct _rows_dropped {  // whatever happens
        _bitmap_image_rgb32& image;
        ~_rows_dropped() { image.m_rows = {}; }
    } dropped{*this};
    converter.convert_from_internal(src, *this, ctl);
    // A conversion that took no rows wrote the pixels through write_scan.
    if (m_rows_taken) set_pixels(m_rows.data());
}

// Reorders packed three-byte samples into four-byte pixels, one row per task, using the same
// kOrder byte order as write_scan and a 0 in the fourth byte.
void _bitmap_image_rgb32::set_pixels(const unsigned char* samples) {
    auto* dst = reinterpret_cast<unsigned char*>(m_pixels.data());
    const unsigned char* o = kOrder[m_type];
    const std::size_t w = std::size_t(m_width);
    vov::threads::parallel_for_rows(vov::g_task_controller_dummy, m_height, [&](int y) {
        const unsigned char* p = samples + std::size_t(y) * w * 3;
        unsigned char* d = dst + std::size_t(y) * w * 4;
        for (std::size_t x = 0; x < w; ++x, p += 3, d += 4) {
            const unsigned char pixel[4] = {p[o[0]], p[o[1]], p[o[2]], 0};
            std::memcpy(d, pixel, 4);
        }
    });
}

// Reports 0 when render could not allocate the row buffer.
int _bitmap_image_rgb32::sample_bits() const { return m_rows.size() > 0 ? 8 : 0; }

void* _bitmap_image_rgb32::sample_row(int row) {
    VOV_ASSERT(row >= 0 && row < m_height && m_rows.size() > 0);
    // Relaxed ordering suffices because the flag is only read after convert_from_internal has
    // returned.
    m_rows_taken.store(true, std::memory_order_relaxed);
    return m_rows.data() + std::size_t(row) * std::size_t(m_width) * 3;
}

// Uses the same scale and rounding as to_bytes, so a value gives the same byte whichever path
// writes it.
unsigned _bitmap_image_rgb32::encode_sample(float v) const { return f2b(255.f * v); }

// An image that is already empty is left alone. Afterwards rgba() is null and the size is 0 × 0
// until restore runs.
void _bitmap_image_rgb32::release_pixels() {
    if (m_width == 0 && m_height == 0) return;
    m_pixels = vov::utils::_autobuf<std::uint32_t>();
    m_width = 0;
    m_height = 0;
}

// The file holds two int32 values (width, height), the float highlight, then width × height × 4
// pixel bytes, or none for an empty image. For example, 100 × 50 writes 8 + 4 + 20,000 bytes. The
// colour type is not stored, so restore keeps the object's own.
void _bitmap_image_rgb32::store() {
    open();
    std::size_t position = 0;
    const std::int32_t size[2] = {m_width, m_height};
    write(reinterpret_cast<const unsigned char*>(size), sizeof(size), position);
    write(reinterpret_cast<const unsigned char*>(&m_highlight), sizeof(m_highlight), position);
    if (const unsigned char* pixels = rgba())
        write(pixels, std::size_t(m_width) * std::size_t(m_height) * 4, position);
}

void _bitmap_image_rgb32::restore() {
    open();
    std::size_t position = 0;
    std::int32_t size[2] = {0, 0};
    float highlight = 0.f;
    read(reinterpret_cast<unsigned char*>(size), sizeof(size), position);
    read(reinterpret_cast<unsigned char*>(&highlight), sizeof(highlight), position);
    // Negative sizes are clamped before multiplying so they cannot wrap; the next test rejects
    // them anyway.
    const std::size_t bytes = std::size_t(std::max(size[0], 0)) * std::size_t(std::max(size[1], 0)) * 4;
    // The pixel bytes must fit in what follows the header, and comparing against the remainder
    // avoids overflow.
    if (size[0] < 0 || size[1] < 0 || get_size() < position || get_size() - position < bytes)
        throw std::runtime_error("Can't read temporary file");
    // Pixels go into a new buffer that replaces the old one only after every read, so a read that
    // throws leaves the image as it was.
    vov::utils::_autobuf<std::uint32_t> pixels;
    try {
        pixels = vov::utils::_autobuf<std::uint32_t>(std::int64_t(size[0]) * size[1]);
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
    if (bytes) read(reinterpret_cast<unsigned char*>(pixels.data()), bytes, position);
    m_pixels = std::move(pixels);
    m_width = size[0];
    m_height = size[1];
    m_highlight = highlight;
}

// Returns a null QImage for an empty image; otherwise a new RGB32 image that owns its pixels.
QImage _bitmap_image_rgb32::toQImage() const {
    if (!rgba()) return QImage();
    QImage image(m_width, m_height, QImage::Format_RGB32);
    if (image.isNull()) out_of_memory();
    // Where red, green and blue are: byte k holds sample kOrder[k].
    int at[3] = {0, 0, 0};
    // at inverts kOrder: for COLOR_BRG, {2, 0, 1} gives at = {1, 2, 0}, so red is taken from byte
    // 1.
    for (int k = 0; k < 3; ++k) at[kOrder[m_type][k]] = k;
    const unsigned char* pixels = rgba();
    uchar* bits = image.bits();  // detached once, before the rows run
    const qsizetype stride = image.bytesPerLine();
    const int w = m_width;
    vov::threads::parallel_for_rows(vov::g_task_controller_dummy, m_height, [&](int y) {
        auto* line = reinterpret_cast<QRgb*>(bits + stride * y);
        const unsigned char* p = pixels + std::size_t(y) * std::size_t(w) * 4;
        // qRgb sets alpha to 255, which is what Format_RGB32 expects.
        for (int x = 0; x < w; ++x, p += 4) line[x] = qRgb(p[at[0]], p[at[1]], p[at[2]]);
    });
    return image;
}
