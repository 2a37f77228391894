/*
 * Reads an ICC profile from a byte string into an _icc_profile: the header is validated, then
 * every tag-table entry is decoded into a typed record stored under its tag signature. Decoding is
 * table-driven: TAG_SPEC lists the type signatures each tag may carry, TYPE_PARSER maps each type
 * to a parser, and parse_tag combines the two, using separate plug-in columns when g_plugin_build
 * is set. Unlisted tags, disallowed types and types without a parser become placeholder records
 * instead of errors. After the tags, the constructor reads the media white and chooses the
 * adaptation matrix from "chad", a Bradford build or identity.
 */
#include "vivirovar/cmss/icc_profile.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "vivirovar/cmss/bradford.h"
#include "vivirovar/cmss/cmss_errors.h"
#include "vivirovar/cmss/elem_matrix3.h"
#include "vivirovar/cmss/icc_profile_decoders.h"
#include "vivirovar/plugin_build.h"

namespace vov::cmss {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/cmss/icc_profile";

using _record = std::unique_ptr<_tagdata_itf>;

using utils::_byte_cursor;
// The PCS of the profile being read: SPACE_XYZ or SPACE_LAB.
using _pcs_type = color::_colorspace::_type;

// count values of `stride` bytes each from the start of data, read and
// scaled. The whole block must fit in data before anything is allocated
// (the cursor's "Can't decode u8" otherwise).
template <class T, class Read>
std::vector<T> read_block(_byte_cursor data, std::uint64_t count, std::uint64_t stride, Read read,
                          T scale) {
    // The whole block is checked before the vector is sized, so a huge count from corrupt data
    // fails instead of allocating. The cursor is taken by value and the caller's does not move;
    // the block lambda in parselut2 skips afterwards for that reason.
    data.checked_size(count, stride);
    std::vector<T> values(count);
    // Each raw value is converted to T and then scaled, e.g. u16 65535 × kScale16 = 1.0 and u8 128
    // × kScale8 ≈ 0.502.
    for (T& v : values) v = static_cast<T>(read(data)) * scale;
    return values;
}

// Free-function wrappers so the cursor's readers can be passed to read_block as its Read argument.
std::uint8_t read_u8(_byte_cursor& c) { return c.u8(); }
std::uint16_t read_u16(_byte_cursor& c) { return c.u16(); }

// Map full-range 16- and 8-bit samples onto 0..1: 65535 and 255 both become 1.0.
constexpr float kScale16 = 1.0f / 65535.0f;
constexpr float kScale8 = 1.0f / 255.0f;

// Channel counts of a colour table: the format allows 1 to 15.
constexpr unsigned kMaxLutChannels = 15;

struct _lut_channels {
    unsigned in, out;
};

// The channel counts of a table tag (bytes 8 and 9), checked; `grid`, when
// given, receives byte 10 (read before the check).
_lut_channels lut_channels(const _byte_cursor& data, int* grid = nullptr) {
    // A new cursor at byte 8 of the tag; the caller's cursor stays at the tag start.
    _byte_cursor head = icc_tail(data, 8);
    const unsigned in = head.u8();
    const unsigned out = head.u8();
    if (grid) *grid = head.u8();
    // Zero channels and counts above 15 are refused before any table sizes are derived from them.
    if (in == 0 || in > kMaxLutChannels || out == 0 || out > kMaxLutChannels)
        VOV_CMSS_FAIL(cmss_tr("Invalid LUT dimensions"));
    return {in, out};
}

// A new record of a type that keeps its signature.
template <class T>
std::unique_ptr<T> new_record(const std::string& type) {
    auto record = std::make_unique<T>();
    record->type = type;
    return record;
}

// out x the product of the grid sizes, the number of table values; a
// product beyond what `values` can hold in values of `size` bytes is refused
// as soon as it exceeds it.
std::uint64_t table_size(unsigned out, const std::vector<int>& grid, unsigned in,
                         const _byte_cursor& values, std::uint64_t size) {
    // For example, 3 outputs on a 17×17×17 grid gives 3, 51, 867 and then 14739 values. The check
    // follows each factor, and each grid size comes from one byte (at most 255), so the product is
    // refused long before a 64-bit overflow.
    std::uint64_t n = out;
    for (unsigned d = 0; d < in; ++d) {
        // A dimension of 0 or 1 grid points is refused.
        if (grid[d] < 2) VOV_CMSS_FAIL(cmss_tr("Invalid LUT dimensions"));
        n *= static_cast<std::uint64_t>(grid[d]);
        values.checked_size(n, size);
    }
    return n;
}

// ---- parsers: (PCS, type signature, tag data) -> record ----

_record parsenull(_pcs_type, const std::string& type, const _byte_cursor&) {
    // The record keeps the type signature, so a known but undecoded type still reports its name.
    return std::make_unique<_type_unhandled_type>(type);
}

// One triple is read before the length test, then one more each time bytes remain past the 8-byte
// type header.
_record parsexyz(_pcs_type, const std::string&, const _byte_cursor& data) {
    auto record = std::make_unique<_type_xyz>();
    _byte_cursor c = icc_tail(data, 8);
    do {
        record->push_back(read_XYZ(c));
    } while (8 + c.pos() < data.size());
    return record;
}

_record parsesf32(_pcs_type, const std::string& type, const _byte_cursor& data) {
    auto record = std::make_unique<_type_float>(type);
    // Tags under 12 bytes give no values; otherwise the body after the header is read as whole
    // 4-byte s15Fixed16 numbers and a trailing partial number is dropped, e.g. 44 bytes → (44 − 8)
    // / 4 = 9.
    const std::uint64_t count = data.size() >= 12 ? (data.size() - 8) / 4 : 0;
    const std::vector<float> values = read_block(icc_tail(data, 8), count, 4, read_s15f16, 1.0f);
    record->assign(values.begin(), values.end());
    return record;
}

// "curv"; occupied receives the bytes the curve takes (12 + 2n).
_record parsecurve(_pcs_type, const std::string& type, const _byte_cursor& data,
                   std::uint64_t& occupied) {
    auto record = new_record<_type_curve>(type);
    // The entry count sits at byte 8 and the entries start at byte 12.
    const std::uint32_t n = icc_tail(data, 8).u32();
    _byte_cursor values = icc_tail(data, 12);
    // No entries means identity: the parametric form with exponent 1.
    if (n == 0) {
        record->curve = _1dcurve::parametric(1, 1, 0, 0, 1, 0, 0);
        occupied = 12;
    } else if (n == 1) {
        // One entry is a u8Fixed8 exponent (e.g. 2.2), used in the same parametric form.
        record->curve = _1dcurve::parametric(read_u8f8(values), 1, 0, 0, 1, 0, 0);
        occupied = 14;
    } else {
        // The n two-byte entries must fit in the tag before n floats are allocated.
        values.checked_size(n, 2);
        std::vector<float> samples(n);
        // Divided in double, e.g. 32768 → ≈ 0.500008.
        for (float& s : samples) s = static_cast<float>(values.u16() / 65535.0);
        record->curve = _1dcurve::tabulated(std::move(samples));
        // Computed in 64 bits, so 2n cannot wrap for any 32-bit count.
        occupied = 12 + 2 * std::uint64_t(n);
    }
    return record;
}

// Matches the _parser signature by dropping the occupied size.
_record parsecurve(_pcs_type pcs, const std::string& type, const _byte_cursor& data) {
    std::uint64_t occupied = 0;
    return parsecurve(pcs, type, data, occupied);
}

// "para"; occupied receives the bytes the curve takes.
_record parsecurve4(_pcs_type, const std::string& type, const _byte_cursor& data,
                    std::uint64_t& occupied) {
    auto record = new_record<_type_curve>(type);
    // The function number is a u16 at byte 8; the parameters follow from byte 12, four bytes each.
    const unsigned function = icc_tail(data, 8).u16();
    _byte_cursor params = icc_tail(data, 12);
    auto param = [&] { return read_s15f16(params); };
    const float g = param();
    // occupied is 12 header bytes plus four per parameter: function 1 reads g, a, b → 24, function
    // 4 reads seven → 40, and any other number reads only g → 16.
    switch (function) {
        case 1: {
            const float a = param(), b = param();
            // −b/a is the input at which a·x + b reaches zero.
            record->curve = _1dcurve::parametric(g, a, b, 0, 0, 0, -b / a);
            occupied = 24;
            break;
        }
        case 2: {
            const float a = param(), b = param(), c = param();
            record->curve = _1dcurve::parametric(g, a, b, c, 0, c, -b / a);
            occupied = 28;
            break;
        }
        case 3: {
            const float a = param(), b = param(), c = param(), d = param();
            record->curve = _1dcurve::parametric(g, a, b, 0, c, 0, d);
            occupied = 32;
            break;
        }
        case 4: {
            const float a = param(), b = param(), c = param(), d = param();
            const float e = param(), f = param();
            record->curve = _1dcurve::parametric(g, a, b, e, c, f, d);
            occupied = 40;
            break;
        }
        default:
            record->curve = _1dcurve::parametric(g, 1, 0, 0, 0, 0, 0);
            occupied = 16;
            break;
    }
    return record;
}

_record parsecurve4(_pcs_type pcs, const std::string& type, const _byte_cursor& data) {
    std::uint64_t occupied = 0;
    return parsecurve4(pcs, type, data, occupied);
}

_record parselut2(_pcs_type pcs, const std::string& type, const _byte_cursor& data) {
    auto record = new_record<_type_mdlut2>(type);
    int grid = 0;
    const auto [in, out] = lut_channels(data, &grid);

    // The matrix is read only for an XYZ PCS with three inputs; otherwise it stays empty.
    if (pcs == color::_colorspace::SPACE_XYZ && in == 3) {
        const std::vector<float> matrix = read_block(icc_tail(data, 12), 9, 4, read_s15f16, 1.0f);
        record->matrix.assign(matrix.begin(), matrix.end());
    }

    // "mft2" stores its input and output entry counts at byte 48, so its curves start at 52;
    // "mft1" has a fixed 256 entries each and its curves start at 48.
    const bool wide = type == "mft2";
    std::uint64_t n = 256, m = 256;
    _byte_cursor body = icc_tail(data, 48);
    if (wide) {
        n = body.u16();
        m = body.u16();
    }
    const std::uint64_t size = wide ? 2 : 1;
    // read_block works on a copy, so body is advanced explicitly to the next block.
    auto block = [&](std::uint64_t count) {
        std::vector<float> values = wide ? read_block(body, count, 2, read_u16, kScale16)
                                         : read_block(body, count, 1, read_u8, kScale8);
        body.skip(count * size);
        return values;
    };

    // The body holds in input curves of n entries, then the table, then out output curves of m
    // entries, in that order.
    for (unsigned k = 0; k < in; ++k)
        record->input_curves.push_back(_1dcurve::tabulated(block(n)));

    _lutdata& lut = record->lut;
    lut.n_in = in;
    lut.n_out = out;
    // These tags have a single grid size, repeated for every input dimension.
    const std::vector<int> grids(in, grid);
    for (unsigned d = 0; d < in; ++d) lut.grid[d] = static_cast<std::uint64_t>(grid);
    // For example, "mft2" with 3 inputs and outputs on a 17-point grid reads 14739 two-byte
    // values, 29478 bytes.
    lut.values = block(table_size(out, grids, in, body, size));

    for (unsigned k = 0; k < out; ++k)
        record->output_curves.push_back(_1dcurve::tabulated(block(m)));
    return record;
}

// n curves ("curv" or "para") one after another, each padded to 4 bytes.
std::vector<_1dcurve> read_lut4_curves(_pcs_type pcs, const _byte_cursor& data, std::uint64_t n) {
    std::vector<_1dcurve> curves;
    std::uint64_t pos = 0;
    for (std::uint64_t k = 0; k < n; ++k) {
        // Each curve is read from a cursor placed at its own start, so its parser finds its header
        // at byte 0 of that cursor.
        const _byte_cursor curve = icc_tail(data, pos);
        _byte_cursor head = curve;
        const std::string type = read_signature(head);
        std::uint64_t occupied = 0;
        _record record;
        if (type == "curv")
            record = parsecurve(pcs, type, curve, occupied);
        else if (type == "para")
            record = parsecurve4(pcs, type, curve, occupied);
        else
            VOV_CMSS_FAIL("Can't decode curve");
        // Both parsers called above return a _type_curve, which this cast relies on.
        curves.push_back(static_cast<const _type_curve&>(*record).curve);
        // Each curve is padded to four bytes: a "curv" of 3 entries occupies 18 bytes and advances
        // pos by 20.
        pos += (occupied + 3) / 4 * 4;
    }
    return curves;
}

_record parselut4(_pcs_type pcs, const std::string& type, const _byte_cursor& data) {
    auto record = new_record<_type_lutAB>(type);
    const auto [in, out] = lut_channels(data);
    // Five u32 offsets from byte 12, each counted from the tag start; an offset of zero marks the
    // stage as absent.
    _byte_cursor offsets = icc_tail(data, 12);
    const std::uint64_t b_offset = offsets.u32();
    const std::uint64_t matrix_offset = offsets.u32();
    const std::uint64_t m_offset = offsets.u32();
    const std::uint64_t clut_offset = offsets.u32();
    const std::uint64_t a_offset = offsets.u32();

    // A curves sit on the input side of "mAB " but on the output side of "mBA ", so their count
    // follows in or out accordingly; B curves take the other count.
    const bool a2b = type == "mAB ";
    const std::uint64_t a_count = a2b ? in : out;
    const std::uint64_t b_count = a2b ? out : in;
    auto curves_at = [&](std::uint64_t offset, std::uint64_t count) {
        return read_lut4_curves(pcs, icc_tail(data, offset), count);
    };
    if (a_offset != 0) record->a_curves = curves_at(a_offset, a_count);
    if (b_offset != 0) record->b_curves = curves_at(b_offset, b_count);
    // M curves lie next to the B curves and share their count.
    if (m_offset != 0) record->m_curves = curves_at(m_offset, b_count);

    _lutdata& lut = record->lut;
    if (clut_offset != 0) {
        const _byte_cursor clut = icc_tail(data, clut_offset);
        // One grid byte for each of 16 possible inputs; only the first in are used.
        const std::vector<int> grids = read_block(clut, 16, 1, read_u8, 1);
        // A precision byte of 1 means 8-bit values; any other value means 16-bit.
        const bool narrow = icc_tail(clut, 16).u8() == 1;
        const std::uint64_t size = narrow ? 1 : 2;
        const _byte_cursor values = icc_tail(clut, 20);
        const std::uint64_t count = table_size(out, grids, in, values, size);
        lut.n_in = in;
        lut.n_out = out;
        for (unsigned d = 0; d < in; ++d) lut.grid[d] = static_cast<std::uint64_t>(grids[d]);
        lut.values = narrow ? read_block(values, count, 1, read_u8, kScale8)
                            : read_block(values, count, 2, read_u16, kScale16);
    } else {
        // Zero counts and empty values mark a tag without a colour table.
        lut.n_in = 0;
        lut.n_out = 0;
    }

    if (matrix_offset != 0) {
        // Twelve s15Fixed16 numbers: the first nine form the matrix and the last three the offset.
        const std::vector<float> numbers =
            read_block(icc_tail(data, matrix_offset), 12, 4, read_s15f16, 1.0f);
        record->matrix.assign(numbers.begin(), numbers.begin() + 9);
        record->offset.assign(numbers.begin() + 9, numbers.end());
    }
    return record;
}

// ---- tables ----

using _parser = _record (*)(_pcs_type, const std::string&, const _byte_cursor&);

// Each type signature with its parser, in the library and in the plug-in.
// The plug-in reads no multi-element LUTs and no "para" (no parser: such a
// type is not allowed for any tag either) and does not decode "sf32".
struct _type_parser_row {
    // The type signature; the sentinel row has an empty one.
    std::string_view type;
    _parser parser;
    // Null means the plug-in does not read this type at all; parse_tag then reports it as an
    // incorrect type for every tag.
    _parser plugin_parser;
};

// The final empty row ends the search in find_type. A parsenull entry keeps a known type as an
// unhandled record.
constexpr _type_parser_row TYPE_PARSER[] = {
    {"crdi", parsenull, parsenull},    {"curv", parsecurve, parsecurve},
    {"data", parsenull, parsenull},    {"dtim", parsenull, parsenull},
    {"devs", parsenull, parsenull},    {"mft2", parselut2, parselut2},
    {"mft1", parselut2, parselut2},    {"mAB ", parselut4, nullptr},
    {"mBA ", parselut4, nullptr},      {"meas", parsenull, parsenull},
    {"ncol", parsenull, parsenull},    {"ncl2", parsenull, parsenull},
    {"para", parsecurve4, nullptr},    {"pseq", parsenull, parsenull},
    {"rcs2", parsenull, parsenull},    {"sf32", parsesf32, parsenull},
    {"scrn", parsenull, parsenull},    {"sig ", parsenull, parsenull},
    {"desc", parsenull, parsenull},    {"text", parsenull, parsenull},
    {"uf32", parsenull, parsenull},    {"bfd ", parsenull, parsenull},
    {"ui16", parsenull, parsenull},    {"ui32", parsenull, parsenull},
    {"ui64", parsenull, parsenull},    {"ui08", parsenull, parsenull},
    {"view", parsenull, parsenull},    {"XYZ ", parsexyz, parsexyz},
    {"", nullptr, nullptr},
};

// The row of a type signature, or null.
const _type_parser_row* find_type(std::string_view type) {
    for (const _type_parser_row* row = TYPE_PARSER; !row->type.empty(); ++row)
        if (row->type == type) return row;
    return nullptr;
}

_parser parser_of(const _type_parser_row& row) {
    // The plug-in column is chosen once per build by g_plugin_build.
    return g_plugin_build ? row.plugin_parser : row.parser;
}

// The types each tag may have. The TRC tags take parametric curves as well
// as sampled ones: ICC v4 matrix/TRC profiles store their tone curves as
// "para". The plug-in does not know "chad".
struct _tag_spec_row {
    std::string_view tag;
    // Up to three allowed types; unused slots are empty and never match.
    std::string_view types[3];
    // False hides the tag from the plug-in, which reports it as an unknown tag.
    bool in_plugin = true;
};

// The final empty row ends the search in parse_tag.
constexpr _tag_spec_row TAG_SPEC[] = {
    {"A2B0", {"mft1", "mft2", "mAB "}}, {"A2B1", {"mft1", "mft2", "mAB "}},
    {"A2B2", {"mft1", "mft2", "mAB "}}, {"bXYZ", {"XYZ "}},
    {"bTRC", {"curv", "para"}},         {"B2A0", {"mft1", "mft2", "mBA "}},
    {"B2A1", {"mft1", "mft2", "mBA "}}, {"B2A2", {"mft1", "mft2", "mBA "}},
    {"calt", {"dtim"}},                 {"targ", {"text"}},
    {"chrm", {"chrm"}},                 {"chad", {"sf32"}, false},
    {"cprt", {"text"}},                 {"crdi", {"crdi"}},
    {"dmnd", {"desc"}},                 {"dmdd", {"desc"}},
    {"devs", {"devs"}},                 {"gamt", {"mft1", "mft2", "mBA "}},
    {"kTRC", {"curv", "para"}},         {"gXYZ", {"XYZ "}},
    {"gTRC", {"curv", "para"}},         {"lumi", {"XYZ "}},
    {"meas", {"meas"}},                 {"bkpt", {"XYZ "}},
    {"wtpt", {"XYZ "}},                 {"ncol", {"ncol"}},
    {"ncl2", {"ncl2"}},                 {"resp", {"rcs2"}},
    {"pre0", {"mft1", "mft2", "mBA "}}, {"pre1", {"mft1", "mft2", "mBA "}},
    {"pre2", {"mft1", "mft2", "mBA "}}, {"desc", {"desc"}},
    {"pseq", {"pseq"}},                 {"psd0", {"data"}},
    {"psd1", {"data"}},                 {"psd2", {"data"}},
    {"ps2s", {"data"}},                 {"ps2i", {"data"}},
    {"rXYZ", {"XYZ "}},                 {"rTRC", {"curv", "para"}},
    {"scrd", {"desc"}},                 {"scrn", {"scrn"}},
    {"tech", {"sig "}},                 {"bfd ", {"bfd "}},
    {"vued", {"desc"}},                 {"view", {"view"}},
    {"", {}},
};

// One record for one tag-table entry; throws only on malformed data of a
// decoded tag.
_record parse_tag(_pcs_type pcs, const std::string& tag, const _byte_cursor& data) {
    // The outcomes are checked in order: an unlisted tag, or one hidden from the plug-in, gives
    // _type_unknown_tag; a type not allowed for the tag, or one this build cannot read, gives
    // _type_incorrect_type; an allowed type missing from TYPE_PARSER, such as "chrm", gives
    // _type_unknown_type; anything else is parsed.
    const _tag_spec_row* spec = TAG_SPEC;
    while (!spec->tag.empty() && spec->tag != tag) ++spec;
    if (spec->tag.empty() || (g_plugin_build && !spec->in_plugin))
        return std::make_unique<_type_unknown_tag>(tag);

    // Read from a copy, so the parser still receives data positioned at the tag start.
    _byte_cursor head = data;
    const std::string type = read_signature(head);
    const auto allowed = std::find_if(std::begin(spec->types), std::end(spec->types),
                                      [&](std::string_view t) { return !t.empty() && t == type; });
    // A type this build does not read at all is allowed for no tag.
    const _type_parser_row* row = find_type(type);
    if (allowed == std::end(spec->types) || (row && !parser_of(*row)))
        return std::make_unique<_type_incorrect_type>(type);
    if (!row) return std::make_unique<_type_unknown_type>(type);
    return parser_of(*row)(pcs, type, data);
}

// A default-built matrix element, converted to the plain matrix form stored in adaptation.
_genmatrix identity_matrix() {
    const std::unique_ptr<_elem_matrix3_itf> identity(create_matrix3());
    return static_cast<_genmatrix>(*identity);
}

}  // namespace

