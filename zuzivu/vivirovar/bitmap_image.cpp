/*
 * Implements the image base, the bitmap metadata and the bitmaps of 8-bit, 16-bit and float
 * samples. Each bitmap sizes its raster from the metadata's width, height and colour-space channel
 * count. It converts samples to and from floats row by row through _sample_traits, which is chosen
 * at compile time for the sample type. The 8-bit bitmap also writes and reads the rgb24 record,
 * with its sizes stored big-endian, and writes P6 files. A record's sizes are checked against its
 * length before anything is allocated, and errors are raised through brxthrowif_impl with kSource.
 */
#include "vivirovar/bitmap_image.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include "zuzivu/throwif.h"

namespace vov::image {

namespace {

// Source tag and line arguments passed to brxthrowif_impl with the two runtime errors raised
// below.
constexpr const char* kSource = "zuzivu/vivirovar/bitmap_image";
constexpr int kLineNot24Bit = 217;
constexpr int kLineBadRecord = 238;

// The single-precision reciprocals the readers scale by.
constexpr float kInv255 = std::bit_cast<float>(0x3B808081u);
constexpr float kInv65535 = std::bit_cast<float>(0x37800080u);

// Integer samples: p = value x max, the maximum from max on (NaN included),
// 0 at or below 0, otherwise truncated toward zero. Written as selects so
// that the row loop vectorises.
template <class T>
T scaled_sample(float v) {
    // For unsigned char max is 255. So 0.5 gives 127.5, truncated to 127; 1.2 gives 306, clamped
    // to 255; -0.3 gives 0. NaN fails p < max, so it becomes 255 and then passes p > 0.
    constexpr float max = float(std::numeric_limits<T>::max());
    float p = v * max;
    p = p < max ? p : max;
    p = p > 0.f ? p : 0.f;
    return static_cast<T>(p);
}

// Only the three specialisations below are defined, so a bitmap of any other sample type fails to
// compile.
template <class T>
struct _sample_traits;

template <>
struct _sample_traits<unsigned char> {
    static constexpr bool hdr = false;
    // Reading multiplies by the stored reciprocal instead of dividing by 255.
    static float read(unsigned char v) { return float(v) * kInv255; }
    static unsigned char write(float v) { return scaled_sample<unsigned char>(v); }
};

template <>
struct _sample_traits<unsigned short> {
    static constexpr bool hdr = false;
    static float read(unsigned short v) { return float(v) * kInv65535; }
    static unsigned short write(float v) { return scaled_sample<unsigned short>(v); }
};

template <>
struct _sample_traits<float> {
    // Only float samples are reported as HDR by is_hdr, and they pass both ways unchanged, with no
    // clamp.
    static constexpr bool hdr = true;
    static float read(float v) { return v; }
    static float write(float v) { return v; }
};

// get_colorspace asserts that a colour space is present, so metadata made only to carry a size
// cannot be asked this.
int channels_of(const _bitmap_image_meta& meta) { return meta.get_colorspace().datacount(); }

// height x width x channels in 64 bits; the raster refuses what does not fit
// an int count, and negative sizes are refused the same way.
std::int64_t raster_count(const _bitmap_image_meta* meta) {
    VOV_ASSERT(meta != nullptr);
    const int width = meta->get_width(), height = meta->get_height();
    if (width < 0 || height < 0) throw std::bad_array_new_length();
    return std::int64_t(height) * width * channels_of(*meta);
}

// The high byte goes first, so 640 is written as 0x00, 0x00, 0x02, 0x80. Negative values go out in
// two's complement through the unsigned cast.
void put_be32(std::string& out, std::int32_t value) {
    const auto v = std::uint32_t(value);
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(bytes, 4);
}

// Each char is widened through uint8_t so that a byte above 0x7F does not sign-extend into the
// higher bits. The caller must make sure at + 3 is inside the string.
std::int32_t get_be32(const std::string& in, std::size_t at) {
    return std::int32_t((std::uint32_t(std::uint8_t(in[at])) << 24) |
                        (std::uint32_t(std::uint8_t(in[at + 1])) << 16) |
                        (std::uint32_t(std::uint8_t(in[at + 2])) << 8) |
                        std::uint32_t(std::uint8_t(in[at + 3])));
}

// Both the rgb24 record and the PPM output assume three samples per pixel, so any other channel
// count is refused before output is built.
void check_24bit(const _bitmap_image_meta& meta) {
    if (channels_of(meta) != 3)
        brxthrowif_impl<_brxerror_runtime>(kSource, kLineNot24Bit,
                                           "Can't serialize non-24bit image");
}

}  // namespace

// ---------------------------------------------------------------------------

_generic_image::_generic_image(_generic_image_meta* meta, _image_type type)
    : m_meta(meta), m_type(type) {
    VOV_ASSERT(meta != nullptr);
}

_generic_image::~_generic_image() = default;

_image_type _generic_image::get_type() const { return m_type; }
const _generic_image_meta& _generic_image::get_meta() const { return *m_meta; }
_generic_image_meta& _generic_image::get_meta() { return *m_meta; }
_generic_image_meta& _generic_image::get_image_meta() { return *m_meta; }
const _generic_image_meta& _generic_image::get_image_meta() const { return *m_meta; }

// Wraps cs at once and delegates, so the colour space already has an owner when the generic base
// is built.
_bitmap_image_meta::_bitmap_image_meta(int width, int height, color::_colorspace* cs)
    : _bitmap_image_meta(std::unique_ptr<color::_colorspace>(cs), width, height) {}

// The parameter owns the colour space while the generic part is built.
_bitmap_image_meta::_bitmap_image_meta(std::unique_ptr<color::_colorspace> cs, int width,
                                       int height)
    : _generic_image_meta(width, height), m_colorspace(std::move(cs)) {}

_bitmap_image_meta::~_bitmap_image_meta() = default;

const color::_colorspace& _bitmap_image_meta::get_colorspace() const {
    VOV_ASSERT(m_colorspace != nullptr);
    return *m_colorspace;
}

color::_colorspace& _bitmap_image_meta::get_colorspace() {
    VOV_ASSERT(m_colorspace != nullptr);
    return *m_colorspace;
}

_bitmap_image_source::~_bitmap_image_source() = default;
_bitmap_image_dest::~_bitmap_image_dest() = default;

// The base takes the metadata first, so it is freed when the raster fails.
template <class T>
_bitmap_image_common<T>::_bitmap_image_common(_bitmap_image_meta* meta)
    : _generic_image(meta, IMGTYPE_BITMAP), m_raster(raster_count(meta)) {}

template <class T>
void _bitmap_image_common<T>::read_scan(int row, utils::_autobuf<float>& buf) const {
    const int n = buf.size();
    if (n < 1) return;
    // The offset is row times the buffer size, so the buffer must be exactly one row long (width x
    // channels); a different length reads another stretch of the raster. The bound is checked in
    // 64 bits so that row x n cannot wrap.
    const std::int64_t base = std::int64_t(row) * n;
    VOV_ASSERT(row >= 0 && base + n <= m_raster.size());
    const T* src = m_raster.data() + base;
    float* dst = buf.data();
    for (int i = 0; i < n; ++i) dst[i] = _sample_traits<T>::read(src[i]);
}

template <class T>
void _bitmap_image_common<T>::write_scan(int row, const utils::_autobuf<float>& buf) {
    const int n = buf.size();
    if (n < 1) return;
    const std::int64_t base = std::int64_t(row) * n;
    VOV_ASSERT(row >= 0 && base + n <= m_raster.size());
    const float* src = buf.data();
    T* dst = m_raster.data() + base;
    // Integer types go through scaled_sample, so 0.5 becomes 127 in 8 bits and 32767 in 16.
    for (int i = 0; i < n; ++i) dst[i] = _sample_traits<T>::write(src[i]);
}

template <class T>
float _bitmap_image_common<T>::read_sample(T v) {
    return _sample_traits<T>::read(v);
}

template <class T>
T _bitmap_image_common<T>::write_sample(float v) {
    return _sample_traits<T>::write(v);
}

template <class T>
bool _bitmap_image_common<T>::is_hdr() const {
    return _sample_traits<T>::hdr;
}

// The three sample types are defined here. The header's extern template declarations make other
// units use these instead of instantiating their own.
template class _bitmap_image_common<unsigned char>;
template class _bitmap_image_common<unsigned short>;
template class _bitmap_image_common<float>;

// ---------------------------------------------------------------------------

_bitmap_image_uint8::_bitmap_image_uint8(_bitmap_image_meta* meta)
    : _bitmap_image_common<unsigned char>(meta) {}

std::string _bitmap_image_uint8::serial_type() const { return "rgb24"; }

std::string _bitmap_image_uint8::serial_data() const {
    // The constructor only accepts _bitmap_image_meta, so the downcast matches what is stored.
    const auto& meta = static_cast<const _bitmap_image_meta&>(get_meta());
    check_24bit(meta);
    std::string out;
    // The record is 8 bytes of width and height followed by the raster as stored, which
    // check_24bit has just tied to three bytes per pixel.
    out.reserve(8 + std::size_t(get_raster().size()));
    put_be32(out, meta.get_width());
    put_be32(out, meta.get_height());
    out.append(reinterpret_cast<const char*>(get_raster().data()),
               std::size_t(get_raster().size()));
    return out;
}

_bitmap_image_uint8* _bitmap_image_uint8::deserialize(const std::string& bytes) {
    // The sizes come from stored metadata: check them against the bytes
    // before anything is allocated.
    bool good = bytes.size() >= 8;
    std::int32_t width = 0, height = 0;
    std::int64_t count = 0;
    if (good) {
        width = get_be32(bytes, 0);
        height = get_be32(bytes, 4);
        // pixels_room counts the whole 3-byte pixels after the header. Comparing height with
        // pixels_room / width avoids computing width x height, which could overflow. For example,
        // 20 bytes leave 4 pixels, so 2 x 2 passes (2 <= 2) and 2 x 3 fails. A width of 0 passes
        // with any height and copies nothing, and bytes beyond the pixels are ignored.
        const std::uint64_t pixels_room = (bytes.size() - 8) / 3;
        good = width >= 0 && height >= 0 &&
               (width == 0 || std::uint64_t(height) <= pixels_room / std::uint64_t(width));
        if (good) count = std::int64_t(width) * height * 3;
    }
    if (!good)
        brxthrowif_impl<_brxerror_runtime>(kSource, kLineBadRecord, "Incorrect rgb24 data");

    std::unique_ptr<_bitmap_image_meta> meta(
        new _bitmap_image_meta(width, height, color::_colorspace_sRGB::create(true)));
    // The bitmap takes the metadata once its memory is there.
    std::unique_ptr<_bitmap_image_uint8> image(new _bitmap_image_uint8(meta.release()));
    // The count bytes after the 8-byte header are known to be present from the check above.
    std::memcpy(image->get_raster().data(), bytes.data() + 8, std::size_t(count));
    // Ownership of the new bitmap passes to the caller.
    return image.release();
}

void _bitmap_image_uint8::write_ppm(std::ostream& os) {
    const auto& meta = static_cast<const _bitmap_image_meta&>(get_meta());
    // Three samples per pixel are written: other layouts have no PPM form.
    check_24bit(meta);
    // The P6 header puts the magic, then width and height, then the maximum 255, each on its own
    // line; std::endl flushes after each.
    os << "P6" << std::endl;
    os << std::to_string(meta.get_width()) << ' ' << std::to_string(meta.get_height())
       << std::endl;
    os << "255" << std::endl;
    // Rows follow each other without padding, which matches the P6 pixel layout of three bytes per
    // pixel.
    os.write(reinterpret_cast<const char*>(get_raster().data()), get_raster().size());
}

}  // namespace vov::image
