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

// Every entry past the single bytes is the previous string followed by the
// byte that comes next in the output, so within one strip each entry's
// string is already in the output: an entry is where it starts there and
// its length, and emitting it is a copy from earlier output.
struct _strip_decoder::_lzw_table {
    std::size_t offset[kTableSize];
    std::uint16_t length[kTableSize];

    _lzw_table() : offset{}, length{} {}

    std::size_t decode(std::span<const std::byte> strip, std::span<std::byte> out);
};

std::size_t _strip_decoder::_lzw_table::decode(std::span<const std::byte> strip,
                                               std::span<std::byte> out) {
    utils::_byte_cursor cur(strip, utils::_byte_order::big, past_strip);
    std::uint64_t bits = 0;  // the next bits, right-aligned
    unsigned nbits = 0;
    unsigned width = kMinWidth;
    unsigned next = kFirstFree;
    std::size_t pos = 0;
    // Where the previous string was written and its length (0: none).
    std::size_t prev_at = 0;
    std::size_t prev_len = 0;
    const std::size_t size = out.size();
    unsigned char* const dst = reinterpret_cast<unsigned char*>(out.data());

    // The next code of the current width; false when the strip has run out.
    auto read_code = [&](unsigned& code) {
        if (nbits < width && cur.remaining() >= 4) {
            bits = (bits << 32) | cur.u32();
            nbits += 32;
        }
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
        prev_at = pos;
        if (code < 256) {
            dst[pos++] = static_cast<unsigned char>(code);
            prev_len = 1;
            return pos == size;
        }
        const std::size_t len = length[code];
        const std::size_t from = offset[code];
        const std::size_t n = std::min(len, size - pos);
        prev_len = len;
        if (n > 16 && from + n <= pos) {
            std::memcpy(dst + pos, dst + from, n);
        } else {
            // Short, or the entry being defined, whose last byte is its first.
            for (std::size_t k = 0; k < n; ++k) dst[pos + k] = dst[from + k];
        }
        pos += n;
        return pos == size;
    };
    // The previous string and the byte that follows it.
    auto add = [&] {
        if (next == kTableSize) return;
        offset[next] = prev_len ? prev_at : pos;
        length[next] = std::uint16_t(prev_len + 1);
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
            if (emit(code)) break;
            continue;
        }
        if (code < next) {
            add();
            if (emit(code)) break;
        } else {
            // The code being defined: the previous string and its first
            // byte. A code beyond it names no entry of this table, and the
            // entry just made becomes the previous string.
            const unsigned defined = next;
            if (prev_len == 0 || defined == kTableSize) corrupt_lzw();
            add();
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