_tagdata_itf::~_tagdata_itf() = default;

// "XYZ " is fixed; the other records return the signature they were created with.
std::string _type_xyz::signature() const { return "XYZ "; }
std::string _type_float::signature() const { return type; }
std::string _type_curve::signature() const { return type; }
std::string _type_mdlut2::signature() const { return type; }
std::string _type_lutAB::signature() const { return type; }
std::string _type_unknown_tag::signature() const { return text; }
std::string _type_incorrect_type::signature() const { return text; }
std::string _type_unknown_type::signature() const { return text; }
std::string _type_unhandled_type::signature() const { return text; }

void throw_missing_tag(const std::string& tag) {
    // The pattern is used as stored, not translated.
    VOV_CMSS_FAIL((utils::_mformat("Bad profile: invalid or missing tag ''{0}'") % tag).str());
}

_byte_cursor icc_profile_bytes(const std::string& bytes) {
    // The header must be present before the declared size can be read from it.
    if (bytes.size() < icc_layout::HEADER) VOV_CMSS_FAIL(cmss_tr("Bad ICC profile data"));
    const _byte_cursor all = icc_cursor(utils::as_bytes(bytes));
    const std::uint64_t size = icc_tail(all, icc_layout::SIZE).u32();
    // A profile may declare less than the bytes given but never more; the returned cursor covers
    // exactly the declared length.
    if (bytes.size() < size) VOV_CMSS_FAIL(cmss_tr("Invalid ICC profile (too short)"));
    return all.sub(0, size);
}

