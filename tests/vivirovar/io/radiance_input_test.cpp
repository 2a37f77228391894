// The Radiance input driver: header, resolution lines, the three pixel
// encodings (compared bit for bit with stb_image), metadata and refusals.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_HDR
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include "support/error_text.h"
#include "vivirovar/color_setup.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/Radiance_pic_input.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/task_controller.h"

namespace {

using namespace vov::io::radpic_input;
using vov::image::_meta_tag_read_float;
using vov::image::_meta_tag_read_string;
using entry = std::array<unsigned char, 4>;

// A pseudo-random pixel; every fifth is black, runs of equal pixels appear.
entry pixel(std::uint32_t k) {
    // Dividing by three gives three consecutive indices the same hash, so equal pixels come in
    // groups of three unless a black pixel cuts a group; the multiplication spreads the index over
    // all four bytes of h.
    std::uint32_t h = (k / 3) * 2654435761u;
    // Black here means all four bytes are zero, exponent included.
    if (k % 5 == 0) return {0, 0, 0, 0};
    // The exponent byte stays in 100..159, so it is never 0 and every non-black pixel decodes to a
    // non-zero scaled value.
    return {static_cast<unsigned char>(h >> 8), static_cast<unsigned char>(h >> 16),
            static_cast<unsigned char>(h >> 24), static_cast<unsigned char>(100 + h % 60)};
}

// The uncompressed form: each pixel's four bytes in entry order (three mantissas, then the
// exponent).
std::string flat(const std::vector<entry>& line) {
    std::string s;
    for (const entry& e : line) s.append(reinterpret_cast<const char*>(e.data()), 4);
    return s;
}

// The per-component run-length form, with runs where values repeat.
std::string rle(const std::vector<entry>& line) {
    // The line opens with bytes 2, 2 and then the width in two big-endian bytes; the high byte
    // only fits widths below 32768.
    const std::size_t n = line.size();
    std::string s = {2, 2, char(n >> 8), char(n & 0xFF)};
    // Each of the four components is coded over the whole line before the next one starts, as stb
    // and the driver expect.
    for (int c = 0; c < 4; ++c) {
        std::size_t k = 0;
        while (k < n) {
            // A run is cut at 127 so that 128 + run still fits in one byte.
            std::size_t run = 1;
            while (k + run < n && run < 127 && line[k + run][c] == line[k][c]) ++run;
            // A run of one or two values costs less inside a literal dump, so only runs of three
            // or more get a run code.
            if (run >= 3) {
                s += char(128 + run);
                s += char(line[k][c]);
                k += run;
                continue;
            }
            std::size_t dump = 0;
            while (k + dump < n && dump < 128) {
                // The dump stops just before three equal values, so they become a run on the next
                // pass. Example: for 7,7,7,7,2,3 the output is 132,7 and then 2,2,3.
                if (k + dump + 2 < n && line[k + dump][c] == line[k + dump + 1][c] &&
                    line[k + dump][c] == line[k + dump + 2][c])
                    break;
                ++dump;
            }
            // The count is never 0, because three equal values at k would already have formed a
            // run.
            s += char(dump);
            for (std::size_t d = 0; d < dump; ++d) s += char(line[k + d][c]);
            k += dump;
        }
    }
    return s;
}

// The header passed in ends with a newline, so the added newline leaves the empty line that ends
// the header.
std::string picture(const std::string& header, const std::string& resolution, const std::string& data) {
    return header + "\n" + resolution + "\n" + data;
}

// The raster is copied as floats, so the image must be a float bitmap; otherwise the reference
// cast throws std::bad_cast.
struct opened {
    std::unique_ptr<vov::io::_input_file_itf> file;
    std::unique_ptr<vov::image::_generic_image> image;
    std::vector<float> raster() const {
        const auto& r = dynamic_cast<const vov::image::_bitmap_image_common<float>&>(*image).get_raster();
        return std::vector<float>(r.data(), r.data() + r.size());
    }
    const vov::image::_meta_collection& block() const { return image->get_meta().get_format(RADPIC_BLOCK); }
};

// The caller owns the stream and passes it in, so it stays alive past this call; the srgb flag is
// set as a parameter before create_image.
opened open(const std::string& bytes, std::istringstream& in, bool srgb = true) {
    vov::testing::init_color_model();
    in.str(bytes);
    opened o;
    o.file.reset(_input_radpic_factory().create_file(in));
    vov::configuration::_config_params p;
    p.set_string(RADPIC_SRGB.name, srgb ? L"true" : L"false");
    o.file->set_parameters(p);
    o.image.reset(o.file->create_image(vov::g_task_controller_dummy));
    return o;
}

// Asks stb for three floats per pixel. A null result gives an empty vector, which fails the size
// checks below.
std::vector<float> stb_floats(const std::string& bytes, int& w, int& h) {
    int comp = 0;
    float* f = stbi_loadf_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()), &w, &h,
                                      &comp, 3);
    if (!f) return {};
    std::vector<float> v(f, f + std::size_t(w) * h * 3);
    stbi_image_free(f);
    return v;
}

