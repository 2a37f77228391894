/*
 * Turns the tags of IFD0 and the EXIF IFD into readable block entries by walking the rows of
 * exif_fields() once. _reader::create seeks to the offset in IFD0's ExifIFD tag, and the base
 * class parses the IFD found there. get_meta then hands each row to a short-lived _field_reader
 * bound to the IFD that row names. That reader dispatches on the row's read rule and puts zero,
 * one or two entries into the shared output. Any error other than running out of memory stays
 * inside its row, so a bad tag costs only its own entry. The byte order captured at construction
 * decides how UserComment text and CFAPattern counts are decoded.
 */
#include "vivirovar/io/exif_read.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "vivirovar/io/exif_tables.h"
#include "vivirovar/iobase/tiff_tags.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta/meta_adapter_rational.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/utils/byte_cursor.h"
#include "vivirovar/utils/charconv.h"
#include "zuzivu/utils/mformat.h"

namespace vov::io::exif {

namespace {

using image::_meta_collection;
using image::_meta_tag;
using tiff::_tagbase;
using utils::_charconv;

// Each byte becomes one wide character, so text bytes above 127 map to single code points.
_meta_tag latin1_tag(const std::string& bytes) {
    return image::_meta_tag_write_string::create_tag(_charconv::latin12wcs(bytes));
}

// Only the first rational counts, and its sign is kept apart from the numerator, so the result is
// sign times numerator over the stored denominator. at(0) throws on an empty list, which drops the
// entry or gives the default through rational().
image::_rational first_rational(const _tagbase& tag) {
    const _tagbase::_rational& r = tag.get_rational().at(0);
    return {long(r.sign) * long(r.numerator), r.denominator};
}

// at(0) throws for a tag with no strings, so such a tag gives no entry.
const std::string& first_string(const _tagbase& tag) { return tag.get_string().at(0); }

// Builds the entries of one field from its IFD.
class _field_reader {
public:
    // Holds references only, so the row, the IFD and the output must outlive run(); get_meta
    // builds and runs each reader within one expression.
    _field_reader(const _exif_field& field, const tiff::_ifd& ifd, basic_types::_endian_type order,
                  _meta_collection& out)
        : f_(field), ifd_(ifd), order_(order), out_(out) {}

    void run() {
        switch (f_.read) {
            case _read_rule::none:
                break;
            case _read_rule::rational:
                put(image::_meta_tag_write_rational::create_tag(rational()));
                break;
            case _read_rule::text:
                put(latin1_tag(first_string(tag())));
                break;
            case _read_rule::date: {
                const std::string& date = first_string(tag());
                // Only the exact blank date is dropped; any other text, even a malformed one, is
                // kept as it is.
                if (date != G_EXIF_BLANK_DATE) put(latin1_tag(date));
                break;
            }
            case _read_rule::bytes_text:
                put(latin1_tag(tag().get_undefined()));
                break;
            case _read_rule::enumerated:
                put(latin1_tag(enum_text(f_.table, value())));
                break;
            case _read_rule::flash:
                // Bit 7 is dropped before the lookup, so 0xD9 (217) reads as 89, "Flash fired,
                // auto mode, red-eye reduction mode"; an unlisted result gives "reserved".
                put(latin1_tag(enum_text(f_.table, value() & 0x7Fu)));
                break;
            case _read_rule::unit:
                put(latin1_tag(unit_text(value())));
                break;
            case _read_rule::color_space:
                put(latin1_tag(color_space(value())));
                break;
            case _read_rule::integer:
                put(image::_meta_tag_write_int::create_tag(int(value())));
                break;
            case _read_rule::integer_list: {
                const std::vector<unsigned>& values = tag().get_unsigned();
                // An empty value list gives no entry rather than an empty integer list.
                if (!values.empty())
                    put(image::_meta_tag_write_int::create_tag(
                        std::vector<int>(values.begin(), values.end())));
                break;
            }
            case _read_rule::copyright:
                copyright();
                break;
            case _read_rule::components:
                put(latin1_tag(components(tag().get_undefined())));
                break;
            case _read_rule::comment:
                comment(tag().get_undefined());
                break;
            case _read_rule::subject_area:
                put(latin1_tag(subject_area(tag().get_unsigned())));
                break;
            case _read_rule::subject_location: {
                const std::vector<unsigned>& v = tag().get_unsigned();
                // Fewer than two values give no entry, and values after the first two are ignored.
                if (v.size() >= 2) put(latin1_tag((utils::_mformat(G_EXIF_LOCATION) % v[0] % v[1]).str()));
                break;
            }
            case _read_rule::file_source:
                put(latin1_tag(single_byte_text(G_EXIF_DSC_BYTE, G_EXIF_DSC)));
                break;
            case _read_rule::scene_type:
                put(latin1_tag(single_byte_text(G_EXIF_DIRECT_PHOTO_BYTE, G_EXIF_DIRECT_PHOTO)));
                break;
            case _read_rule::cfa_pattern:
                put(image::_meta_tag_write_int::create_tag(cfa_pattern(tag().get_undefined())));
                break;
        }
    }

private:
    const _tagbase& tag() const { return ifd_.find_tag(f_.tag); }
    void put(const _meta_tag& tag) { out_.put_tag(f_.name, tag); }
    bool has_default() const { return f_.default_value != G_NO_DEFAULT; }

