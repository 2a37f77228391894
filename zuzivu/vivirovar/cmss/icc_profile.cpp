#include "vivirovar/cmss/icc_profile.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "vivirovar/cmss/bradford.h"
#include "vivirovar/cmss/elem_matrix3.h"
#include "vivirovar/cmss/icc_profile_decoders.h"
#include "vivirovar/intl/gettext.h"
#include "zuzivu/throwif.h"

namespace vov::cmss {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/cmss/icc_profile";

using _record = std::unique_ptr<_tagdata_itf>;

// The reader's own messages, translated in the colour-management domain.
[[noreturn]] void fail(int line, const char* message) {
    brxthrowif_impl<_brxerror_runtime>(kSource, line, intl::_dgettext(G_CMSS_DOMAIN).tr(message));
}

// A translated pattern with the tag bound to {0}.
[[noreturn]] void fail_tag(int line, const char* pattern, const std::string& tag) {
    brxthrowif_impl<_brxerror_runtime>(
        kSource, line, utils::_mformat(intl::_dgettext(G_CMSS_DOMAIN).tr(pattern)) % tag);
}

// Messages that are kept as written, untranslated.
[[noreturn]] void fail_untranslated(int line, const std::string& message) {
    brxthrowif_impl<_brxerror_runtime>(kSource, line, message);
}

// What a failed number read reports; used where a whole block is checked
// against the remaining bytes before it is read.
[[noreturn]] void fail_short(int line) { fail(line, "Can't decode u8"); }

// The address `offset` bytes into data of `length` bytes. The address never
// leaves the data (it stops at its end); the bytes left from there are
// length - offset, which is zero or negative past the end, so every decoder
// given them fails without reading.
const char* at(const char* data, long length, long offset) {
    return data + std::clamp(offset, 0L, std::max(length, 0L));
}

// count values of `stride` bytes each, decoded and scaled. The whole block
// must fit in the remaining bytes before anything is allocated.
template <class T, class Decoder>
std::vector<T> decode_block(Decoder decoder, const char* data, long length, std::uint64_t count,
                            long stride, T scale) {
    if (count > 0 && (length <= 0 || count > static_cast<std::uint64_t>(length / stride)))
        fail_short(__LINE__);
    std::vector<T> values(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const long skip = static_cast<long>(i) * stride;
        values[i] = static_cast<T>(decoder(data + skip, length - skip)) * scale;
    }
    return values;
}

constexpr float kScale16 = 1.0f / 65535.0f;
constexpr float kScale8 = 1.0f / 255.0f;

// Channel counts of a colour table: the format allows 1 to 15.
constexpr unsigned kMaxLutChannels = 15;

void check_lut_channels(unsigned in, unsigned out) {
    if (in == 0 || in > kMaxLutChannels || out == 0 || out > kMaxLutChannels)
        fail(__LINE__, "Invalid LUT dimensions");
}

// out x the product of the grid sizes, the number of table values; the
// caller checks it against the bytes left, so a product beyond the data is
// refused as soon as it exceeds them.
std::uint64_t table_size(unsigned out, const std::vector<int>& grid, unsigned in, long length) {
    const std::uint64_t limit = length > 0 ? static_cast<std::uint64_t>(length) : 0;
    std::uint64_t n = out;
    for (unsigned d = 0; d < in; ++d) {
        if (grid[d] < 2) fail(__LINE__, "Invalid LUT dimensions");
        n *= static_cast<std::uint64_t>(grid[d]);
        if (n > limit) fail_short(__LINE__);
    }
    return n;
}

// ---- parsers: (PCS, type signature, tag data, tag length) -> record ----

_record parsenull(int, const std::string& type, const char*, long) {
    return std::make_unique<_type_unhandled_type>(type);
}

_record parsexyz(int, const std::string&, const char* data, long length) {
    auto record = std::make_unique<_type_xyz>();
    long pos = 8;
    do {
        record->push_back(decode_XYZ(at(data, length, pos), length - pos));
        pos += 12;
    } while (pos < length);
    return record;
}

#ifndef VOV_PLUGIN_BUILD
_record parsesf32(int, const std::string& type, const char* data, long length) {
    auto record = std::make_unique<_type_float>(type);
    const std::uint64_t count = length >= 12 ? static_cast<std::uint64_t>(length - 8) / 4 : 0;
    const std::vector<float> values =
        decode_block<float>(decode_s15f16, at(data, length, 8), length - 8, count, 4, 1.0f);
    record->assign(values.begin(), values.end());
    return record;
}
#endif

// "curv"; occupied receives the bytes the curve takes (12 + 2n).
_record parsecurve(int, const std::string& type, const char* data, long length,
                   long& occupied) {
    auto record = std::make_unique<_type_curve>();
    record->type = type;
    const std::uint32_t n = decode_u32(at(data, length, 8), length - 8);
    if (n == 0) {
        record->curve = _1dcurve::parametric(1, 1, 0, 0, 1, 0, 0);
        occupied = 12;
    } else if (n == 1) {
        record->curve =
            _1dcurve::parametric(decode_u8f8(at(data, length, 12), length - 12), 1, 0, 0, 1, 0, 0);
        occupied = 14;
    } else {
        if (static_cast<std::int64_t>(n) * 2 > length - 12) fail_short(__LINE__);
        std::vector<float> samples(n);
        for (std::uint32_t k = 0; k < n; ++k) {
            const long pos = 12 + 2 * static_cast<long>(k);
            samples[k] = static_cast<float>(decode_u16(data + pos, length - pos) / 65535.0);
        }
        record->curve = _1dcurve::tabulated(std::move(samples));
        occupied = 12 + 2 * static_cast<long>(n);
    }
    return record;
}

_record parsecurve(int pcs, const std::string& type, const char* data, long length) {
    long occupied = 0;
    return parsecurve(pcs, type, data, length, occupied);
}

#ifndef VOV_PLUGIN_BUILD
// "para"; occupied receives the bytes the curve takes.
_record parsecurve4(int, const std::string& type, const char* data, long length,
                    long& occupied) {
    auto record = std::make_unique<_type_curve>();
    record->type = type;
    const unsigned function = decode_u16(at(data, length, 8), length - 8);
    auto param = [&](int k) {
        const long pos = 12 + 4 * k;
        return decode_s15f16(at(data, length, pos), length - pos);
    };
    const float g = param(0);
    switch (function) {
        case 1: {
            const float a = param(1), b = param(2);
            record->curve = _1dcurve::parametric(g, a, b, 0, 0, 0, -b / a);
            occupied = 24;
            break;
        }
        case 2: {
            const float a = param(1), b = param(2), c = param(3);
            record->curve = _1dcurve::parametric(g, a, b, c, 0, c, -b / a);
            occupied = 28;
            break;
        }
        case 3: {
            const float a = param(1), b = param(2), c = param(3), d = param(4);
            record->curve = _1dcurve::parametric(g, a, b, 0, c, 0, d);
            occupied = 32;
            break;
        }
        case 4: {
            const float a = param(1), b = param(2), c = param(3), d = param(4);
            const float e = param(5), f = param(6);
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

_record parsecurve4(int pcs, const std::string& type, const char* data, long length) {
    long occupied = 0;
    return parsecurve4(pcs, type, data, length, occupied);
}
#endif

_record parselut2(int pcs, const std::string& type, const char* data, long length) {
    auto record = std::make_unique<_type_mdlut2>();
    record->type = type;
    const unsigned in = decode_u8(at(data, length, 8), length - 8);
    const unsigned out = decode_u8(at(data, length, 9), length - 9);
    const int grid = decode_u8(at(data, length, 10), length - 10);
    check_lut_channels(in, out);

    if (pcs == 1 && in == 3) {
        const std::vector<float> matrix =
            decode_block<float>(decode_s15f16, at(data, length, 12), length - 12, 9, 4, 1.0f);
        record->matrix.assign(matrix.begin(), matrix.end());
    }

    const bool wide = type == "mft2";
    std::uint64_t n = 256, m = 256;
    long pos = 48;
    if (wide) {
        n = decode_u16(at(data, length, 48), length - 48);
        m = decode_u16(at(data, length, 50), length - 50);
        pos = 52;
    }
    const long size = wide ? 2 : 1;
    auto block = [&](std::uint64_t count) {
        std::vector<float> values =
            wide ? decode_block<float>(decode_u16, at(data, length, pos), length - pos, count, 2,
                                       kScale16)
                 : decode_block<float>(decode_u8, at(data, length, pos), length - pos, count, 1,
                                       kScale8);
        pos += static_cast<long>(count) * size;
        return values;
    };

    for (unsigned k = 0; k < in; ++k)
        record->input_curves.push_back(_1dcurve::tabulated(block(n)));

    _lutdata& lut = record->lut;
    lut.n_in = in;
    lut.n_out = out;
    const std::vector<int> grids(in, grid);
    for (unsigned d = 0; d < in; ++d) lut.grid[d] = static_cast<std::uint64_t>(grid);
    const long left = length - pos;
    lut.values = block(table_size(out, grids, in, left > 0 ? left / size : 0));

    for (unsigned k = 0; k < out; ++k)
        record->output_curves.push_back(_1dcurve::tabulated(block(m)));
    return record;
}

#ifndef VOV_PLUGIN_BUILD
// n curves ("curv" or "para") one after another, each padded to 4 bytes.
std::vector<_1dcurve> read_lut4_curves(int pcs, const char* data, long length, long n) {
    std::vector<_1dcurve> curves;
    long pos = 0;
    for (long k = 0; k < n; ++k) {
        const char* p = at(data, length, pos);
        const std::string type = decode_signature(p, length - pos);
        long occupied = 0;
        _record record;
        if (type == "curv")
            record = parsecurve(pcs, type, p, length - pos, occupied);
        else if (type == "para")
            record = parsecurve4(pcs, type, p, length - pos, occupied);
        else
            fail_untranslated(__LINE__, "Can't decode curve");
        curves.push_back(static_cast<const _type_curve&>(*record).curve);
        pos += (occupied + 3) / 4 * 4;
    }
    return curves;
}

_record parselut4(int pcs, const std::string& type, const char* data, long length) {
    auto record = std::make_unique<_type_lutAB>();
    record->type = type;
    const unsigned in = decode_u8(at(data, length, 8), length - 8);
    const unsigned out = decode_u8(at(data, length, 9), length - 9);
    check_lut_channels(in, out);
    auto offset_at = [&](long pos) -> long { return decode_u32(at(data, length, pos), length - pos); };
    const long b_offset = offset_at(12);
    const long matrix_offset = offset_at(16);
    const long m_offset = offset_at(20);
    const long clut_offset = offset_at(24);
    const long a_offset = offset_at(28);

    const bool a2b = type == "mAB ";
    const long a_count = a2b ? in : out;
    const long b_count = a2b ? out : in;
    auto curves_at = [&](long offset, long count) {
        return read_lut4_curves(pcs, at(data, length, offset), length - offset, count);
    };
    if (a_offset != 0) record->a_curves = curves_at(a_offset, a_count);
    if (b_offset != 0) record->b_curves = curves_at(b_offset, b_count);
    if (m_offset != 0) record->m_curves = curves_at(m_offset, b_count);

    _lutdata& lut = record->lut;
    if (clut_offset != 0) {
        const char* clut = at(data, length, clut_offset);
        const long left = length - clut_offset;
        const std::vector<int> grids = decode_block<int>(decode_u8, clut, left, 16, 1, 1);
        const bool narrow = decode_u8(at(clut, left, 16), left - 16) == 1;
        const long size = narrow ? 1 : 2;
        const long values_left = left - 20;
        const std::uint64_t count =
            table_size(out, grids, in, values_left > 0 ? values_left / size : 0);
        const char* values = at(clut, left, 20);
        lut.n_in = in;
        lut.n_out = out;
        for (unsigned d = 0; d < in; ++d) lut.grid[d] = static_cast<std::uint64_t>(grids[d]);
        lut.values = narrow ? decode_block<float>(decode_u8, values, values_left, count, 1, kScale8)
                            : decode_block<float>(decode_u16, values, values_left, count, 2,
                                                  kScale16);
    } else {
        lut.n_in = 0;
        lut.n_out = 0;
    }

    if (matrix_offset != 0) {
        const std::vector<float> numbers = decode_block<float>(
            decode_s15f16, at(data, length, matrix_offset), length - matrix_offset, 12, 4, 1.0f);
        record->matrix.assign(numbers.begin(), numbers.begin() + 9);
        record->offset.assign(numbers.begin() + 9, numbers.end());
    }
    return record;
}
#endif

// ---- tables ----

using _parser = _record (*)(int, const std::string&, const char*, long);

struct _type_parser_row {
    std::string_view type;
    _parser parser;
};

struct _tag_spec_row {
    std::string_view tag;
    std::string_view types[3];
};

#ifndef VOV_PLUGIN_BUILD

constexpr _type_parser_row TYPE_PARSER[] = {
    {"crdi", parsenull},  {"curv", parsecurve}, {"data", parsenull}, {"dtim", parsenull},
    {"devs", parsenull},  {"mft2", parselut2},  {"mft1", parselut2}, {"mAB ", parselut4},
    {"mBA ", parselut4},  {"meas", parsenull},  {"ncol", parsenull}, {"ncl2", parsenull},
    {"para", parsecurve4}, {"pseq", parsenull}, {"rcs2", parsenull}, {"sf32", parsesf32},
    {"scrn", parsenull},  {"sig ", parsenull},  {"desc", parsenull}, {"text", parsenull},
    {"uf32", parsenull},  {"bfd ", parsenull},  {"ui16", parsenull}, {"ui32", parsenull},
    {"ui64", parsenull},  {"ui08", parsenull},  {"view", parsenull}, {"XYZ ", parsexyz},
    {"", nullptr},
};

// The TRC tags take parametric curves as well as sampled ones: ICC v4
// matrix/TRC profiles store their tone curves as "para".
constexpr _tag_spec_row TAG_SPEC[] = {
    {"A2B0", {"mft1", "mft2", "mAB "}}, {"A2B1", {"mft1", "mft2", "mAB "}},
    {"A2B2", {"mft1", "mft2", "mAB "}}, {"bXYZ", {"XYZ "}},
    {"bTRC", {"curv", "para"}},         {"B2A0", {"mft1", "mft2", "mBA "}},
    {"B2A1", {"mft1", "mft2", "mBA "}}, {"B2A2", {"mft1", "mft2", "mBA "}},
    {"calt", {"dtim"}},                 {"targ", {"text"}},
    {"chrm", {"chrm"}},                 {"chad", {"sf32"}},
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

#else  // the plug-in's tables: no multi-element LUTs, no "para", no "chad"

constexpr _type_parser_row TYPE_PARSER[] = {
    {"crdi", parsenull}, {"curv", parsecurve}, {"data", parsenull}, {"dtim", parsenull},
    {"devs", parsenull}, {"mft2", parselut2},  {"mft1", parselut2}, {"meas", parsenull},
    {"ncol", parsenull}, {"ncl2", parsenull},  {"pseq", parsenull}, {"rcs2", parsenull},
    {"sf32", parsenull}, {"scrn", parsenull},  {"sig ", parsenull}, {"desc", parsenull},
    {"text", parsenull}, {"uf32", parsenull},  {"bfd ", parsenull}, {"ui16", parsenull},
    {"ui32", parsenull}, {"ui64", parsenull},  {"ui08", parsenull}, {"view", parsenull},
    {"XYZ ", parsexyz},  {"", nullptr},
};

constexpr _tag_spec_row TAG_SPEC[] = {
    {"A2B0", {"mft1", "mft2"}}, {"A2B1", {"mft1", "mft2"}}, {"A2B2", {"mft1", "mft2"}},
    {"bXYZ", {"XYZ "}},         {"bTRC", {"curv"}},         {"B2A0", {"mft1", "mft2"}},
    {"B2A1", {"mft1", "mft2"}}, {"B2A2", {"mft1", "mft2"}}, {"calt", {"dtim"}},
    {"targ", {"text"}},         {"chrm", {"chrm"}},         {"cprt", {"text"}},
    {"crdi", {"crdi"}},         {"dmnd", {"desc"}},         {"dmdd", {"desc"}},
    {"devs", {"devs"}},         {"gamt", {"mft1", "mft2"}}, {"kTRC", {"curv"}},
    {"gXYZ", {"XYZ "}},         {"gTRC", {"curv"}},         {"lumi", {"XYZ "}},
    {"meas", {"meas"}},         {"bkpt", {"XYZ "}},         {"wtpt", {"XYZ "}},
    {"ncol", {"ncol"}},         {"ncl2", {"ncl2"}},         {"resp", {"rcs2"}},
    {"pre0", {"mft1", "mft2"}}, {"pre1", {"mft1", "mft2"}}, {"pre2", {"mft1", "mft2"}},
    {"desc", {"desc"}},         {"pseq", {"pseq"}},         {"psd0", {"data"}},
    {"psd1", {"data"}},         {"psd2", {"data"}},         {"ps2s", {"data"}},
    {"ps2i", {"data"}},         {"rXYZ", {"XYZ "}},         {"rTRC", {"curv"}},
    {"scrd", {"desc"}},         {"scrn", {"scrn"}},         {"tech", {"sig "}},
    {"bfd ", {"bfd "}},         {"vued", {"desc"}},         {"view", {"view"}},
    {"", {}},
};

#endif

// One record for one tag-table entry; throws only on malformed data of a
// decoded tag.
_record parse_tag(int pcs, const std::string& tag, const char* data, long length) {
    const _tag_spec_row* spec = TAG_SPEC;
    while (!spec->tag.empty() && spec->tag != tag) ++spec;
    if (spec->tag.empty()) return std::make_unique<_type_unknown_tag>(tag);

    const std::string type = decode_signature(data, length);
    const auto allowed = std::find_if(std::begin(spec->types), std::end(spec->types),
                                      [&](std::string_view t) { return !t.empty() && t == type; });
    if (allowed == std::end(spec->types)) return std::make_unique<_type_incorrect_type>(type);

    const _type_parser_row* row = TYPE_PARSER;
    while (!row->type.empty() && row->type != type) ++row;
    if (row->type.empty()) return std::make_unique<_type_unknown_type>(type);
    return row->parser(pcs, type, data, length);
}

_genmatrix identity_matrix() {
    const std::unique_ptr<_elem_matrix3_itf> identity(create_matrix3());
    return static_cast<_genmatrix>(*identity);
}

}  // namespace

_tagdata_itf::~_tagdata_itf() = default;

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
    fail_untranslated(__LINE__,
                      (utils::_mformat("Bad profile: invalid or missing tag ''{0}'") % tag).str());
}

_icc_profile::_icc_profile(const std::string& bytes) {
    const char* p = bytes.data();
    const long available = static_cast<long>(bytes.size());
    if (available < 128) fail(__LINE__, "Bad ICC profile data");

    version = decode_versionmajor(p + 8, available - 8);

    const long size = decode_u32(p, available);
    if (available < size) fail(__LINE__, "Invalid ICC profile (too short)");
    // From here on the profile is `size` bytes long; trailing bytes are ignored.

    if (decode_signature(at(p, size, 36), size - 36) != "acsp")
        fail(__LINE__, "Wrong ICC profile signature");

    device_class = decode_deviceclass(at(p, size, 12), size - 12);
    if (device_class == G_ICC_NO_CLASS) fail(__LINE__, "Unknown ICC profile device class");

    data_space = decode_colorspace(at(p, size, 16), size - 16);
    if (data_space == G_ICC_NO_SPACE) fail(__LINE__, "Incorrect ICC profile data colorspace");
    channels = static_cast<std::uint64_t>(color::_colorspace::datacount(data_space));

    pcs = decode_colorspace(at(p, size, 20), size - 20);
    if (pcs != color::_colorspace::SPACE_XYZ && pcs != color::_colorspace::SPACE_LAB)
        fail(__LINE__, "Incorrect ICC profile PCS");

    const std::uint32_t count = decode_u32(at(p, size, 128), size - 128);
    for (std::uint32_t i = 0; i < count; ++i) {
        const long entry = 132 + 12 * static_cast<long>(i);
        const long left = size - entry;
        const std::string tag = decode_signature(at(p, size, entry), left);
        const long offset = decode_u32(at(p, size, entry + 4), left - 4);
        const long length = decode_u32(at(p, size, entry + 8), left - 8);
        if (offset + length > size)
            fail_tag(__LINE__, "Tag data for ''{0}'' is out of range", tag);
        if (tags.count(tag))
            fail_tag(__LINE__, "Duplicated tag ''{0}''", tag);
        tags[tag] = parse_tag(pcs, tag, p + offset, length);
    }

    media_white = get_xyz("wtpt");

    const std::uint32_t flags = decode_u32(at(p, size, 56), size - 56);

    // A "chad" of fewer than nine values cannot be a matrix: treated as absent.
    const _type_float* chad = find<_type_float>("chad");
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
    return get<_type_xyz>(tag).front();
}

}  // namespace vov::cmss