TEST(RadianceInput, FloatsEqualStbImageBitForBit) {
    for (const bool encoded : {false, true}) {
        // The run-length form is only written for widths of at least 8, which is the Radiance
        // rule; width 5 always stays flat.
        for (const int width : {5, 8, 33, 300}) {
            const int height = 7;
            // The key encodes both loop values, for example 331 for width 33 with encoding on.
            SCOPED_TRACE(width * 10 + encoded);
            std::string data;
            for (int y = 0; y < height; ++y) {
                std::vector<entry> line;
                for (int x = 0; x < width; ++x) line.push_back(pixel(std::uint32_t(y * width + x)));
                data += encoded && width >= 8 ? rle(line) : flat(line);
            }
            const std::string res = "-Y " + std::to_string(height) + " +X " + std::to_string(width);
            int w = 0, h = 0;
            const std::vector<float> reference =
                stb_floats(picture("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n", res, data), w, h);
            ASSERT_EQ(w, width);
            ASSERT_EQ(h, height);
            // stb reads only RGBE; the XYZE picture of the same bytes gives the
            // same samples (the driver does no colour conversion).
            for (const char* format : {"32-bit_rle_rgbe", "32-bit_rle_xyze"}) {
                std::istringstream in;
                const opened o =
                    open(picture(std::string("#?RADIANCE\nFORMAT=") + format + "\n", res, data), in);
                const std::vector<float> ours = o.raster();
                ASSERT_EQ(ours.size(), reference.size());
                // Comparing bytes is stricter than comparing floats: it also tells -0 from 0 and
                // catches NaN payloads.
                EXPECT_EQ(std::memcmp(ours.data(), reference.data(), ours.size() * sizeof(float)), 0) << format;
            }
        }
    }
}

TEST(RadianceInput, ResolutionLinesOrientThePicture) {
    // Six pixels with red mantissas 1..6 in file order, exponent 136 (x1).
    std::string data;
    for (int k = 1; k <= 6; ++k) data += flat({{static_cast<unsigned char>(k), 0, 0, 136}});
    struct orientation {
        const char* line;
        int width;
        std::vector<float> reds;  // image rows top first
    };
    const orientation cases[] = {
        {"-Y 2 +X 3", 3, {1, 2, 3, 4, 5, 6}},
        {"+Y 2 +X 3", 3, {4, 5, 6, 1, 2, 3}},
        {"-Y 2 -X 3", 3, {3, 2, 1, 6, 5, 4}},
        {"+X 3 -Y 2", 3, {1, 3, 5, 2, 4, 6}},  // x-major: column k is scanline k
    };
    for (const orientation& c : cases) {
        SCOPED_TRACE(c.line);
        std::istringstream in;
        const opened o = open(picture("#?RADIANCE\n", c.line, data), in);
        ASSERT_EQ(o.image->get_meta().get_width(), c.width);
        const std::vector<float> r = o.raster();
        // Three floats per pixel, so r[3*k] is the red of pixel k in image order.
        for (int k = 0; k < 6; ++k) EXPECT_EQ(r[3 * k], c.reds[k]) << k;
    }
}

