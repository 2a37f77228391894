#pragma once
// Builders of small synthetic ICC profiles and tags for the reader's tests.
//
//   const std::string bytes = icc_fixture::make_profile(icc_fixture::matrix_trc_tags());
//
// Tags are placed after the tag table in the order given, each padded to 4
// bytes; entries can be given explicit offsets and lengths to describe
// broken tables.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/files.h"

namespace icc_fixture {

// Whether the tests run against the plug-in's build of the reader (own tag
// tables and chain rules) rather than the library's.
#ifdef VOV_PLUGIN_BUILD
inline constexpr bool kPlugin = true;
#else
inline constexpr bool kPlugin = false;
#endif

inline std::string be16(unsigned v) {
    return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
}

inline std::string be32(std::uint32_t v) { return be16(v >> 16) + be16(v & 0xFFFF); }

inline std::string s15f16(double v) {
    return be32(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 65536.0))));
}

using vov_test::bytes;

// A tag body: the type signature, four reserved bytes and the payload.
inline std::string tag_body(const std::string& type, const std::string& payload) {
    return type + std::string(4, '\0') + payload;
}

inline std::string xyz_tag(const std::vector<std::vector<double>>& values) {
    std::string payload;
    for (const auto& v : values) payload += s15f16(v[0]) + s15f16(v[1]) + s15f16(v[2]);
    return tag_body("XYZ ", payload);
}

inline std::string curv_tag(const std::vector<unsigned>& samples) {
    std::string payload = be32(static_cast<std::uint32_t>(samples.size()));
    for (unsigned s : samples) payload += be16(s);
    return tag_body("curv", payload);
}

inline std::string para_tag(unsigned function, const std::vector<double>& params) {
    std::string payload = be16(function) + be16(0);
    for (double p : params) payload += s15f16(p);
    return tag_body("para", payload);
}

inline std::string sf32_tag(const std::vector<double>& values) {
    std::string payload;
    for (double v : values) payload += s15f16(v);
    return tag_body("sf32", payload);
}

inline std::string text_tag(const std::string& type, const std::string& text) {
    return tag_body(type, text);
}

inline std::string pad4(std::string s) {
    while (s.size() % 4) s += '\0';
    return s;
}

// "mft1" (one byte per value) or "mft2" (two bytes, given entry counts).
// Tables hold identity ramps; the colour table counts up from 0.
inline std::string mft_tag(bool wide, unsigned in, unsigned out, unsigned grid,
                           unsigned entries = 2, unsigned clut_values_override = ~0u) {
    std::string payload = bytes({static_cast<int>(in), static_cast<int>(out),
                                 static_cast<int>(grid), 0});
    const double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (double m : matrix) payload += s15f16(m);
    const unsigned n = wide ? entries : 256;
    if (wide) payload += be16(n) + be16(n);
    auto value = [&](unsigned k, unsigned count) {
        const unsigned max = wide ? 65535 : 255;
        return count > 1 ? k * max / (count - 1) : 0;
    };
    auto put = [&](unsigned v) { payload += wide ? be16(v) : std::string(1, char(v)); };
    for (unsigned c = 0; c < in; ++c)
        for (unsigned k = 0; k < n; ++k) put(value(k, n));
    unsigned clut = out;
    for (unsigned d = 0; d < in; ++d) clut *= grid;
    if (clut_values_override != ~0u) clut = clut_values_override;
    for (unsigned k = 0; k < clut; ++k) put(k % (wide ? 65536 : 256));
    if (clut_values_override == ~0u)
        for (unsigned c = 0; c < out; ++c)
            for (unsigned k = 0; k < n; ++k) put(value(k, n));
    return tag_body(wide ? "mft2" : "mft1", payload);
}

// An "mAB "/"mBA " element layout: each present element is appended in the
// order B, matrix, M, CLUT, A, and its offset written into the header.
struct lut4_parts {
    std::string b_curves{}, matrix{}, m_curves{}, clut{}, a_curves{};
};