    unsigned value() const {
        // With a default, the default is passed to find_uint; for example, a missing
        // ResolutionUnit reads as 2 and becomes "Inch".
        return has_default() ? ifd_.find_uint(f_.tag, unsigned(f_.default_value))
                             : ifd_.find_uint(f_.tag);
    }

    // A rational field with a default also takes it for an unreadable tag.
    image::_rational rational() const {
        if (!has_default()) return first_rational(tag());
        try {
            return first_rational(tag());
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            return {long(f_.default_value), 1};
        }
    }

    static std::string color_space(unsigned v) {
        if (v == G_EXIF_SRGB_VALUE) return G_EXIF_SRGB;
        if (v == G_EXIF_UNCALIBRATED_VALUE) return G_EXIF_UNCALIBRATED;
        // Any other value keeps its number, so 2 gives "reserved (2)".
        return (utils::_mformat("reserved ({0})") % v).str();
    }

    // The photographer part is the first string (one blank counts as
    // empty), the editor part the second when there are exactly two.
    void copyright() {
        const std::vector<std::string>& parts = tag().get_string();
        std::string photographer = parts.empty() ? std::string() : parts[0];
        if (photographer == " ") photographer.clear();
        // With one string, or with three or more, no editor entry is made. Both entries go in
        // under their own names, not under the row's name.
        const std::string editor = parts.size() == 2 ? parts[1] : std::string();
        if (!photographer.empty()) out_.put_tag(G_EXIF_PHOTOGRAPHER_COPYRIGHT, latin1_tag(photographer));
        if (!editor.empty()) out_.put_tag(G_EXIF_EDITOR_COPYRIGHT, latin1_tag(editor));
    }

    // One word per byte, at most four; placeholders of missing bytes stay.
    static std::string components(const std::string& bytes) {
        utils::_mformat text(G_EXIF_COMPONENTS_PATTERN);
        constexpr unsigned kWords = sizeof G_EXIF_COMPONENTS / sizeof G_EXIF_COMPONENTS[0];
        for (std::size_t k = 0; k < bytes.size() && k < 4; ++k) {
            const unsigned b = static_cast<unsigned char>(bytes[k]);
            // Bytes 0 to 6 pick a word, so bytes 1 2 3 0 give "Y Cb Cr -"; byte 7 or higher gives
            // "reserved".
            text %= b < kWords ? G_EXIF_COMPONENTS[b] : G_EXIF_RESERVED;
        }
        return text.str();
    }

    // An 8-byte character code, then the text.
    void comment(const std::string& bytes) {
        // A comment shorter than its code field gives no entry.
        if (bytes.size() < G_EXIF_CODE_SIZE) return;
        const std::string field = bytes.substr(0, G_EXIF_CODE_SIZE);
        // The code is the 8-byte field cut at its first NUL, so "UNICODE" followed by one NUL
        // compares equal to G_EXIF_CODE_UNICODE.
        const std::string code = field.substr(0, field.find('\0'));
        const std::string data = bytes.substr(G_EXIF_CODE_SIZE);
        // UNICODE text is UCS-2 in the structure's byte order; every other code, ASCII and unknown
        // codes alike, is read as Latin-1.
        if (code == G_EXIF_CODE_UNICODE) {
            const auto order = order_ == basic_types::ENDIAN_BIG ? _charconv::UCS2_BIG_ENDIAN
                                                                 : _charconv::UCS2_LITTLE_ENDIAN;
            put(image::_meta_tag_write_string::create_tag(_charconv::ucs22wcs(data, order)));
        } else {
            put(latin1_tag(data));
        }
    }

