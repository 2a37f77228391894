#pragma once
// A bounded reader over bytes held in memory.
//
// _byte_cursor walks a std::span<const std::byte> with a byte order chosen
// once, at the cursor. Positions and sizes are 64-bit; every read is checked
// against the end of the span before a byte is touched. A read that would
// pass the end calls the cursor's failure callback, which throws the
// format's own error (the cursor never chooses an error text):
//
//   [[noreturn]] void bad_profile() { fail(kLine, "Incorrect ICC profile"); }
//
//   _byte_cursor cur(bytes, _byte_order::big, bad_profile);
//   const std::uint32_t size = cur.u32();
//   cur.seek(128);
//   const std::uint32_t count = cur.u32();
//   const std::size_t table = cur.checked_size(count, 12);  // count * 12 <= remaining()
//   _byte_cursor tags = cur.sub(cur.pos(), table);           // a window of its own
//
// Multi-byte values are assembled from single bytes, so alignment and the
// host's byte order never matter. Floats are read as bit patterns (every
// bit of a NaN survives).
//
// A cursor does not own its bytes; they must outlive it. Copies are
// independent cursors over the same bytes.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

namespace vov::utils {

enum class _byte_order { little, big };

namespace detail {

// The value of the sizeof(U) bytes at p in the given order, written out
// byte by byte so that the compiler turns it into one load (and a byte swap).
template <class U, std::size_t... K>
inline U load_fixed(const std::byte* p, _byte_order order, std::index_sequence<K...>) {
    constexpr std::size_t last = sizeof(U) - 1;
    if (order == _byte_order::big) return U((U(U(p[K]) << (8 * (last - K))) | ...));
    return U((U(U(p[K]) << (8 * K)) | ...));
}

template <class U>
inline U load_fixed(const std::byte* p, _byte_order order) {
    return load_fixed<U>(p, order, std::make_index_sequence<sizeof(U)>());
}

// Writes the sizeof(U) bytes of v at p in the given order, byte by byte.
template <class U, std::size_t... K>
inline void store_fixed(std::byte* p, U v, _byte_order order, std::index_sequence<K...>) {
    constexpr std::size_t last = sizeof(U) - 1;
    if (order == _byte_order::big)
        ((p[K] = std::byte((v >> (8 * (last - K))) & 0xFF)), ...);
    else
        ((p[K] = std::byte((v >> (8 * K)) & 0xFF)), ...);
}

template <class U>
inline void store_fixed(std::byte* p, U v, _byte_order order) {
    store_fixed<U>(p, v, order, std::make_index_sequence<sizeof(U)>());
}

}  // namespace detail

// The value of `width` bytes (1..8) at p in the given order.
inline std::uint64_t load_uint(const std::byte* p, unsigned width, _byte_order order) {
    switch (width) {
        case 1: return std::uint64_t(p[0]);
        case 2: return detail::load_fixed<std::uint16_t>(p, order);
        case 4: return detail::load_fixed<std::uint32_t>(p, order);
        case 8: return detail::load_fixed<std::uint64_t>(p, order);
        default: break;
    }
    std::uint64_t v = 0;
    if (order == _byte_order::big) {
        for (unsigned k = 0; k < width; ++k) v = (v << 8) | std::uint64_t(p[k]);
    } else {
        for (unsigned k = width; k-- > 0;) v = (v << 8) | std::uint64_t(p[k]);
    }
    return v;
}

// Writes the low `width` bytes (1..8) of v at p in the given order.
inline void store_uint(std::byte* p, std::uint64_t v, unsigned width, _byte_order order) {
    switch (width) {
        case 1: p[0] = std::byte(v & 0xFF); return;
        case 2: detail::store_fixed(p, std::uint16_t(v), order); return;
        case 4: detail::store_fixed(p, std::uint32_t(v), order); return;
        case 8: detail::store_fixed(p, v, order); return;
        default: break;
    }
    if (order == _byte_order::big) {
        for (unsigned k = width; k-- > 0; v >>= 8) p[k] = std::byte(v & 0xFF);
    } else {
        for (unsigned k = 0; k < width; ++k, v >>= 8) p[k] = std::byte(v & 0xFF);
    }
}

inline std::uint16_t load_u16(const std::byte* p, _byte_order order) {
    return std::uint16_t(load_uint(p, 2, order));
}
inline std::uint32_t load_u32(const std::byte* p, _byte_order order) {
    return std::uint32_t(load_uint(p, 4, order));
}
inline std::uint64_t load_u64(const std::byte* p, _byte_order order) {
    return load_uint(p, 8, order);
}

// Views of character data as bytes (file contents are often held in a
// std::string).
inline std::span<const std::byte> as_bytes(std::string_view s) {
    return {reinterpret_cast<const std::byte*>(s.data()), s.size()};
}
inline std::span<const std::byte> as_bytes(const unsigned char* p, std::size_t n) {
    return {reinterpret_cast<const std::byte*>(p), n};
}

class _byte_cursor {
public:
    // Called on every out-of-range request; must throw. Should it return,
    // the cursor throws std::out_of_range instead of reading.
    using fail_fn = void (*)();

