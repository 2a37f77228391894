/*
 * Implements the transfers of _reader and _writer. A get reads the raw bytes of n elements
 * straight into the caller's array, checks the stream, and only when the stream's order differs
 * from the host's rewrites each element in place through the byte cursor. A put writes the
 * caller's array as it is when no swap is needed; otherwise it encodes at most 64 KiB at a time
 * into a local copy, so the caller's data is never touched. Floats travel as same-width unsigned
 * bit patterns copied with memcpy, and each single-value get or put is the array path with n = 1.
 */
#include "vivirovar/iobase/basic_types.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "vivirovar/iobase/io_errors.h"
#include "vivirovar/utils/byte_cursor.h"

namespace vov::io {
const char* const G_IO_DOMAIN = "vov_io";
}  // namespace vov::io

namespace vov::io::basic_types {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/iobase/basic_types";

// A 32-bit one: its first byte in memory is 1 only on a little-endian host, which
// is_little_endian() reads.
const std::uint32_t _ONE = 1;

// Elements swapped per pass of a put: the private copy stays small however
// long the caller's array is.
constexpr size_t kPutChunkBytes = 64 * 1024;

// A swap is needed only when stream and host orders differ: big-endian data on a little-endian
// host gives true, little-endian data on the same host gives false.
bool must_swap(_endian_type order) {
    const bool host_le = impl::is_little_endian();
    return (order == ENDIAN_LITTLE && !host_le) || (order == ENDIAN_BIG && host_le);
}

// The unsigned integer of T's width: values travel as bit patterns.
template <class T>
using bits_of = std::conditional_t<sizeof(T) == 2, std::uint16_t,
                                   std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>;

// Turns n elements held in the stream's byte order into host values, in place.
template <class T>
void decode_each(T* data, size_t n, _endian_type order) {
    // Holds only for 2-, 4- and 8-byte types; a 1-byte T would map to uint64_t and fail, which is
    // why both callers reach this only under a sizeof(T) > 1 test.
    static_assert(sizeof(T) == sizeof(bits_of<T>));
    const utils::_byte_order from = byte_order(order);
    // Each element is loaded before its own slot is overwritten, so converting in place needs no
    // second buffer; memcpy stores the bits without reading a float through an integer type.
    auto* bytes = reinterpret_cast<const std::byte*>(data);
    for (size_t k = 0; k < n; ++k) {
        const auto bits = bits_of<T>(utils::load_uint(bytes + k * sizeof(T), sizeof(T), from));
        std::memcpy(data + k, &bits, sizeof(T));
    }
}

// Lays n host values out in the stream's byte order at out.
template <class T>
void encode_each(const T* data, size_t n, _endian_type order, std::byte* out) {
    static_assert(sizeof(T) == sizeof(bits_of<T>));
    const utils::_byte_order to = byte_order(order);
    for (size_t k = 0; k < n; ++k) {
        bits_of<T> bits;
        std::memcpy(&bits, data + k, sizeof(T));
        utils::store_uint(out + k * sizeof(T), bits, sizeof(T), to);
    }
}

template <class T>
void put_data(std::ostream& stream, _endian_type order, const T* data, size_t n) {
    // Values already in the stream's order are written as they are.
    if (sizeof(T) == 1 || !must_swap(order)) {
        stream.write(reinterpret_cast<const char*>(data), std::streamsize(n * sizeof(T)));
        if (!stream.good()) impl::throw_write_error();
        return;
    }
    // Keeps the chunked path, whose encode_each would fail its static_assert, out of the
    // single-byte instantiations.
    if constexpr (sizeof(T) > 1) {
        // For double, 65536 / 8 = 8192 elements per pass; for unsigned short, 32768.
        constexpr size_t chunk = kPutChunkBytes / sizeof(T);
        std::byte copy[chunk * sizeof(T)];
        size_t done = 0;
        // With n = 0 one pass still runs, writes zero bytes and checks the stream.
        do {
            const size_t m = std::min(chunk, n - done);
            encode_each(data + done, m, order, copy);
            stream.write(reinterpret_cast<const char*>(copy), std::streamsize(m * sizeof(T)));
            // A failed write stops at once; the chunks before it are already in the stream.
            if (!stream.good()) impl::throw_write_error();
            done += m;
        } while (done < n);
    }
}

template <class T>
T get_one(std::istream& stream, _endian_type order) {
    // Left unset on purpose: get_data either fills it or throws, so it is never returned unread.
    T value;
    impl::get_data(stream, order, &value, 1);
    return value;
}

}  // namespace

