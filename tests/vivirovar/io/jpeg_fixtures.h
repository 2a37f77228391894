#pragma once
// Test files of the JPEG drivers, made at test time: a synthetic picture
// written as PPM, encoded by cjpeg or ImageMagick, decoded by djpeg as the
// reference, and markers put into or listed from JPEG bytes.

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/command.h"
#include "support/files.h"

namespace jpeg_fixture {

using vov_test::quoted;

// A binary PPM of smooth colours with some texture, so that every coding
// choice shows in the samples.
inline std::string ppm(int width, int height) {
    std::string s = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int n = int((noise >> 16) & 31) - 16;
            auto clamp = [](int v) { return char(v < 0 ? 0 : v > 255 ? 255 : v); };
            s += clamp(x * 255 / (width > 1 ? width - 1 : 1) + n);
            s += clamp(y * 255 / (height > 1 ? height - 1 : 1) - n);
            s += clamp(128 + ((x / 4 + y / 4) % 2 ? 60 : -60) + n);
        }
    return s;
}

// A decoded PNM: its channels (1 for P5, 3 for P6) and samples.
struct pnm {
    int width = 0, height = 0, channels = 0;
    std::string samples;
};

inline pnm parse_pnm(const std::string& bytes) {
    pnm p;
    if (bytes.size() < 2 || bytes[0] != 'P') return p;
    p.channels = bytes[1] == '5' ? 1 : 3;
    std::size_t at = 2;
    int values[3] = {0, 0, 0};
    for (int& v : values) {
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) v = v * 10 + (bytes[at++] - '0');
    }
    ++at;  // the one blank after the maximum
    p.width = values[0];
    p.height = values[1];
    p.samples = bytes.substr(at);
    return p;
}

// Runs the command; the file it wrote, or "" when it failed.
inline std::string made_by(const std::string& command, const std::string& output) {
    if (vov_test::run_command(command + " 2>/dev/null").status != 0) return {};
    return vov_test::read_file(output);
}

// cjpeg's file of the PPM with the options.
inline std::string cjpeg(const std::string& folder, const std::string& ppm_bytes, const std::string& options) {
    const std::string in = folder + "/in.ppm", out = folder + "/out.jpg";
    vov_test::write_bytes(in, ppm_bytes);
    return made_by("cjpeg " + options + " -outfile " + quoted(out) + " " + quoted(in), out);
}

// djpeg's decoding (-pnm: PGM for grey files, PPM otherwise).
inline pnm djpeg(const std::string& folder, const std::string& jpeg, const std::string& options = "-pnm") {
    const std::string in = folder + "/ref.jpg";
    vov_test::write_bytes(in, jpeg);
    return parse_pnm(vov_test::run_command("djpeg " + options + " " + quoted(in) + " 2>/dev/null").out);
}

// What `djpeg -verbose -verbose` reports of the file's markers and tables.
inline std::string djpeg_verbose(const std::string& folder, const std::string& jpeg) {
    const std::string in = folder + "/verbose.jpg";
    vov_test::write_bytes(in, jpeg);
    return vov_test::run_command("djpeg -verbose -verbose -outfile /dev/null " + quoted(in) + " 2>&1").out;
}

// A marker segment: FF, code, length, data.
inline std::string segment(int code, const std::string& data) {
    const std::size_t length = data.size() + 2;
    std::string s{char(0xFF), char(code), char(length >> 8), char(length & 0xFF)};
    return s + data;
}

// The JPEG with the segments put right after its start-of-image marker.
inline std::string with_segments(const std::string& jpeg, const std::vector<std::string>& segments) {
    std::string s = jpeg.substr(0, 2);
    for (const auto& seg : segments) s += seg;
    return s + jpeg.substr(2);
}

// An APP2 "ICC_PROFILE" chunk.
inline std::string icc_chunk(int sequence, int count, const std::string& part) {
    return segment(0xE2, std::string("ICC_PROFILE\0", 12) + char(sequence) + char(count) + part);
}

// The marker segments of the file's header, up to the first scan: code and
// data of each.
struct marker {
    int code;
    std::string data;
};
inline std::vector<marker> markers_of(const std::string& jpeg) {
    std::vector<marker> found;
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
        const int code = static_cast<unsigned char>(jpeg[at + 1]);
        const std::size_t length =
            (std::size_t(static_cast<unsigned char>(jpeg[at + 2])) << 8) | static_cast<unsigned char>(jpeg[at + 3]);
        if (length < 2 || at + 2 + length > jpeg.size()) break;
        found.push_back({code, jpeg.substr(at + 4, length - 2)});
        if (code == 0xDA) break;
        at += 2 + length;
    }
    return found;
}

}  // namespace jpeg_fixture