TEST(RadianceInput, OldRepeatCodesAndSampleValues) {
    std::istringstream in;
    // Mantissas 128 and 64 with exponent 129 scale by 2^-7 to 1.0 and 0.5. The repeat record adds
    // three copies, so four pixels plus the black one fill width 5.
    const std::string data = flat({{128, 64, 0, 129}, {1, 1, 1, 3}, {9, 9, 9, 0}});
    const opened o = open(picture("#?RADIANCE\r\n", "-Y 1 +X 5", data), in);
    const std::vector<float> r = o.raster();
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(r[3 * k], 1.0f);
        EXPECT_EQ(r[3 * k + 1], 0.5f);
        EXPECT_EQ(r[3 * k + 2], 0.0f);
    }
    EXPECT_EQ(r[12], 0.0f);  // exponent 0: black
    const float b0 = float(std::ldexp(1.4163712, -124));
    // The tolerance is relative to b0 because the value is tiny.
    EXPECT_NEAR(_meta_tag_read_float::get(o.image->get_meta().get_tag(vov::image::get_meta_B0())), b0, b0 * 1e-5);
}

TEST(RadianceInput, HeaderVariablesAndColourSpace) {
    const std::string px = flat({{1, 1, 1, 128}});
    std::istringstream in;
    // The two EXPOSURE lines combine as 2 × 0.5 = 1, with the spaces around 0.5 ignored. The
    // comment line is skipped, and the byte \xe9 comes back as the same wide code point.
    const opened o = open(picture("#?RADIANCE\n# made by a test\nEXPOSURE=2\nEXPOSURE= 0.5 \nSOFTWARE=t\xe9st\n"
                                  "VIEW=-vtv -vp 0 0 0\nPIXELASPECT=1.5\n",
                                  "-Y 1 +X 1", px),
                          in);
    EXPECT_EQ(_meta_tag_read_float::get(o.block().get_tag("EXPOSURE")), 1.0f);
    EXPECT_EQ(_meta_tag_read_float::get(o.block().get_tag("PIXELASPECT")), 1.5f);
    EXPECT_EQ(_meta_tag_read_string::wget(o.block().get_tag("SOFTWARE")), L"t\xe9st");
    EXPECT_EQ(_meta_tag_read_string::wget(o.block().get_tag("VIEW")), L"-vtv -vp 0 0 0");
    // With no FORMAT line the tag still exists but is empty, while PRIMARIES is absent.
    EXPECT_EQ(_meta_tag_read_string::wget(o.block().get_tag("FORMAT")), L"");
    EXPECT_FALSE(o.block().count("PRIMARIES"));
    const auto* srgb = dynamic_cast<const vov::color::_colorspace_sRGB*>(&o.image->get_meta().get_colorspace());
    ASSERT_NE(srgb, nullptr);
    EXPECT_FALSE(srgb->is_nonlinear());

    // White point outside the primaries: ignored.
    const std::string outside = "#?RADIANCE\nPRIMARIES=0.64 0.33 0.3 0.6 0.15 0.06 0.9 0.9\n";
    std::istringstream in2;
    const opened o2 = open(picture(outside, "-Y 1 +X 1", px), in2, false);
    EXPECT_FALSE(o2.block().count("PRIMARIES"));
    const auto* rgb = dynamic_cast<const vov::color::_colorspace_RGB*>(&o2.image->get_meta().get_colorspace());
    ASSERT_NE(rgb, nullptr);
    // Green x is 0.29, not the file's 0.3, so the colour space was not built from the rejected
    // PRIMARIES line.
    EXPECT_NEAR(rgb->get_xy()[2], 0.29f, 1e-4);

    std::istringstream in3;
    // XYZE data yields an XYZ colour space and the short tag text "XYZE".
    const opened o3 = open(picture("#?RADIANCE\nFORMAT=32-bit_rle_xyze\n", "-Y 1 +X 1", px), in3);
    EXPECT_NE(dynamic_cast<const vov::color::_colorspace_XYZ*>(&o3.image->get_meta().get_colorspace()), nullptr);
    EXPECT_EQ(_meta_tag_read_string::wget(o3.block().get_tag("FORMAT")), L"XYZE");
}

