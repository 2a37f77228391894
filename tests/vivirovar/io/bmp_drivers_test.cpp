// The BMP drivers: header checks, pixel order, metadata, options and exact
// round trips of 24-bit and 32-bit files.

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/error_text.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/color_setup.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/Bmp_input.h"
#include "vivirovar/io/Bmp_output.h"
#include "vivirovar/iobase/basic_types.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta_tag.h"
#include "vivirovar/task_controller.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::io;
using vov::image::_meta_tag_read_float;
using vov::image::_meta_tag_read_int;

// Appends v as four little-endian bytes, the byte order of BMP header fields.
void put32(std::string& s, std::uint32_t v) {
    for (int b = 0; b < 4; ++b) s += char((v >> (8 * b)) & 0xFF);
}
void put16(std::string& s, unsigned v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}

// By default this describes a valid 3 x 2, 24-bit, uncompressed file with a 40-byte info header;
// each test changes one field to break it.
struct bmp_spec {
    int width = 3, height = 2, bits = 24;
    unsigned header_size = 40, planes = 1, compression = 0, colours = 0;
    // 2835 pixels per metre is 2835 x 0.0254 = 72.009 dpi, the value checked on reading.
    int hres = 2835;
    std::int64_t size_delta = 0;  // declared file size minus the real one
    bool last_padding = true;
};

// Pixel (x, y) of image row y (top first): distinct bytes per channel.
unsigned char sample(int x, int y, int c) { return static_cast<unsigned char>(17 * x + 59 * y + 101 * c + 3); }

std::string make_bmp(const bmp_spec& s) {
    const int bpp = s.bits / 8;
    // Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits make 9 bytes and get 3 padding
    // bytes, while at 32 bits 12 bytes need none.
    const int row_bytes = s.width * bpp, pad = (4 - row_bytes % 4) % 4;
    std::string pixels;
    for (int stored = 0; stored < s.height; ++stored) {
        // Stored rows run bottom-up, so stored row 0 holds image row height - 1.
        const int y = s.height - 1 - stored;
        for (int x = 0; x < s.width; ++x) {
            // Channels are written from c = 2 down to 0, the reverse of the order the reader's
            // raster returns them in.
            for (int c = 2; c >= 0; --c) pixels += char(sample(x, y, c));
            // 32-bit pixels get a fourth filler byte, which the reader must drop.
            if (bpp == 4) pixels += char(0x5A);
        }
        // With last_padding false, the final row stops short of its padding; the reader must still
        // accept the file.
        if (s.last_padding || stored + 1 < s.height) pixels.append(std::size_t(pad), '\0');
    }
    std::string f = "BM";
    // 54 header bytes plus the pixels, shifted by size_delta to build files whose declared size is
    // wrong.
    put32(f, std::uint32_t(std::int64_t(54 + pixels.size()) + s.size_delta));
    put32(f, 0);
    // The pixel data starts at 54 = 14-byte file header + 40-byte info header.
    put32(f, 54);
    put32(f, s.header_size);
    put32(f, std::uint32_t(s.width));
    put32(f, std::uint32_t(s.height));
    put16(f, s.planes);
    put16(f, unsigned(s.bits));
    put32(f, s.compression);
    put32(f, 0);
    put32(f, std::uint32_t(s.hres));
    put32(f, std::uint32_t(s.hres));
    put32(f, s.colours);
    put32(f, 0);
    return f + pixels;
}

struct opened {
    std::unique_ptr<_input_file_itf> file;
    std::unique_ptr<vov::image::_generic_image> image;
};

// The caller supplies the stream, so it outlives the file object that reads from it.
opened open(const std::string& bytes, std::istringstream& in) {
    in.str(bytes);
    opened o;
    o.file.reset(bmp_input::_input_bmp_factory().create_file(in));
    o.image.reset(o.file->create_image(vov::g_task_controller_dummy));
    return o;
}

const unsigned char* raster_of(const opened& o) {
    // The raster is 3 bytes per pixel, top row first, which is how the tests index it.
    return dynamic_cast<const vov::image::_bitmap_image_uint8&>(*o.image).get_raster().data();
}

