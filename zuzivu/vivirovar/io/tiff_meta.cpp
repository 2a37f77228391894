/*
 * Converts tags between a TIFF directory and named metadata. `_tiff_meta` reads the directory's
 * size, photometric, compression, resolution, text and page tags into named tags, as readable text
 * where a number stands for a choice. `_write_tiff_meta` adds text tags, Software and the
 * resolution to a directory, taking them from the generic metadata's TIFF block and its DPI tag.
 * Every tag is handled in its own `guarded` step, so a tag that is absent or malformed drops out
 * without stopping the rest.
 */
#include "vivirovar/io/tiff_meta.h"

#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "vivirovar/init.h"
#include "vivirovar/io/exif_tables.h"
#include "vivirovar/iobase/tiff_tags.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta/meta_adapter_rational.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/utils/charconv.h"
#include "zuzivu/utils/mformat.h"

namespace vov::io {

namespace {

namespace t = tiff::tags;
using exif::_enum_entry;
using image::_meta_tag;
using tiff::_tagbase;

// Photometric codes and their names; a code not listed here reads as "Unknown (n)" through
// value_text.
constexpr _enum_entry kPhotometric[] = {
    {0, "WhiteIsZero"}, {1, "BlackIsZero"},       {2, "RGB"},  {3, "Palette color"},
    {4, "Transparency Mask"}, {5, "CMYK"}, {6, "YCbCr"}, {8, "CIELab"},
};

constexpr _enum_entry kCompression[] = {
    {1, "Uncompressed"}, {2, "CCITT 1D"}, {3, "Group 3 Fax"}, {4, "Group 4 Fax"},
    {5, "LZW"},          {6, "JPEG"},     {32773, "PackBits"},
};

// Fallbacks: compression 1 when the tag is absent on reading, inch as the unit on both sides, and
// 72 per unit when writing with no resolution given.
constexpr unsigned kCompressionDefault = 1;
constexpr unsigned kUnitInch = 2;
constexpr unsigned kDefaultResolution = 72;
// A first PageNumber value of this says there is no page number.
constexpr unsigned kNoPage = 65536;

// Text tags are all read into the metadata; only those with `written` set are copied back when
// writing.
struct _text_tag {
    const char* name;
    tiff::tags::tag_id tag;
    bool written;  // written back by _write_tiff_meta
};

constexpr _text_tag kTexts[] = {
    {"DocumentName", t::DocumentName, true}, {"PageName", t::PageName, true},
    {"TargetPrinter", t::TargetPrinter, false}, {"ImageDescription", t::ImageDescription, true},
    {"Make", t::Make, true},                  {"Model", t::Model, true},
    {"Software", t::Software, false},         {"DateTime", t::DateTime, true},
    {"Artist", t::Artist, false},             {"HostComputer", t::HostComputer, false},
    {"Copyright", t::Copyright, true},
};

constexpr const char* kWidth = "Width";
constexpr const char* kHeight = "Height";
constexpr const char* kPhotometricName = "PhotometricInterpretation";
constexpr const char* kCompressionName = "Compression";
constexpr const char* kXResolution = "XResolution";
constexpr const char* kYResolution = "YResolution";
constexpr const char* kResolutionUnit = "ResolutionUnit";
constexpr const char* kPageNumber = "PageNumber";
constexpr const char* kPageTotal = "PageTotal";

// Linear search of the table: a Compression of 7, which is not listed, gives "Unknown (7)".
std::string value_text(exif::_enum_table table, unsigned value) {
    for (const _enum_entry& e : table)
        if (e.value == value) return e.text;
    return (utils::_mformat("Unknown ({0})") % value).str();
}

_meta_tag latin1_tag(const std::string& bytes) {
    return image::_meta_tag_write_string::create_tag(utils::_charconv::latin12wcs(bytes));
}

// Runs one step; a failure skips that step alone.
template <class F>
void guarded(F&& step) {
    // Out of memory is thrown on, so it is never taken for a missing tag; any other exception ends
    // only this step.
    try {
        step();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // A missing or malformed tag is skipped; the others are still handled.
    }
}

// Splits the sign from the magnitude, since the TIFF rational keeps them apart: -3/2 becomes {-1,
// 3, 2}. Negating in unsigned arithmetic keeps the most negative numerator from overflowing.
_tagbase::_rational to_tiff(const image::_rational& r) {
    const bool negative = r.numerator < 0;
    const unsigned long magnitude = negative ? 0UL - static_cast<unsigned long>(r.numerator)
                                             : static_cast<unsigned long>(r.numerator);
    return {negative ? -1 : 1, unsigned(magnitude), unsigned(r.denominator)};
}

}  // namespace

_tiff_meta::_tiff_meta(const tiff::_ifd& ifd) {
    // Each tag is its own step, so an absent ImageLength leaves out Height alone.
    guarded([&] { put_tag(kHeight, image::_meta_tag_write_int::create_tag(int(ifd.find_uint(t::ImageLength)))); });
    guarded([&] { put_tag(kWidth, image::_meta_tag_write_int::create_tag(int(ifd.find_uint(t::ImageWidth)))); });
    guarded([&] {
        put_tag(kPhotometricName, latin1_tag(value_text(kPhotometric, ifd.find_uint(t::PhotometricInterpretation))));
    });
    guarded([&] {
        put_tag(kCompressionName,
                latin1_tag(value_text(kCompression, ifd.find_uint(t::Compression, kCompressionDefault))));
    });
    // Takes the first rational of the tag and turns it into sign times numerator over denominator:
    // {-1, 300, 1} becomes -300/1.
    for (auto [name, id] : {std::pair{kXResolution, t::XResolution}, std::pair{kYResolution, t::YResolution}}) {
        guarded([&, name = name, id = id] {
            const _tagbase::_rational& r = ifd.find_tag(id).get_rational().at(0);
            put_tag(name, image::_meta_tag_write_rational::create_tag(
                              image::_rational(long(r.sign) * long(r.numerator), r.denominator)));
        });
    }
    guarded([&] { put_tag(kResolutionUnit, latin1_tag(exif::unit_text(ifd.find_uint(t::ResolutionUnit, kUnitInch)))); });
    // Only the first string of a text tag is kept.
    for (const _text_tag& text : kTexts)
        guarded([&] { put_tag(text.name, latin1_tag(ifd.find_tag(text.tag).get_string().at(0))); });
    // {2, 5} gives PageNumber 2 and PageTotal 5; a first value of 65536 gives neither.
    guarded([&] {
        const std::vector<unsigned>& pages = ifd.find_tag(t::PageNumber).get_unsigned();
        if (pages.empty() || pages[0] == kNoPage) return;
        put_tag(kPageNumber, image::_meta_tag_write_int::create_tag(int(pages[0])));
        // A single value has no total.
        if (pages.size() > 1) put_tag(kPageTotal, image::_meta_tag_write_int::create_tag(int(pages[1])));
    });
}

_tiff_meta::~_tiff_meta() { clear(); }

_write_tiff_meta::_write_tiff_meta(tiff::_ifd& ifd, const image::_generic_image_meta& meta) {
    // Without a TIFF block, only Software and the resolution are written, the resolution as 72 per
    // inch unless a DPI tag is present.
    const auto blocks = meta.get_format_blocks().find(G_TIFF_BLOCK);
    const image::_meta_collection* block =
        blocks == meta.get_format_blocks().end() ? nullptr : &blocks->second;

    auto add_text = [&](tiff::tags::tag_id id, const std::string& text) {
        auto tag = std::make_unique<tiff::_tag_string>(id, _tagbase::ASCII);
        tag->get_string().push_back(text);
        ifd._add(tag.release());
    };

    if (block) {
        for (const _text_tag& text : kTexts) {
            if (!text.written) continue;
            guarded([&] { add_text(text.tag, image::_meta_tag_read_string::get(block->get_tag(text.name))); });
        }
    }
    // Software is written whether or not a block exists, and outside `guarded`, so a failure here
    // leaves the constructor.
    add_text(t::Software, (utils::_mformat("ZUZIvu version {0}") % get_library_version()).str());

    // Order of precedence: the defaults, then the block's unit and resolutions, then the DPI tag,
    // which overrides both resolutions and forces inches.
    unsigned unit = kUnitInch;
    _tagbase::_rational x(kDefaultResolution, 1), y(kDefaultResolution, 1);
    if (block) {
        guarded([&] {
            unit = exif::enum_value(exif::G_RESOLUTION_UNITS,
                                    image::_meta_tag_read_string::get(block->get_tag(kResolutionUnit)), kUnitInch);
        });
        guarded([&] { x = to_tiff(image::_meta_tag_read_rational::get(block->get_tag(kXResolution))); });
        guarded([&] { y = to_tiff(image::_meta_tag_read_rational::get(block->get_tag(kYResolution))); });
    }
    guarded([&] {
        const float dpi = image::_meta_tag_read_float::get(meta.get_tag(image::VOV_META_DPI));
        // The DPI is cut to a whole number, so 299.7 is written as 299/1. NaN fails the range test
        // and returns, keeping the values set before.
        const double whole = std::trunc(double(dpi));
        // Values a 32-bit rational cannot hold keep the resolution before.
        if (!(std::fabs(whole) <= 4294967295.0)) return;
        x = y = _tagbase::_rational(whole < 0 ? -1 : 1, unsigned(std::fabs(whole)), 1);
        unit = kUnitInch;
    });

    // The unit is added as a SHORT tag, then X and Y as one RATIONAL each, all holding the same
    // resolution when DPI set them.
    auto unit_tag = std::make_unique<tiff::_tag_uint>(t::ResolutionUnit, _tagbase::SHORT);
    unit_tag->get_unsigned().push_back(unit);
    ifd._add(unit_tag.release());
    for (auto [id, value] : {std::pair{t::XResolution, x}, std::pair{t::YResolution, y}}) {
        auto tag = std::make_unique<tiff::_tag_rational>(id, _tagbase::RATIONAL);
        tag->get_rational().push_back(value);
        ifd._add(tag.release());
    }
}

}  // namespace vov::io
