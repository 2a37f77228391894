/*
 * Writes an internal image as a text header, its metadata text and three raw float planes, and
 * reads such a stream back. dump_internal serializes the metadata into a string and passes it with
 * the size to write_header, then writes planes b, e and f in that order. restore_internal reads
 * them back in the same order. It first calls restore_internal_meta, whose read_header seeks to
 * position 0, checks the signature and parses three decimal ints with read_int. Then check_planes
 * measures the bytes left with bytes_left before the image allocates its planes. Every read
 * failure throws through throw_read_error.
 */
#include "vivirovar/internal_image_dump.h"

#include <charconv>
#include <climits>
#include <cstring>
#include <memory>
#include <sstream>

#include "vivirovar/internal_image.h"

#include "vivirovar/zorerror.h"
#include "zuzivu/throwif.h"

namespace vov::image::dump_format {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/internal_image";
constexpr int kLineSignature = 966;
constexpr int kLineRead = 1019;

// Every header and plane read failure goes through here, so all of them surface as the same
// runtime error and differ only in the reason text.
[[noreturn]] void throw_read_error(const char* why) {
    brxthrowif_impl<_brxerror_runtime>(kSource, kLineRead, "Can't read from stream", why);
}

// std::to_chars writes plain decimal whatever the stream's locale and flags; 24 chars easily hold
// any long long, which takes at most 20 with its sign.
void write_number(std::ostream& os, long long value) {
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    os.write(text, result.ptr - text);
}

// The same six characters as the C locale's isspace, tested directly so the stream's locale plays
// no part.
bool is_blank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A decimal int after optional white space and an optional sign, as stream
// extraction takes it; the character after the digits stays in the stream.
// Anything else, or a value outside int, is a malformed header.
int read_int(std::istream& is) {
    using traits = std::istream::traits_type;
    int c = is.peek();
    while (c != traits::eof() && is_blank(c)) {
        is.get();
        c = is.peek();
    }
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        is.get();
        c = is.peek();
    }
    long long value = 0;
    int digits = 0;
    while (c != traits::eof() && c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
        // Checked after each digit, so value stays far inside long long; INT_MAX + 1 is let
        // through because "-2147483648" is a valid int whose magnitude exceeds INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1) throw_read_error("header number out of range");
        ++digits;
        is.get();
        c = is.peek();
    }
    if (digits == 0) throw_read_error("header number missing");
    if (negative) value = -value;
    // A positive 2147483648 fails here, while the same digits after '-' become INT_MIN and pass.
    if (value > INT_MAX || value < INT_MIN) throw_read_error("header number out of range");
    // A peek at the end of the stream sets eofbit; the reads that follow
    // check the bytes themselves.
    is.clear(is.rdstate() & ~std::ios::eofbit);
    return static_cast<int>(value);
}

// Bytes from the current position to the end of the stream.
std::uint64_t bytes_left(std::istream& is) {
    // tellg yields -1 when the stream cannot report a position.
    const auto here = is.tellg();
    if (here < 0) throw_read_error("stream position unknown");
    is.seekg(0, std::ios::end);
    const auto end = is.tellg();
    is.seekg(here);
    // An end before the start position, or a failed seek, means the remaining length cannot be
    // known.
    if (end < here || !is) throw_read_error("stream length unknown");
    return static_cast<std::uint64_t>(end - here);
}

}  // namespace

void write_header(std::ostream& os, int width, int height, const std::string& meta_text) {
    // The signature is copied as the raw bytes of the int, so it lands in host byte order, and
    // read_header only accepts it on a machine of the same order.
    const std::int32_t signature = kSignature;
    char bytes[sizeof signature];
    std::memcpy(bytes, &signature, sizeof signature);
    os.write(bytes, sizeof bytes);
    os.put('\n');
    write_number(os, width);
    os.put(' ');
    write_number(os, height);
    os.put('\n');
    // The length is written in bytes so the reader can take the text verbatim, line ends included.
    write_number(os, static_cast<long long>(meta_text.size()));
    os.put('\n');
    os.write(meta_text.data(), static_cast<std::streamsize>(meta_text.size()));
}