TEST(BmpInput, ReadsBottomUpRowsOfBothDepths) {
    vov::testing::init_color_model();
    for (int bits : {24, 32}) {
        for (bool last_padding : {true, false}) {
            SCOPED_TRACE(bits);
            bmp_spec s;
            s.bits = bits;
            s.last_padding = last_padding;
            std::istringstream in;
            const opened o = open(make_bmp(s), in);
            ASSERT_EQ(o.image->get_meta().get_width(), 3);
            ASSERT_EQ(o.image->get_meta().get_height(), 2);
            const unsigned char* r = raster_of(o);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x)
                    for (int c = 0; c < 3; ++c) EXPECT_EQ(r[(y * 3 + x) * 3 + c], sample(x, y, c)) << x << y << c;
            const auto& block = o.image->get_meta().get_format(bmp_input::BMP_BLOCK);
            EXPECT_EQ(_meta_tag_read_int::get(block.get_tag("Depth")), bits);
            EXPECT_EQ(_meta_tag_read_int::get(block.get_tag("Horizontal resolution")), 2835);
            EXPECT_NEAR(_meta_tag_read_float::get(o.image->get_meta().get_tag(vov::image::VOV_META_DPI)), 72.009, 1e-3);
            EXPECT_NEAR(_meta_tag_read_float::get(o.image->get_meta().get_tag(vov::image::get_meta_B0())),
                        0.0075539835f, 1e-8);
        }
    }
}

TEST(BmpInput, RefusesMalformedHeaders) {
    vov::testing::init_color_model();
    struct bad {
        const char* name;
        bmp_spec spec;
        std::string message;
    };
    auto with = [](auto f) {
        bmp_spec s;
        f(s);
        return s;
    };
    // A size_delta of -1 declares one byte fewer than the file holds, which gives trailing data;
    // +1 declares more than the file holds.
    const bad cases[] = {
        {"longer", with([](bmp_spec& s) { s.size_delta = -1; }), "Trailing data"},
        {"shorter", with([](bmp_spec& s) { s.size_delta = 1; }), "Illegal filesize (less than file length)"},
        {"v5 header", with([](bmp_spec& s) { s.header_size = 124; }), "Unsupported BITMAPINFO header type"},
        {"palette", with([](bmp_spec& s) { s.bits = 8; }), "Unsupported bit depth"},
        {"16 bits", with([](bmp_spec& s) { s.bits = 16; }), "Unsupported bit depth"},
        {"planes", with([](bmp_spec& s) { s.planes = 2; }), "Only single plane images are supported"},
        {"rle", with([](bmp_spec& s) { s.compression = 1; }), "Compressed data is not supported"},
        {"palette used", with([](bmp_spec& s) { s.colours = 4; }), "Only truecolor images are supported"},
        {"zero width", with([](bmp_spec& s) { s.width = 0; }), "Illegal image size"},
        {"top-down", with([](bmp_spec& s) { s.height = -2; }), "Illegal image size"},
    };
    for (const bad& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(make_bmp(c.spec));
        EXPECT_EQ(vov_test::what_of([&] { delete bmp_input::_input_bmp_factory().create_file(in); }),
                  "Windows BMP input: " + c.message);
    }
    // Only the signature differs from a valid start, because the first two bytes must be "BM".
    std::istringstream not_bmp(std::string("BX") + std::string(60, '\0'));
    EXPECT_EQ(vov_test::what_of([&] { delete bmp_input::_input_bmp_factory().create_file(not_bmp); }),
              "Windows BMP input: Signature mismatch");
}

TEST(BmpInput, RefusesRowsOutsideTheFile) {
    // A header claiming many rows over a few bytes of pixels, and a huge
    // width: refused before anything is allocated.
    for (auto [w, h] : {std::pair{3, 2000}, std::pair{0x7FFFFFF, 1}, std::pair{40000, 40000}}) {
        std::string f = make_bmp(bmp_spec{});
        const std::string dims = [&] {
            std::string d;
            put32(d, std::uint32_t(w));
            put32(d, std::uint32_t(h));
            return d;
        }();
        // Bytes 18..25 hold width and height; they are overwritten so the header claims far more
        // pixel bytes than the file's 24. Any error message passes.
        f.replace(18, 8, dims);
        std::istringstream in(f);
        EXPECT_NE(vov_test::what_of([&] { delete bmp_input::_input_bmp_factory().create_file(in); }), "no error");
    }
}

// A bitmap of the given size with the sample pattern, saved as BMP.
std::string saved_bitmap(int width, int height, int bits, float dpi) {
    auto* meta = new bmp_output::_bmp_image_meta(width, height, vov::color::_colorspace_sRGB::create(true));
    if (dpi > 0) meta->put_tag(vov::image::VOV_META_DPI, vov::image::_meta_tag_write_float::create_tag(dpi));
    bmp_output::_bmp_bitmap_image bitmap(meta);
    unsigned char* r = bitmap.get_raster().data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) r[(std::size_t(y) * width + x) * 3 + c] = sample(x, y, c);
    std::ostringstream out;
    vov::io::basic_types::_writer_le writer(out);
    bitmap.save(writer, bits, vov::g_task_controller_dummy);
    return out.str();
}