inline std::string lut4_tag(const std::string& type, unsigned in, unsigned out,
                            const lut4_parts& parts) {
    std::string body = type + std::string(4, '\0') +
                       bytes({static_cast<int>(in), static_cast<int>(out), 0, 0});
    std::string elements;
    std::uint32_t offsets[5] = {0, 0, 0, 0, 0};
    const std::string* order[5] = {&parts.b_curves, &parts.matrix, &parts.m_curves, &parts.clut,
                                   &parts.a_curves};
    const std::uint32_t first = 32;
    for (int k = 0; k < 5; ++k) {
        if (order[k]->empty()) continue;
        offsets[k] = first + static_cast<std::uint32_t>(elements.size());
        elements += pad4(*order[k]);
    }
    for (std::uint32_t o : offsets) body += be32(o);
    return body + elements;
}

// A colour table element: 16 grid bytes, precision, padding, values.
inline std::string clut_element(const std::vector<int>& grid, int precision,
                                const std::vector<unsigned>& values) {
    std::string s;
    for (int d = 0; d < 16; ++d) s += static_cast<char>(d < int(grid.size()) ? grid[d] : 0);
    s += bytes({precision, 0, 0, 0});
    for (unsigned v : values) s += precision == 1 ? std::string(1, char(v)) : be16(v);
    return s;
}

struct tag {
    std::string signature;
    std::string data;
    // Explicit table values; by default the data's own place and size.
    std::optional<std::uint32_t> offset{};
    std::optional<std::uint32_t> length{};
};

struct header {
    std::string device_class = "mntr";
    std::string space = "RGB ";
    std::string pcs = "XYZ ";
    int version = 0x02;
    std::uint32_t flags = 0;
    std::string illuminant = s15f16(0.9642) + s15f16(1.0) + s15f16(0.8249);
    // Added to the size written in the header (the data keeps its size).
    long size_delta = 0;
    // Bytes appended after the declared profile.
    std::string trailing{};
};

inline std::string make_profile(const std::vector<tag>& tags, const header& h = {}) {
    const std::uint32_t table = 4 + 12 * static_cast<std::uint32_t>(tags.size());
    std::string entries = be32(static_cast<std::uint32_t>(tags.size()));
    std::string data;
    for (const tag& t : tags) {
        const std::uint32_t offset = 128 + table + static_cast<std::uint32_t>(data.size());
        entries += t.signature + be32(t.offset.value_or(offset)) +
                   be32(t.length.value_or(static_cast<std::uint32_t>(t.data.size())));
        data += pad4(t.data);
    }
    std::string head(128, '\0');
    const std::string body = entries + data;
    const std::uint32_t size = static_cast<std::uint32_t>(128 + body.size() + h.size_delta);
    head.replace(0, 4, be32(size));
    head[8] = static_cast<char>(h.version);
    head.replace(12, 4, h.device_class);
    head.replace(16, 4, h.space);
    head.replace(20, 4, h.pcs);
    head.replace(36, 4, "acsp");
    head.replace(56, 4, be32(h.flags));
    head.replace(68, 12, h.illuminant);
    return head + body + h.trailing;
}

inline std::string d50_wtpt() { return xyz_tag({{0.9642, 1.0, 0.8249}}); }

// The tags of an sRGB-like matrix/TRC display profile.
inline std::vector<tag> matrix_trc_tags() {
    return {
        {"wtpt", xyz_tag({{0.9505, 1.0, 1.0890}})},
        {"rXYZ", xyz_tag({{0.4361, 0.2225, 0.0139}})},
        {"gXYZ", xyz_tag({{0.3851, 0.7169, 0.0971}})},
        {"bXYZ", xyz_tag({{0.1431, 0.0606, 0.7141}})},
        {"rTRC", curv_tag({0x0233})},
        {"gTRC", curv_tag({0x0233})},
        {"bTRC", curv_tag({0x0233})},
        {"desc", text_tag("desc", "test profile")},
    };
}

}  // namespace icc_fixture