    _byte_cursor(std::span<const std::byte> data, _byte_order order, fail_fn fail)
        : data_(data), order_(order), fail_(fail) {}

    _byte_order order() const { return order_; }
    void set_order(_byte_order order) { order_ = order; }

    std::uint64_t size() const { return data_.size(); }
    std::uint64_t pos() const { return pos_; }
    std::uint64_t remaining() const { return data_.size() - pos_; }
    bool at_end() const { return pos_ == data_.size(); }
    std::span<const std::byte> data() const { return data_; }

    // Moves to an absolute position (the end itself is allowed).
    void seek(std::uint64_t position) {
        if (position > data_.size()) fail();
        pos_ = position;
    }
    void skip(std::uint64_t n) {
        require(n);
        pos_ += n;
    }

    // Fails unless n more bytes are there.
    void require(std::uint64_t n) const {
        if (n > remaining()) fail();
    }

    // count * element_size as a size, failing when the product overflows or
    // exceeds what is left after the position: the check to make before
    // allocating from a count read out of a file.
    std::size_t checked_size(std::uint64_t count, std::uint64_t element_size) const {
        if (element_size != 0 && count > remaining() / element_size) fail();
        return std::size_t(count * element_size);
    }

    // The next n bytes, consumed.
    std::span<const std::byte> bytes(std::uint64_t n) {
        require(n);
        const auto out = data_.subspan(std::size_t(pos_), std::size_t(n));
        pos_ += n;
        return out;
    }

    // Copies the next n bytes into out, consumed.
    void read(void* out, std::uint64_t n);

    // A cursor over [offset, offset + length) of the same bytes, at its
    // start, with this cursor's order and failure callback.
    _byte_cursor sub(std::uint64_t offset, std::uint64_t length) const {
        if (offset > data_.size() || length > data_.size() - offset) fail();
        return _byte_cursor(data_.subspan(std::size_t(offset), std::size_t(length)), order_, fail_);
    }

    // A copy positioned at an absolute offset (the window stays whole).
    _byte_cursor at(std::uint64_t offset) const {
        _byte_cursor c(*this);
        c.seek(offset);
        return c;
    }

    std::uint8_t u8() { return std::uint8_t(take(1)); }
    std::uint16_t u16() { return std::uint16_t(take(2)); }
    std::uint32_t u32() { return std::uint32_t(take(4)); }
    std::uint64_t u64() { return take(8); }
    std::int8_t i8() { return std::int8_t(u8()); }
    std::int16_t i16() { return std::int16_t(u16()); }
    std::int32_t i32() { return std::int32_t(u32()); }
    std::int64_t i64() { return std::int64_t(u64()); }
    float f32() { return std::bit_cast<float>(u32()); }
    double f64() { return std::bit_cast<double>(u64()); }

    // An unsigned value of 1..8 bytes.
    std::uint64_t uint(unsigned width) { return take(width); }

private:
    std::uint64_t take(unsigned width) {
        require(width);
        const std::uint64_t v = load_uint(data_.data() + pos_, width, order_);
        pos_ += width;
        return v;
    }

    [[noreturn]] void fail() const;

    std::span<const std::byte> data_;
    std::uint64_t pos_ = 0;
    _byte_order order_;
    fail_fn fail_;
};

}  // namespace vov::utils
