#pragma once
// Decoding the strips of a TIFF image: uncompressed, PackBits and LZW.
//
// A _strip_decoder turns the bytes of one strip into the bytes of its rows,
// written straight into the caller's buffer; it never writes past that
// buffer and never reads past the strip. It returns how many bytes the strip
// delivered, so that the caller can tell a strip that ends early (truncated
// data, or a PackBits run of -128) from a complete one:
//
//   _strip_decoder decoder(tiff::_tiff_compression::lzw);         // the LZW table, once
//   for (strip ...) {
//       const std::size_t got = decoder.decode(strip_bytes, rows_of_the_strip);
//       if (got < rows_of_the_strip.size()) ...             // "Can't read data"
//   }
//
// LZW is TIFF's variant: codes most significant bit first, Clear 256,
// EndOfInformation 257, the code width growing early (to 10 bits once entry
// 510 is added, 11 after 1022, 12 after 2046), at most 4096 entries. A Clear
// followed by a code that is not a single byte (the table was just emptied),
// or a code that extends an empty string, is corrupt data:
// _brxerror_runtime "TIFF input: corrupt LZW data". A second Clear right
// after the first is taken as one more Clear.
//
// PackBits runs are decoded as they come; a header byte of -128 ends the
// strip's data. Data that runs out ends the strip, whatever the codec.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace vov::io::tiff {

// The compression schemes of Compression (259) that strips may use.
enum class _tiff_compression : unsigned {
    none = 1,
    lzw = 5,
    packbits = 32773,
};

}  // namespace vov::io::tiff

namespace vov::io::tiff32_input {

class _strip_decoder {
public:
    explicit _strip_decoder(tiff::_tiff_compression compression);
    ~_strip_decoder();
    _strip_decoder(const _strip_decoder&) = delete;
    _strip_decoder& operator=(const _strip_decoder&) = delete;

    // Decodes the strip into out, at most out.size() bytes; returns the
    // number of bytes written.
    std::size_t decode(std::span<const std::byte> strip, std::span<std::byte> out);

    // The most bytes a strip of n bytes can decode to.
    static std::uint64_t max_decoded(tiff::_tiff_compression compression, std::uint64_t n);

private:
    struct _lzw_table;

    tiff::_tiff_compression compression_;
    std::unique_ptr<_lzw_table> lzw_;
};

}  // namespace vov::io::tiff32_input