void for_each_icc_tag(const _byte_cursor& profile, const _tag_visitor& visit) {
    _byte_cursor table = icc_tail(profile, icc_layout::TAG_COUNT);
    // A u32 count, then twelve-byte entries: signature, offset, length.
    const std::uint32_t count = table.u32();
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string tag = read_signature(table);
        const std::uint64_t offset = table.u32();
        const std::uint64_t length = table.u32();
        // offset and length are u32 values summed in 64 bits, so the range test cannot wrap.
        if (offset + length > profile.size())
            VOV_CMSS_FAIL(cmss_format("Tag data for ''{0}'' is out of range", tag));
        // Each visit sees a cursor over just that tag's bytes.
        visit(tag, profile.sub(offset, length));
    }
}

_icc_profile::_icc_profile(const std::string& bytes) {
    // From here on the profile is as long as it declares; trailing bytes are
    // ignored.
    const _byte_cursor profile = icc_profile_bytes(bytes);
    // Read from the full input; icc_profile_bytes has already checked that it holds the header.
    _byte_cursor version_byte = icc_tail(icc_cursor(utils::as_bytes(bytes)), icc_layout::VERSION);
    version = read_versionmajor(version_byte);
    auto field = [&](std::uint64_t offset) { return icc_tail(profile, offset); };

    _byte_cursor magic = field(icc_layout::MAGIC);
    if (read_signature(magic) != "acsp") VOV_CMSS_FAIL(cmss_tr("Wrong ICC profile signature"));

    _byte_cursor class_field = field(icc_layout::DEVICE_CLASS);
    device_class = read_deviceclass(class_field);
    if (device_class == G_ICC_NO_CLASS) VOV_CMSS_FAIL(cmss_tr("Unknown ICC profile device class"));

    _byte_cursor space_field = field(icc_layout::DATA_SPACE);
    data_space = read_colorspace(space_field);
    if (data_space == G_ICC_NO_SPACE) VOV_CMSS_FAIL(cmss_tr("Incorrect ICC profile data colorspace"));
    // The channel count follows from the data colour space.
    channels = static_cast<std::uint64_t>(color::_colorspace::datacount(data_space));

    _byte_cursor pcs_field = field(icc_layout::PCS);
    pcs = read_colorspace(pcs_field);
    if (pcs != color::_colorspace::SPACE_XYZ && pcs != color::_colorspace::SPACE_LAB)
        VOV_CMSS_FAIL(cmss_tr("Incorrect ICC profile PCS"));

    for_each_icc_tag(profile, [&](const std::string& tag, const _byte_cursor& data) {
        // A second entry with the same signature is refused rather than replacing the first.
        if (tags.count(tag)) VOV_CMSS_FAIL(cmss_format("Duplicated tag ''{0}''", tag));
        tags[tag] = parse_tag(pcs, tag, data);
    });

    // The media white is read before the adaptation choice below needs it.
    media_white = get_xyz("wtpt");

    const std::uint32_t flags = field(icc_layout::FLAGS).u32();

    // A "chad" of fewer than nine values cannot be a matrix: treated as absent.
    const _type_float* chad = find<_type_float>("chad");
    // A "chad" tag wins; otherwise device class 1 or bit 0 of the header flags selects a Bradford
    // matrix from media_white to pcs_white; otherwise no adaptation is applied.
    if (chad && chad->size() >= 9) {
        adaptation.assign(chad->begin(), chad->begin() + 9);
    } else if (device_class == 1 || (flags & 1u) != 0) {
        const std::unique_ptr<_elem_matrix3_itf> bradford(build_bradford(media_white, pcs_white));
        adaptation = static_cast<_genmatrix>(*bradford);
    } else {
        adaptation = identity_matrix();
    }
}

_icc_profile::~_icc_profile() = default;

const _1dcurve& _icc_profile::get_curve(const std::string& tag) const {
    return get<_type_curve>(tag).curve;
}

const _xyz& _icc_profile::get_xyz(const std::string& tag) const {
    // An "XYZ " record may hold several triples; the first one is returned.
    return get<_type_xyz>(tag).front();
}

}  // namespace vov::cmss