TEST(RadianceInput, RefusesMalformedFiles) {
    vov::testing::init_color_model();
    const std::string px = flat({{5, 5, 5, 128}, {5, 5, 5, 128}, {5, 5, 5, 128}});
    // A new-encoding line of length 8 with each kind of overrun.
    auto rle8 = [](std::string body) { return std::string{2, 2, 0, 8} + body; };
    struct bad {
        const char* name;
        std::string file;
        std::string message;
    };
    const bad cases[] = {
        {"no signature", "#?RGBE\n\n-Y 1 +X 3\n" + px, "Format identifier not found"},
        {"empty first line", "\n#?RADIANCE\n\n-Y 1 +X 3\n" + px, "Format identifier not found"},
        {"format", picture("#?RADIANCE\nFORMAT=32-bit_rle_cmyk\n", "-Y 1 +X 3", px), "Invalid datatype"},
        {"exposure", picture("#?RADIANCE\nEXPOSURE=2 3\n", "-Y 1 +X 3", px),
         "Can't get value for variable 'EXPOSURE'"},
        {"colorcorr", picture("#?RADIANCE\nCOLORCORR=1 1 1\n", "-Y 1 +X 3", px),
         "Can't get value for variable 'COLORCORR'"},
        {"primaries", picture("#?RADIANCE\nPRIMARIES=1 2 3\n", "-Y 1 +X 3", px), "Can't parse PRIMARIES"},
        {"sizes", picture("#?RADIANCE\n", "-Y 1 +X 3 4", px), "Can't parse sizes string"},
        {"same axes", picture("#?RADIANCE\n", "-Y 1 +Y 3", px), "Can't parse sizes string"},
        {"negative count", picture("#?RADIANCE\n", "-Y -1 +X 3", px), "Can't parse sizes string"},
        {"huge count", picture("#?RADIANCE\n", "-Y 1 +X 99999999999", px), "Can't parse sizes string"},
        {"zero size", picture("#?RADIANCE\n", "-Y 0 +X 3", px), "Invalid image size"},
        {"too many pixels", picture("#?RADIANCE\n", "-Y 100000 +X 100000", px), "Invalid image size"},
        {"long line", "#?RADIANCE\nVIEW=" + std::string(20000, 'v') + "\n\n-Y 1 +X 3\n" + px,
         "Header line too long"},
    };
    for (const bad& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.file);
        // Header and size errors come from create_file itself; the delete only runs if it wrongly
        // succeeds, so nothing leaks.
        EXPECT_EQ(vov_test::what_of([&] { delete _input_radpic_factory().create_file(in); }),
                  "RADIANCE pic input: " + c.message);
    }
    const bad pixels[] = {
        {"short", picture("#?RADIANCE\n", "-Y 2 +X 3", px), "Insufficient data in Radiance stream"},
        {"rle length", picture("#?RADIANCE\n", "-Y 1 +X 9", rle8(std::string(8, '\0'))), "Invalid RLE stream"},
        {"run overrun", picture("#?RADIANCE\n", "-Y 1 +X 8", rle8(std::string{char(128 + 9), 5})),
         "Invalid RLE stream"},
        {"dump overrun", picture("#?RADIANCE\n", "-Y 1 +X 8", rle8(std::string{9}) + std::string(9, 'x')),
         "Invalid RLE stream"},
        {"repeat overrun", picture("#?RADIANCE\n", "-Y 1 +X 3", flat({{5, 5, 5, 130}, {1, 1, 1, 3}})),
         "Invalid RLE stream"},
        {"repeat shift", picture("#?RADIANCE\n", "-Y 1 +X 9",
                                 flat({{5, 5, 5, 130}, {1, 1, 1, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}, {1, 1, 1, 0},
                                       {1, 1, 1, 0}, {1, 1, 1, 1}})),
         "Invalid RLE stream"},
        {"run cut", picture("#?RADIANCE\n", "-Y 1 +X 8", rle8(std::string{char(130)})),
         "Insufficient data in Radiance stream"},
    };
    for (const bad& c : pixels) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.file);
        // These files open without error; the pixel data is only read and refused in create_image.
        std::unique_ptr<vov::io::_input_file_itf> f(_input_radpic_factory().create_file(in));
        EXPECT_EQ(vov_test::what_of([&] { delete f->create_image(vov::g_task_controller_dummy); }),
                  "RADIANCE pic input: " + c.message);
    }
}

}  // namespace