TEST(BmpOutput, RoundTripsExactly) {
    vov::testing::init_color_model();
    for (int bits : {24, 32}) {
        for (int width : {1, 2, 3, 4, 5, 7}) {
            SCOPED_TRACE(bits * 100 + width);
            // 300 dpi is stored as 300 / 0.0254 = 11811 pixels per metre.
            const std::string bytes = saved_bitmap(width, 3, bits, 300.f);
            std::istringstream in;
            const opened o = open(bytes, in);
            ASSERT_EQ(o.image->get_meta().get_width(), width);
            const unsigned char* r = raster_of(o);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < 3; ++c) ASSERT_EQ(r[(y * width + x) * 3 + c], sample(x, y, c));
            const auto& block = o.image->get_meta().get_format(bmp_input::BMP_BLOCK);
            EXPECT_EQ(_meta_tag_read_int::get(block.get_tag("Horizontal resolution")), 11811);
            EXPECT_EQ(_meta_tag_read_int::get(block.get_tag("Vertical resolution")), 11811);
            EXPECT_EQ(_meta_tag_read_int::get(block.get_tag("Depth")), bits);
            if (bits == 32) {
                // In 32-bit output, the fourth byte of each pixel in the first stored row is 255.
                for (int x = 0; x < width; ++x) EXPECT_EQ(static_cast<unsigned char>(bytes[54 + 4 * x + 3]), 255);
            }
        }
    }
    const std::string no_dpi = saved_bitmap(2, 2, 24, 0.f);
    // Bytes 38..45 are the two resolution fields, and they are written as zero when the image has
    // no DPI tag.
    EXPECT_EQ(no_dpi.substr(38, 8), std::string(8, '\0'));
}

TEST(BmpOutput, ChecksEveryWrite) {
    vov::testing::init_color_model();
    auto* meta = new bmp_output::_bmp_image_meta(64, 64, vov::color::_colorspace_sRGB::create(true));
    bmp_output::_bmp_bitmap_image bitmap(meta);
    // 100 bytes cannot hold the 54-byte header plus 64 rows of 192 bytes, so the write fails
    // part-way and save must throw.
    char room[100];
    // A stream that fails part-way: a full buffer that cannot grow.
    struct fixed_buf : std::streambuf {
        fixed_buf(char* p, std::size_t n) { setp(p, p + n); }
    } buf(room, sizeof room);
    std::ostream out(&buf);
    vov::io::basic_types::_writer_le writer(out);
    EXPECT_ANY_THROW(bitmap.save(writer, 24, vov::g_task_controller_dummy));
}

vov::configuration::_config_params bits_param(const wchar_t* value) {
    vov::configuration::_config_params p;
    p.set_string(bmp_output::_bmp_output_factory::m_bits.name, value);
    return p;
}

TEST(BmpOutput, Options) {
    vov::testing::init_color_model();
    bmp_output::_bmp_output_factory factory;
    vov::image::_bitmap_image_meta plain(2, 2, vov::color::_colorspace_sRGB::create(true));
    std::unique_ptr<_output_file_itf> file(factory.create_file(plain, false));
    try {
        // A depth of 16 is refused with a bad-argument error naming 24 and 32.
        file->set_parameters(bits_param(L"16"));
        ADD_FAILURE() << "accepted";
    } catch (const vov::_brxerror_bad_argument& e) {
        EXPECT_STREQ(e.what(), "BMP bit depth should be 24 or 32");
    }
    // A non-numeric value is accepted without an exception.
    EXPECT_NO_THROW(file->set_parameters(bits_param(L"many")));
    vov::configuration::_config_params missing;
    missing.set_string(bmp_output::_bmp_output_factory::m_profile.name, L"/nonexistent/profile.icc");
    EXPECT_EQ(vov_test::what_of([&] { file->set_parameters(missing); }), "Can't open ICC profile data file");

    // "original" keeps the depth of a BMP source, whatever "bits" says.
    bmp_spec s;
    s.bits = 32;
    std::istringstream in;
    const opened o = open(make_bmp(s), in);
    std::unique_ptr<_output_file_itf> original(factory.create_file(o.image->get_meta(), true));
    // The file was created with the original flag from a 32-bit source, so a bits value of 24 is
    // overridden.
    original->set_parameters(bits_param(L"24"));
    std::unique_ptr<vov::image::_internal_image> internal(vov::cmss::_cmss(true).convert_to_internal(
        o.file->create_image(vov::g_task_controller_dummy), vov::g_task_controller_dummy, vov::cmss::RI_PERCEPTUAL));
    std::ostringstream out;
    original->save(*internal, out, vov::cmss::_cmss(true), vov::g_task_controller_dummy);
    const std::string bytes = out.str();
    ASSERT_GE(bytes.size(), 54u);
    // Byte 28 is the header's bit-depth field.
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 32);
    // 54 header bytes plus 2 rows of 3 pixels x 4 bytes, with no padding needed.
    EXPECT_EQ(bytes.size(), 54u + 2 * 12);
}

}  // namespace
