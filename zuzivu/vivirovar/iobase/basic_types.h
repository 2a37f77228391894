#pragma once
// Byte-order-aware reading and writing of binary structures.
//
// _reader and _writer sit on a standard stream and carry the byte order of
// the data in it. Multi-byte integers and floating-point values are converted
// between that order and the host's (floats as bit patterns, so every bit of
// a NaN survives); single bytes pass unchanged. Every transfer is checked: a
// stream that is not good afterwards raises _brxerror_runtime "Can't read
// data" or "Can't write data".
//
//   std::ifstream in(name, std::ios::binary);
//   _reader r(in, ENDIAN_BIG);
//   unsigned short version = r.get_word();
//   r->seekg(offset);                      // seek and tell on the stream itself
//
// Neither adaptor owns, closes or flushes its stream, nor keeps a position of
// its own; copies of a reader share the stream and its position.

#include <cstddef>
#include <istream>
#include <ostream>

#include "vivirovar/utils/byte_cursor.h"

namespace vov::io {
// Message domain of the I/O framework.
extern const char* const G_IO_DOMAIN;
}  // namespace vov::io

namespace vov::io::basic_types {

enum _endian_type { ENDIAN_LITTLE = 0, ENDIAN_BIG = 1 };

// The same order for the byte cursor (utils/byte_cursor.h), which decodes
// numbers held in memory.
inline ::vov::utils::_byte_order byte_order(_endian_type order) {
    return order == ENDIAN_BIG ? ::vov::utils::_byte_order::big : ::vov::utils::_byte_order::little;
}

namespace impl {

// True on a host that stores the least significant byte first.
bool is_little_endian();

// Raises the read error / the write error.
[[noreturn]] void throw_read_error();
[[noreturn]] void throw_write_error();

// Reads n elements of T at the stream's position into data, checks the
// stream and converts them in place to host order.
template <class T>
void get_data(std::istream& stream, _endian_type order, T* data, size_t n);

}  // namespace impl

class _reader {
public:
    _reader(std::istream& stream, _endian_type order) : stream_(&stream), order_(order) {}
    virtual ~_reader() {}

    std::istream& operator*() const { return *stream_; }
    std::istream* operator->() const { return stream_; }
    std::istream& get() const { return *stream_; }

    _endian_type get_endianness() const { return order_; }
    void set_endianness(const _endian_type& order) { order_ = order; }

    unsigned char get_byte();
    unsigned short get_word();
    unsigned int get_dword();
    int get_long();
    float get_float();
    double get_double();

    void get_bytes(unsigned char* data, size_t n);
    void get_words(unsigned short* data, size_t n);
    void get_dwords(unsigned int* data, size_t n);
    void get_longs(int* data, size_t n);
    void get_floats(float* data, size_t n);
    void get_doubles(double* data, size_t n);

private:
    std::istream* stream_;
    _endian_type order_;
};

class _writer {
public:
    _writer(std::ostream& stream, _endian_type order) : stream_(&stream), order_(order) {}
    virtual ~_writer() {}

    std::ostream& operator*() const { return *stream_; }
    std::ostream* operator->() const { return stream_; }
    std::ostream& get() const { return *stream_; }

    _endian_type get_endianness() const { return order_; }
    void set_endianness(const _endian_type& order) { order_ = order; }

    // The caller's data is never modified; every put returns the writer.
    _writer& put_byte(unsigned char value);
    _writer& put_word(unsigned short value);
    _writer& put_dword(unsigned int value);
    _writer& put_long(int value);
    _writer& put_float(float value);
    _writer& put_double(double value);

    _writer& put_bytes(const unsigned char* data, size_t n);
    _writer& put_words(const unsigned short* data, size_t n);
    _writer& put_dwords(const unsigned int* data, size_t n);
    _writer& put_longs(const int* data, size_t n);
    _writer& put_floats(const float* data, size_t n);
    _writer& put_doubles(const double* data, size_t n);

private:
    std::ostream* stream_;
    _endian_type order_;
};

class _reader_le : public _reader {
public:
    explicit _reader_le(std::istream& stream) : _reader(stream, ENDIAN_LITTLE) {}
};

class _writer_le : public _writer {
public:
    explicit _writer_le(std::ostream& stream) : _writer(stream, ENDIAN_LITTLE) {}
};

class _writer_be : public _writer {
public:
    explicit _writer_be(std::ostream& stream) : _writer(stream, ENDIAN_BIG) {}
};

}  // namespace vov::io::basic_types