void write_plane(std::ostream& os, const float* plane, std::size_t count) {
    os.write(reinterpret_cast<const char*>(plane),
             static_cast<std::streamsize>(count * sizeof(float)));
}

_header read_header(std::istream& is) {
    // clear drops any earlier fail or eof state so the seek to the start can succeed.
    is.clear();
    is.seekg(0, std::ios::beg);
    std::int32_t signature = 0;
    char bytes[sizeof signature] = {};
    is.read(bytes, sizeof bytes);
    // On a stream shorter than four bytes the signature stays 0 and fails the comparison below.
    if (is.gcount() == sizeof bytes) std::memcpy(&signature, bytes, sizeof signature);
    if (signature != kSignature)
        brxthrowif_impl<_brxerror_runtime>(kSource, kLineSignature, "Invalid signature");

    _header header;
    header.width = read_int(is);
    header.height = read_int(is);
    const int length = read_int(is);
    if (length < 0) throw_read_error("negative metadata length");
    // The line end after the length, whatever character stands there.
    if (is.get() == std::istream::traits_type::eof()) throw_read_error("header cut short");
    // Checked before the resize, so a huge length in a damaged file is refused before any
    // allocation is attempted.
    if (static_cast<std::uint64_t>(length) > bytes_left(is))
        throw_read_error("metadata longer than the stream");
    header.meta_text.resize(static_cast<std::size_t>(length));
    is.read(header.meta_text.data(), length);
    if (is.gcount() != length) throw_read_error("metadata cut short");
    return header;
}

void check_planes(std::istream& is, int width, int height) {
    if (width <= 0 || height <= 0) return;  // the image refuses these itself
    // Multiplied in 64 bits: 65536 x 65536 would overflow int but here gives 4294967296, which
    // then fails the INT_MAX test.
    const std::uint64_t samples = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (samples > static_cast<std::uint64_t>(INT_MAX)) throw_read_error("");
    // For example, 100 x 50 needs 3 * 5000 * 4 = 60000 bytes after the metadata text.
    if (3 * samples * sizeof(float) > bytes_left(is)) throw_read_error("");
}

void read_plane(std::istream& is, float* plane, std::size_t count) {
    const auto bytes = static_cast<std::streamsize>(count * sizeof(float));
    is.read(reinterpret_cast<char*>(plane), bytes);
    if (is.gcount() != bytes || !is.good()) throw_read_error("");
}

}  // namespace vov::image::dump_format

namespace vov::image {

// The size comes from the meta tags, while each plane's byte count comes from the plane itself.
void dump_internal(std::ostream& os, const _internal_image& image) {
    const _generic_image_meta& meta = image.get_image_meta();
    const int width = meta.get_width();
    const int height = meta.get_height();
    std::ostringstream text;
    meta.serialize(text);
    dump_format::write_header(os, width, height, text.str());
    for (const auto* plane : {&image.channelb(), &image.channele(), &image.channelf()})
        dump_format::write_plane(os, plane->data(), static_cast<std::size_t>(plane->size()));
}

_internal_image_meta* restore_internal_meta(std::istream& is) {
    const dump_format::_header header = dump_format::read_header(is);
    // Starts with B0 -1; deserialize then overwrites whichever tags the text holds.
    auto meta = std::make_unique<_internal_image_meta>(header.width, header.height, -1.f);
    std::istringstream text(header.meta_text);
    _generic_image_meta::deserialize(text, *meta);
    return meta.release();
}

_internal_image* restore_internal(std::istream& is) {
    std::unique_ptr<_internal_image_meta> meta(restore_internal_meta(is));
    // The planes must all be in the stream before they are allocated.
    dump_format::check_planes(is, meta->get_width(), meta->get_height());
    // The image's memory is had before it takes the metadata over.
    std::unique_ptr<_internal_image> image(new _internal_image(meta.release()));
    // Planes are read in the order dump_internal wrote them: b, e, f.
    for (auto* plane : {&image->channelb(), &image->channele(), &image->channelf()})
        dump_format::read_plane(is, plane->data(), static_cast<std::size_t>(plane->size()));
    // Until release, a throw from read_plane frees the image, which already owns the meta.
    return image.release();
}

}  // namespace vov::image