    static std::string subject_area(const std::vector<unsigned>& v) {
        // The number of values chooses the shape; any count other than 2, 3 or 4, zero included,
        // gives "unknown".
        switch (v.size()) {
            case 2:
                return (utils::_mformat(G_EXIF_AREA_POINT) % v[0] % v[1]).str();
            case 3:
                return (utils::_mformat(G_EXIF_AREA_CIRCLE) % v[0] % v[1] % v[2]).str();
            case 4:
                return (utils::_mformat(G_EXIF_AREA_RECTANGLE) % v[0] % v[1] % v[2] % v[3]).str();
            default:
                return G_EXIF_AREA_UNKNOWN;
        }
    }

    std::string single_byte_text(unsigned char byte, const char* text) const {
        const std::string& bytes = tag().get_undefined();
        // Anything but exactly one byte equal to the expected one, an empty tag included, gives
        // "reserved".
        return bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) == byte ? text
                                                                                 : G_EXIF_RESERVED;
    }

    // H and V as 16-bit counts in the structure's byte order, then H x V bytes.
    std::vector<int> cfa_pattern(const std::string& bytes) const {
        utils::_byte_cursor cur(utils::as_bytes(bytes),
                                order_ == basic_types::ENDIAN_BIG ? utils::_byte_order::big
                                                                  : utils::_byte_order::little,
                                basic_types::impl::throw_read_error);
        const unsigned h = cur.u16();
        const unsigned v = cur.u16();
        // The product is formed in 64 bits, so two 16-bit counts cannot overflow before
        // checked_size sees it. For example, big-endian bytes 00 02 00 02 followed by four bytes
        // give h = 2, v = 2, n = 4 and the list {2, 2, b0, b1, b2, b3}.
        const std::size_t n = cur.checked_size(std::uint64_t(h) * v, 1);
        std::vector<int> list{int(h), int(v)};
        list.reserve(n + 2);
        for (std::size_t k = 0; k < n; ++k) list.push_back(cur.u8());
        return list;
    }

    const _exif_field& f_;
    const tiff::_ifd& ifd_;
    basic_types::_endian_type order_;
    _meta_collection& out_;
};

}  // namespace

// The base class parses the IFD at the reader's current position, so create must seek first. The
// byte order is captured here for comment and cfa_pattern.
_reader::_reader(const tiff::_ifd& parent, basic_types::_reader& reader)
    : tiff::_ifd(reader), parent_(parent), order_(reader.get_endianness()) {}

_reader::~_reader() = default;

_reader* _reader::create(const tiff::_ifd& parent, basic_types::_reader& reader) {
    const unsigned offset = parent.find_uint(tiff::tags::ExifIFD);
    // The stream's error state is cleared before seeking, because seekg fails while failbit is
    // set.
    reader->clear();
    reader->seekg(std::streamoff(offset));
    return new _reader(parent, reader);
}

image::_meta_collection _reader::get_meta(bool compressed) const {
    _meta_collection out;
    // Rows are read in table order, which becomes the order of the block's entries;
    // compressed-only rows are skipped for uncompressed data.
    for (const _exif_field& f : exif_fields()) {
        if (f.compressed_only && !compressed) continue;
        // ifd0 rows are looked up in the parent IFD, all other rows in this EXIF IFD.
        const tiff::_ifd& ifd = f.ifd == _exif_ifd::ifd0 ? parent_ : *this;
        try {
            _field_reader(f, ifd, order_, out).run();
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            // A missing or malformed tag drops its entry only.
        }
    }
    return out;
}

image::_meta_collection _reader::get_meta(const tiff::_ifd& parent, basic_types::_reader& reader,
                                          bool compressed) {
    // The unique_ptr frees the object from create even when get_meta throws.
    const std::unique_ptr<_reader> exif(create(parent, reader));
    return exif->get_meta(compressed);
}

// The pointer refers into this IFD and is valid only while this reader lives.
const tiff::_tagbase* _reader::get_makernote() const { return &find_tag(tiff::tags::MakerNote); }

}  // namespace vov::io::exif