namespace impl {

bool is_little_endian() {
    unsigned char first;
    std::memcpy(&first, &_ONE, 1);
    return first == 1;
}

void throw_read_error() {
    VOV_IO_FAIL(tr("Can't read data"));
}

void throw_write_error() {
    VOV_IO_FAIL(tr("Can't write data"));
}

template <class T>
void get_data(std::istream& stream, _endian_type order, T* data, size_t n) {
    // Rejects a count whose byte size would overflow before anything is read; for double, any n
    // above PTRDIFF_MAX / 8.
    if (n > size_t(PTRDIFF_MAX) / sizeof(T)) throw_read_error();
    stream.read(reinterpret_cast<char*>(data), std::streamsize(n * sizeof(T)));
    // A short read leaves the stream not good and throws; the part already read stays in data,
    // unconverted.
    if (!stream.good()) throw_read_error();
    if constexpr (sizeof(T) > 1)
        if (must_swap(order)) decode_each(data, n, order);
}

// The template is defined only in this file, so these six types are the ones other files can call
// get_data with.
template void get_data<unsigned char>(std::istream&, _endian_type, unsigned char*, size_t);
template void get_data<unsigned short>(std::istream&, _endian_type, unsigned short*, size_t);
template void get_data<unsigned int>(std::istream&, _endian_type, unsigned int*, size_t);
template void get_data<int>(std::istream&, _endian_type, int*, size_t);
template void get_data<float>(std::istream&, _endian_type, float*, size_t);
template void get_data<double>(std::istream&, _endian_type, double*, size_t);

}  // namespace impl

unsigned char _reader::get_byte() { return get_one<unsigned char>(*stream_, order_); }
unsigned short _reader::get_word() { return get_one<unsigned short>(*stream_, order_); }
unsigned int _reader::get_dword() { return get_one<unsigned int>(*stream_, order_); }
int _reader::get_long() { return get_one<int>(*stream_, order_); }
float _reader::get_float() { return get_one<float>(*stream_, order_); }
double _reader::get_double() { return get_one<double>(*stream_, order_); }

void _reader::get_bytes(unsigned char* data, size_t n) { impl::get_data(*stream_, order_, data, n); }
void _reader::get_words(unsigned short* data, size_t n) { impl::get_data(*stream_, order_, data, n); }
void _reader::get_dwords(unsigned int* data, size_t n) { impl::get_data(*stream_, order_, data, n); }
void _reader::get_longs(int* data, size_t n) { impl::get_data(*stream_, order_, data, n); }
void _reader::get_floats(float* data, size_t n) { impl::get_data(*stream_, order_, data, n); }
void _reader::get_doubles(double* data, size_t n) { impl::get_data(*stream_, order_, data, n); }

// Each single put passes the address of its by-value parameter as a one-element array, so it
// shares the chunked swap path.
_writer& _writer::put_byte(unsigned char v) { return put_bytes(&v, 1); }
_writer& _writer::put_word(unsigned short v) { return put_words(&v, 1); }
_writer& _writer::put_dword(unsigned int v) { return put_dwords(&v, 1); }
_writer& _writer::put_long(int v) { return put_longs(&v, 1); }
_writer& _writer::put_float(float v) { return put_floats(&v, 1); }
_writer& _writer::put_double(double v) { return put_doubles(&v, 1); }

_writer& _writer::put_bytes(const unsigned char* data, size_t n) {
    put_data(*stream_, order_, data, n);
    return *this;
}
_writer& _writer::put_words(const unsigned short* data, size_t n) {
    put_data(*stream_, order_, data, n);
    return *this;
}
_writer& _writer::put_dwords(const unsigned int* data, size_t n) {
    put_data(*stream_, order_, data, n);
    return *this;
}
_writer& _writer::put_longs(const int* data, size_t n) {
    put_data(*stream_, order_, data, n);
    return *this;
}
_writer& _writer::put_floats(const float* data, size_t n) {
    put_data(*stream_, order_, data, n);
    return *this;
}
_writer& _writer::put_doubles(const double* data, size_t n) {
    put_data(*stream_, order_, data, n);
    return *this;
}

}  // namespace vov::io::basic_types
