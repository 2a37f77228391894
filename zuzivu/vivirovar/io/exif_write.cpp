/*
 * Turns the "EXIF" metadata block into a new EXIF IFD and attaches it to IFD0. write() adds the
 * fixed ExifVersion, FlashpixVersion and ColorSpace tags, then walks the exif_fields() table. For
 * each entry, field_tag() picks a converter by the field's write rule, and the small builders
 * below each make one owned TIFF tag, returned as a raw pointer for the IFD to take. The text
 * parsers report bad input through fail(), and write() turns that into a skipped entry. IFD0 is
 * changed only in the last steps, after the whole EXIF IFD is built, so an earlier failure leaves
 * it as it was.
 */
#include "vivirovar/io/exif_write.h"

#include <cstdlib>
#include <locale>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "vivirovar/intl/gettext.h"
#include "vivirovar/io/exif_tables.h"
#include "vivirovar/iobase/tiff_tags.h"
#include "vivirovar/meta/meta_adapter_binary.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta/meta_adapter_rational.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/utils/charconv.h"
#include "zuzivu/throwif.h"

namespace vov::io::exif {

namespace {

// Reported as the source of every error that fail() raises.
constexpr const char* kSource = "zuzivu/vivirovar/io/exif_write";

using image::_meta_collection;
using image::_meta_tag;
using tiff::_tagbase;
using utils::_charconv;

// The value an enumeration text not in its table is written as.
constexpr unsigned kUnlisted = 65535;
// SensingMethod writes "reserved" as this value.
constexpr unsigned kSensingReserved = 9;
// ComponentsConfiguration byte of an unknown word.
constexpr unsigned char kComponentOther = 7;

// Throws _brxerror_runtime with the message translated in the I/O text domain. It is reached only
// through field_tag's converters, so inside write()'s loop it drops just the one field.
[[noreturn]] void fail(int line, const char* message) {
    brxthrowif_impl<_brxerror_runtime>(kSource, line, intl::_dgettext(G_IO_DOMAIN).tr(message));
}

// Each builder keeps the new tag in a unique_ptr while its value is filled in, so a throwing
// push_back or assignment frees it. On success, ownership passes to the caller, who hands the tag
// to an IFD.
_tagbase* short_tag(unsigned id, unsigned value) {
    auto* tag = new tiff::_tag_uint(id, _tagbase::SHORT);
    std::unique_ptr<_tagbase> owner(tag);
    tag->get_unsigned().push_back(value);
    return owner.release();
}

// Like short_tag but with a whole list of values, which SubjectArea needs for its two to four
// numbers.
_tagbase* shorts_tag(unsigned id, const std::vector<unsigned>& values) {
    auto* tag = new tiff::_tag_uint(id, _tagbase::SHORT);
    std::unique_ptr<_tagbase> owner(tag);
    tag->get_unsigned() = values;
    return owner.release();
}

_tagbase* undefined_tag(unsigned id, const std::string& bytes) {
    auto* tag = new tiff::_tag_undefined(id, _tagbase::UNDEFINED);
    std::unique_ptr<_tagbase> owner(tag);
    tag->get_undefined() = bytes;
    return owner.release();
}

_tagbase* ascii_tag(unsigned id, const std::string& text) {
    auto* tag = new tiff::_tag_string(id, _tagbase::ASCII);
    std::unique_ptr<_tagbase> owner(tag);
    tag->get_string().push_back(text);
    return owner.release();
}

// Sign and magnitude, both taken to 32 bits.
_tagbase* rational_tag(unsigned id, _tagbase::_tagtype type, const image::_rational& value) {
    auto* tag = new tiff::_tag_rational(id, type);
    std::unique_ptr<_tagbase> owner(tag);
    // The sign goes into its own field, and the magnitude is taken by subtracting in unsigned
    // arithmetic, so negating the numerator cannot overflow; for example -3/4 becomes sign -1, 3
    // and 4.
    const bool negative = value.numerator < 0;
    const unsigned long magnitude =
        negative ? 0UL - static_cast<unsigned long>(value.numerator) : static_cast<unsigned long>(value.numerator);
    tag->get_rational().push_back(
        _tagbase::_rational(negative ? -1 : 1, unsigned(magnitude), unsigned(value.denominator)));
    return owner.release();
}

// Four blank-separated words, one byte each.
std::string components(const std::string& text) {
    std::istringstream in(text);
    std::string bytes;
    std::string word;
    constexpr unsigned kWords = sizeof G_EXIF_COMPONENTS / sizeof G_EXIF_COMPONENTS[0];
    // Words are split on whitespace. A word equal to the k-th entry of G_EXIF_COMPONENTS becomes
    // byte k, and any other word becomes kComponentOther; if a word matched two entries, the later
    // index would win.
    while (in >> word) {
        unsigned char b = kComponentOther;
        for (unsigned k = 0; k < kWords; ++k)
            if (word == G_EXIF_COMPONENTS[k]) b = static_cast<unsigned char>(k);
        bytes.push_back(static_cast<char>(b));
    }
    // Exactly four words are accepted, so three or five words fail even when each one is known.
    if (bytes.size() != 4) fail(__LINE__, "Bad ComponentsConfiguration tag");
    return bytes;
}

// ASCII when every character is, else UCS-2 in the structure's byte order.
std::string comment(const std::wstring& text, basic_types::_endian_type order) {
    // The result is a G_EXIF_CODE_SIZE-byte character code, zero-padded after the code name,
    // followed by the text bytes.
    std::string code(G_EXIF_CODE_SIZE, '\0');
    std::string data;
    // wcs2ascii is tried first, and its failure selects UCS-2. bad_alloc is rethrown before the
    // general handler so that running out of memory is not taken for a non-ASCII character.
    try {
        data = _charconv::wcs2ascii(text);
        code.replace(0, std::char_traits<char>::length(G_EXIF_CODE_ASCII), G_EXIF_CODE_ASCII);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // A character above 127: the comment goes out as UCS-2.
        data = _charconv::wcs2ucs2(text, order == basic_types::ENDIAN_BIG
                                             ? _charconv::UCS2_BIG_ENDIAN
                                             : _charconv::UCS2_LITTLE_ENDIAN);
        code.replace(0, std::char_traits<char>::length(G_EXIF_CODE_UNICODE), G_EXIF_CODE_UNICODE);
    }
    return code + data;
}

// The reader's "Point: X: 1, Y: 2", "Circle: ..., Diameter: 3" or
// "Rectangle: ..., Width: 3, Height: 4", read word by word.
std::vector<unsigned> subject_area(const std::string& text) {
    std::istringstream in(text);
    // The classic locale keeps any digit grouping of the global locale out of the numbers.
    in.imbue(std::locale::classic());
    // Tokens are read up to whitespace, and a number stops at the comma after it: "Point: X: 1, Y:
    // 2" gives kind "Point:", w1 "X:", x 1, w2 ",", w3 "Y:" and y 2, so the result is {1, 2}.
    std::string kind, w1, w2, w3, w4;
    unsigned x = 0, y = 0;
    in >> kind >> w1 >> x >> w2 >> w3 >> y;
    if (kind == "Point:") return {x, y};
    // The longer forms reuse the word variables for the ", Diameter:" style separators after Y.
    // They are accepted only when every number parsed and every separator matched, so "..., Width:
    // 3, Height: 4" gives {x, y, 3, 4}.
    if (kind == "Circle:") {
        unsigned d = 0;
        in >> w1 >> w2 >> d;
        if (!in.fail() && w1 == "," && w2 == "Diameter:") return {x, y, d};
    } else if (kind == "Rectangle:") {
        unsigned w = 0, h = 0;
        in >> w1 >> w2 >> w >> w3 >> w4 >> h;
        if (!in.fail() && w1 == "," && w2 == "Width:" && w3 == "," && w4 == "Height:")
            return {x, y, w, h};
    }
    // Reached by an unknown kind or by any mismatch in the circle or rectangle forms.
    fail(__LINE__, "Bad SubjectArea tag");
}

// H and V as 16-bit counts in the structure's byte order, then H x V bytes.
std::string cfa_pattern(const std::vector<int>& values, basic_types::_endian_type order) {
    // The first two values are the horizontal and vertical repeat counts, each cut to 16 bits, and
    // the next h*v values are the colours.
    if (values.size() < 2) fail(__LINE__, "Bad CFAPattern tag");
    const unsigned h = unsigned(values[0]) & 0xFFFFu;
    const unsigned v = unsigned(values[1]) & 0xFFFFu;
    const std::size_t n = std::size_t(h) * v;
    // Values past the first h*v colours are ignored.
    if (values.size() - 2 < n) fail(__LINE__, "Bad CFAPattern tag");
    std::string bytes;
    // Example: values {2, 2, 0, 1, 1, 2} in big-endian order give the bytes 00 02 00 02 00 01 01
    // 02; little-endian order writes each count as 02 00 instead.
    for (unsigned count : {h, v}) {
        const char hi = static_cast<char>(count >> 8), lo = static_cast<char>(count & 0xFF);
        bytes += order == basic_types::ENDIAN_BIG ? std::string{hi, lo} : std::string{lo, hi};
    }
    // Each colour is cut to its low byte.
    for (std::size_t k = 0; k < n; ++k) bytes.push_back(static_cast<char>(values[k + 2] & 0xFF));
    return bytes;
}

// The tag of one guarded entry, or null when the field is not written.
_tagbase* field_tag(const _exif_field& f, const _meta_tag& tag, basic_types::_endian_type order) {
    using image::_meta_tag_read_int;
    using image::_meta_tag_read_rational;
    using image::_meta_tag_read_string;
    // Each rule reads the entry with the matching meta reader and converter. Any exception other
    // than bad_alloc thrown here makes write() leave the field out.
    switch (f.write) {
        case _write_rule::none:
            return nullptr;
        case _write_rule::short_int:
            return short_tag(f.tag, unsigned(_meta_tag_read_int::get(tag)));
        case _write_rule::rational:
            return rational_tag(f.tag, _tagbase::RATIONAL, _meta_tag_read_rational::get(tag));
        case _write_rule::srational:
            return rational_tag(f.tag, _tagbase::SRATIONAL, _meta_tag_read_rational::get(tag));
        case _write_rule::ascii:
            return ascii_tag(f.tag, _meta_tag_read_string::get(tag));
        case _write_rule::enumerated:
            // The text's number in f.table is written, with kUnlisted passed as the value for text
            // that is not in the table.
            return short_tag(f.tag, enum_value(f.table, _meta_tag_read_string::get(tag), kUnlisted));
        case _write_rule::sensing: {
            const std::string text = _meta_tag_read_string::get(tag);
            // SensingMethod's reserved text gets kSensingReserved as its fallback instead of
            // kUnlisted.
            return short_tag(f.tag, enum_value(f.table, text,
                                               text == G_EXIF_RESERVED ? kSensingReserved : kUnlisted));
        }
        case _write_rule::binary:
            return undefined_tag(f.tag, image::_meta_tag_read_binary::get(tag));
        case _write_rule::components:
            return undefined_tag(f.tag, components(_meta_tag_read_string::get(tag)));
        case _write_rule::comment:
            return undefined_tag(f.tag, comment(_meta_tag_read_string::wget(tag), order));
        case _write_rule::subject_area:
            return shorts_tag(f.tag, subject_area(_meta_tag_read_string::get(tag)));
        case _write_rule::file_source:
            // One byte: G_EXIF_DSC_BYTE when the text is G_EXIF_DSC, otherwise zero. scene_type
            // below follows the same pattern.
            return undefined_tag(
                f.tag, std::string(1, _meta_tag_read_string::get(tag) == G_EXIF_DSC ? char(G_EXIF_DSC_BYTE) : '\0'));
        case _write_rule::scene_type:
            return undefined_tag(f.tag, std::string(1, _meta_tag_read_string::get(tag) == G_EXIF_DIRECT_PHOTO
                                                           ? char(G_EXIF_DIRECT_PHOTO_BYTE)
                                                           : '\0'));
        case _write_rule::cfa_pattern:
            // mget reads the entry as a list of integers.
            return undefined_tag(f.tag, cfa_pattern(_meta_tag_read_int::mget(tag), order));
    }
    // Reached only for a write rule that the switch does not name.
    return nullptr;
}

}  // namespace

void write(tiff::_ifd& ifd0, const image::_generic_image_meta& meta, basic_types::_endian_type order) {
    namespace t = tiff::tags;
    // The EXIF IFD is built apart from ifd0 and owned by a unique_ptr until the end, so any throw
    // before the last steps frees it and leaves ifd0 unchanged.
    auto exif = std::make_unique<tiff::_ifd>();
    const _meta_collection& block = meta.get_format(G_EXIF_BLOCK);
    exif->_add(undefined_tag(t::ExifVersion, G_EXIF_VERSION_BYTES));
    auto list = std::make_unique<tiff::_ifdlist>();

    // Both are required: a block without them does not come from the reader.
    image::_meta_tag_read_string::get(block.get_tag(G_EXIF_FLASHPIX_VERSION));
    // Only the entry's presence is checked by the read above; the fixed version bytes are written
    // whatever its text says.
    exif->_add(undefined_tag(t::FlashpixVersion, G_EXIF_FLASHPIX_BYTES));
    const std::string space = image::_meta_tag_read_string::get(block.get_tag(G_EXIF_COLOR_SPACE));
    // The sRGB and uncalibrated texts map to their codes, and any other text writes 0.
    exif->_add(short_tag(t::ColorSpace, space == G_EXIF_SRGB           ? G_EXIF_SRGB_VALUE
                                        : space == G_EXIF_UNCALIBRATED ? G_EXIF_UNCALIBRATED_VALUE
                                                                       : 0));

    // Fields are added in table order. Rule none is skipped before the lookup, and a field that is
    // absent from the block is simply not written.
    for (const _exif_field& f : exif_fields()) {
        if (f.write == _write_rule::none) continue;
        // Only bad_alloc escapes; any other exception from reading or converting an entry drops
        // that one entry.
        try {
            const auto found = block.find(f.name);
            if (found == block.end()) continue;
            if (_tagbase* tag = field_tag(f, found->second, order)) exif->_add(tag);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            // A malformed entry is left out; the others are still written.
        }
    }

    // The raw pointer goes into the list before exif releases it, so if push_back throws, the IFD
    // is still freed.
    list->push_back(exif.get());
    exif.release();
    // The sub-IFD pseudo-tag is built with a reference to the ExifIFD tag, so both are created
    // before either is handed to ifd0.
    auto holder = std::make_unique<tiff::_tag_uint>(t::ExifIFD, _tagbase::LONG);
    auto ifds = std::make_unique<tiff::_tag_ifds>(*holder);
    ifds->get_ifdlists().push_back(list.get());
    list.release();
    // ifd0 takes ownership of both tags, and these are the only changes made to ifd0.
    ifd0._add(holder.release());
    ifd0._add(ifds.release());
}

}  // namespace vov::io::exif
