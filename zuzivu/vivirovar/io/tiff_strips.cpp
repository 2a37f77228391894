#include "vivirovar/io/tiff_strips.h"

#include <algorithm>
#include <cstring>

#include "vivirovar/intl/gettext.h"
#include "vivirovar/iobase/basic_types.h"
#include "vivirovar/utils/byte_cursor.h"
#include "zuzivu/throwif.h"
#include "zuzivu/utils/mformat.h"

namespace vov::io::tiff32_input {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/io/tiff_strips";

constexpr unsigned kClear = 256;
constexpr unsigned kEnd = 257;
constexpr unsigned kFirstFree = 258;
constexpr unsigned kTableSize = 4096;
constexpr unsigned kMinWidth = 9;
constexpr unsigned kMaxWidth = 12;
// The longest string a code can stand for: every entry adds one byte.
constexpr std::uint64_t kLongestString = kTableSize - kFirstFree + 1;

[[noreturn]] void corrupt_lzw() {
    const intl::_dgettext tr(G_IO_DOMAIN);
    brxthrowif_impl<_brxerror_runtime>(kSource, __LINE__,
                                       utils::_mformat(tr.tr("TIFF input: {0}")) % tr.tr("corrupt LZW data"));
}

// The strip's bytes never end a read in error: running out ends the strip.
[[noreturn]] void past_strip() { basic_types::impl::throw_read_error(); }

}  // namespace

// Entries as prefix code plus one byte; strings are written back to front.
struct _strip_decoder::_lzw_table {
    std::uint16_t prefix[kTableSize];
    std::uint16_t length[kTableSize];
    std::uint8_t last[kTableSize];
    std::uint8_t first[kTableSize];

    _lzw_table() : prefix{}, length{}, last{}, first{} {
        for (unsigned k = 0; k < 256; ++k) {
            prefix[k] = 0;
            length[k] = 1;
            last[k] = first[k] = std::uint8_t(k);
        }
        length[kClear] = length[kEnd] = 0;
    }

    std::size_t decode(std::span<const std::byte> strip, std::span<std::byte> out);
};

std::size_t _strip_decoder::_lzw_table::decode(std::span<const std::byte> strip,
                                               std::span<std::byte> out) {
    utils::_byte_cursor cur(strip, utils::_byte_order::big, past_strip);
    std::uint64_t bits = 0;  // the next bits, right-aligned
    unsigned nbits = 0;
    unsigned width = kMinWidth;
    unsigned next = kFirstFree;
    unsigned previous = kClear;  // an empty string
    std::size_t pos = 0;
    const std::size_t size = out.size();
    unsigned char* const dst = reinterpret_cast<unsigned char*>(out.data());

    // The next code of the current width; false when the strip has run out.
    auto read_code = [&](unsigned& code) {
        while (nbits < width) {
            if (cur.at_end()) return false;
            bits = (bits << 8) | cur.u8();
            nbits += 8;
        }
        nbits -= width;
        code = unsigned(bits >> nbits) & ((1u << width) - 1);
        return true;
    };
    // Writes the string of the code, or what of it fits; true when out is full.
    auto emit = [&](unsigned code) {
        const std::size_t len = length[code];
        const std::size_t n = std::min(len, size - pos);
        unsigned c = code;
        for (std::size_t k = len; k > n; --k) c = prefix[c];
        for (std::size_t k = n; k > 0; --k) {
            dst[pos + k - 1] = last[c];
            c = prefix[c];
        }
        pos += n;
        return pos == size;
    };
    auto add = [&](unsigned base, std::uint8_t byte) {
        if (next == kTableSize) return;
        prefix[next] = std::uint16_t(base);
        length[next] = std::uint16_t(length[base] + 1);
        last[next] = byte;
        first[next] = length[base] ? first[base] : byte;
        ++next;
        if ((next == 511 || next == 1023 || next == 2047) && width < kMaxWidth) ++width;
    };

    if (size == 0) return 0;
    unsigned code;
    while (read_code(code)) {
        if (code == kEnd) break;
        if (code == kClear) {
            width = kMinWidth;
            next = kFirstFree;
            do {
                if (!read_code(code)) return pos;
            } while (code == kClear);
            if (code == kEnd) break;
            // The table holds single bytes only: anything else is corrupt.
            if (code >= kFirstFree) corrupt_lzw();
            previous = code;
            if (emit(code)) break;
            continue;
        }
        if (code < next) {
            if (length[code] == 0) corrupt_lzw();
            add(previous, first[code]);
            previous = code;
            if (emit(code)) break;
        } else {
            // The code being defined: the previous string and its first byte.
            const unsigned defined = next;
            if (length[previous] == 0 || defined == kTableSize) corrupt_lzw();
            add(previous, first[previous]);
            // The entry just made, not the code read: a code beyond it names
            // no entry of this table.
            previous = defined;
            if (emit(defined)) break;
        }
    }
    return pos;
}

_strip_decoder::_strip_decoder(tiff::_tiff_compression compression) : compression_(compression) {
    if (compression == tiff::_tiff_compression::lzw) lzw_ = std::make_unique<_lzw_table>();
}

_strip_decoder::~_strip_decoder() = default;

std::uint64_t _strip_decoder::max_decoded(tiff::_tiff_compression compression, std::uint64_t n) {
    switch (compression) {
        case tiff::_tiff_compression::lzw:
            // Every 9 bits at least may name the longest string.
            return (n * 8 / kMinWidth + 1) * kLongestString;
        case tiff::_tiff_compression::packbits:
            // Two bytes repeat one byte up to 128 times.
            return (n / 2 + 1) * 128;
        default:
            return n;
    }
}

std::size_t _strip_decoder::decode(std::span<const std::byte> strip, std::span<std::byte> out) {
    switch (compression_) {
        case tiff::_tiff_compression::lzw:
            return lzw_->decode(strip, out);
        case tiff::_tiff_compression::packbits: {
            utils::_byte_cursor cur(strip, utils::_byte_order::big, past_strip);
            std::size_t pos = 0;
            while (pos < out.size() && !cur.at_end()) {
                const int n = cur.i8();
                if (n >= 0) {
                    // A literal run; a short one is the strip's last.
                    const std::uint64_t take = std::min<std::uint64_t>({std::uint64_t(n) + 1, cur.remaining(),
                                                                         out.size() - pos});
                    const auto bytes = cur.bytes(take);
                    std::memcpy(out.data() + pos, bytes.data(), std::size_t(take));
                    pos += std::size_t(take);
                } else if (n != -128) {
                    if (cur.at_end()) break;
                    const std::byte b{cur.u8()};
                    const std::size_t take = std::min<std::size_t>(std::size_t(1 - n), out.size() - pos);
                    std::fill_n(out.data() + pos, take, b);
                    pos += take;
                } else {
                    break;  // -128 ends the strip's data
                }
            }
            return pos;
        }
        default: {
            const std::size_t n = std::min(strip.size(), out.size());
            std::memcpy(out.data(), strip.data(), n);
            return n;
        }
    }
}

}  // namespace vov::io::tiff32_input
