// The OpenEXR drivers: pixels against OpenEXR's own RGBA reader for every
// channel type, layout and compression, data windows, previews, options,
// exrheader on our files, and damaged files.

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfIO.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfPreviewImage.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <OpenEXR/ImfTiledOutputFile.h>

#include "support/command.h"
#include "support/files.h"
#include "support/temp_folder.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/color_setup.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/OpenEXR_input.h"
#include "vivirovar/io/OpenEXR_output.h"
#include "vivirovar/meta_tag.h"
#include "vivirovar/task_controller.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::io::openexr_input;

// OpenEXR streams over strings, for writing fixtures and reading references.
class string_ostream : public Imf::OStream {
public:
    // The name passed to OStream is the file name OpenEXR uses in its messages.
    string_ostream() : Imf::OStream("fixture") {}
    // Grows the string only when the write reaches past its end, so a write after seekp to an
    // earlier position overwrites bytes in place.
    void write(const char c[], int n) override {
        if (pos_ + std::size_t(n) > data.size()) data.resize(pos_ + std::size_t(n));
        std::memcpy(data.data() + pos_, c, std::size_t(n));
        pos_ += std::size_t(n);
    }
    std::uint64_t tellp() override { return pos_; }
    void seekp(std::uint64_t p) override { pos_ = p; }
    std::string data;

private:
    std::size_t pos_ = 0;
};

// Holds a reference to the caller's string, which must outlive the stream.
class string_istream : public Imf::IStream {
public:
    explicit string_istream(const std::string& d) : Imf::IStream("reference"), data_(d) {}
    // A read past the end throws; otherwise it returns whether bytes remain, e.g. size 10,
    // position 6, n 4 leaves position 10 and returns false.
    bool read(char c[], int n) override {
        if (pos_ + std::size_t(n) > data_.size()) throw std::runtime_error("short");
        std::memcpy(c, data_.data() + pos_, std::size_t(n));
        pos_ += std::size_t(n);
        return pos_ < data_.size();
    }
    std::uint64_t tellg() override { return pos_; }
    void seekg(std::uint64_t p) override { pos_ = p; }

private:
    const std::string& data_;
    std::size_t pos_ = 0;
};

// A deterministic test value from -0.5 up to 96/17 - 0.5, about 5.15; e.g. value(5,3,1) is 79/17 -
// 0.5, about 4.15.
float value(int x, int y, int c) { return float((x * 7 + y * 13 + c * 5) % 97) / 17.f - 0.5f; }

// The defaults give a 41x37 RGB, half, scanline, ZIP-compressed file, since the window's corners
// are inclusive.
struct fixture_spec {
    Imf::PixelType type = Imf::HALF;
    bool tiled = false;
    Imf::Compression compression = Imf::ZIP_COMPRESSION;
    bool alpha = false;
    Imath::Box2i window{Imath::V2i(0, 0), Imath::V2i(40, 36)};
    bool preview = false;
};

// A file of R, G, B (and A) channels of the given type and layout.
std::string make_exr(const fixture_spec& s) {
    // Box corners are inclusive, hence the +1 on each side.
    const int w = s.window.max.x - s.window.min.x + 1, h = s.window.max.y - s.window.min.y + 1;
    // The display window is the data window, so no pixels lie outside it.
    Imf::Header header(s.window, s.window);
    header.compression() = s.compression;
    const char* names[] = {"R", "G", "B", "A"};
    const int channels = s.alpha ? 4 : 3;
    for (int c = 0; c < channels; ++c) header.channels().insert(names[c], Imf::Channel(s.type));
    if (s.preview) {
        std::vector<Imf::PreviewRgba> p(6 * 4, Imf::PreviewRgba(10, 20, 30, 40));
        header.setPreviewImage(Imf::PreviewImage(6, 4, p.data()));
    }
    // Interleaved buffers of every channel; both are filled, and the pixel type decides which one
    // the slices point into.
    std::vector<float> f(std::size_t(w) * h * channels);
    std::vector<half> hv(f.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                const std::size_t k = (std::size_t(y) * w + x) * channels + c;
                f[k] = value(x, y, c);
                hv[k] = half(f[k]);
            }
    Imf::FrameBuffer fb;
    const std::size_t size = s.type == Imf::HALF ? sizeof(half) : sizeof(float);
    char* base = s.type == Imf::HALF ? reinterpret_cast<char*>(hv.data()) : reinterpret_cast<char*>(f.data());
    // OpenEXR addresses pixel (x,y) as base + x*xStride + y*yStride in absolute coordinates, so
    // base is shifted back by the window's corner. For min (10,20), width 100, three half
    // channels, the shift is (20*100+10)*3*2 = 12060 bytes.
    const std::ptrdiff_t origin = (std::ptrdiff_t(s.window.min.y) * w + s.window.min.x) * channels * std::ptrdiff_t(size);
    for (int c = 0; c < channels; ++c)
        fb.insert(names[c], Imf::Slice(s.type, base - origin + c * size, size * channels, size * channels * w));
    string_ostream out;
    if (s.tiled) {
        // Tiles are 16x8, and the 0 asks OpenEXR for no worker threads.
        header.setTileDescription(Imf::TileDescription(16, 8));
        Imf::TiledOutputFile file(out, header, 0);
        file.setFrameBuffer(fb);
        // Writes every tile of level 0, the only level.
        file.writeTiles(0, file.numXTiles() - 1, 0, file.numYTiles() - 1);
    } else {
        Imf::OutputFile file(out, header, 0);
        file.setFrameBuffer(fb);
        file.writePixels(h);
    }
    return out.data;
}

// OpenEXR's own RGBA reading of the file, as floats R, G, B per pixel.
std::vector<float> reference(const std::string& bytes) {
    // Imf::Rgba holds half values, so the reference is rounded to half even for FLOAT files.
    string_istream in(bytes);
    Imf::RgbaInputFile file(in, 0);
    const Imath::Box2i w = file.dataWindow();
    const int width = w.max.x - w.min.x + 1, height = w.max.y - w.min.y + 1;
    std::vector<Imf::Rgba> px(std::size_t(width) * height);
    // The frame buffer is shifted by the data window's corner, as in make_exr; the strides are
    // counted in pixels.
    file.setFrameBuffer(px.data() - w.min.x - std::ptrdiff_t(w.min.y) * width, 1, width);
    // Reads every row of the window, both ends included; only R, G and B are returned, so alpha is
    // dropped.
    file.readPixels(w.min.y, w.max.y);
    std::vector<float> v;
    for (const Imf::Rgba& p : px) v.insert(v.end(), {float(p.r), float(p.g), float(p.b)});
    return v;
}

// Keeps the input file alongside the image created from it; rows() reads every scanline as three
// floats per pixel and throws std::bad_cast if the image is no _bitmap_image_source.
struct opened {
    std::unique_ptr<vov::io::_input_file_itf> file;
    std::unique_ptr<vov::image::_generic_image> image;
    std::vector<float> rows() const {
        const auto& src = dynamic_cast<const vov::image::_bitmap_image_source&>(*image);
        const int w = image->get_meta().get_width(), h = image->get_meta().get_height();
        std::vector<float> v;
        vov::utils::_autobuf<float> row(std::int64_t(w) * 3);
        for (int y = 0; y < h; ++y) {
            src.read_scan(y, row);
            v.insert(v.end(), row.data(), row.data() + row.size());
        }
        return v;
    }
};

// The caller owns the stream and keeps it alive as long as the returned file.
opened open(const std::string& bytes, std::istringstream& in) {
    vov::testing::init_color_model();
    in.str(bytes);
    opened o;
    o.file.reset(_input_openexr_factory().create_file(in));
    o.image.reset(o.file->create_image(vov::g_task_controller_dummy));
    return o;
}

// Both pixel types, both layouts and every compression method; odd-numbered compressions add an
// alpha channel.
TEST(OpenExrInput, EveryLayoutTypeAndCompressionEqualsOpenExr) {
    for (const Imf::PixelType type : {Imf::HALF, Imf::FLOAT}) {
        for (const bool tiled : {false, true}) {
            for (int c = 0; c < Imf::NUM_COMPRESSION_METHODS; ++c) {
                fixture_spec s;
                s.type = type;
                s.tiled = tiled;
                s.compression = Imf::Compression(c);
                s.alpha = c % 2 == 1;
                SCOPED_TRACE(testing::Message() << "type " << type << " tiled " << tiled << " compression " << c);
                const std::string bytes = make_exr(s);
                std::istringstream in;
                const opened o = open(bytes, in);
                EXPECT_EQ(o.image->get_meta().get_width(), 41);
                EXPECT_EQ(o.image->get_meta().get_height(), 37);
                const std::vector<float> ours = o.rows(), theirs = reference(bytes);
                ASSERT_EQ(ours.size(), theirs.size());
                // memcmp demands equal bits, so even 0.0 against -0.0 would fail.
                EXPECT_EQ(std::memcmp(ours.data(), theirs.data(), ours.size() * sizeof(float)), 0);
            }
        }
    }
}

// Window (10,20)-(109,69) is 100x50 pixels, and the input reports pixels relative to its corner.
TEST(OpenExrInput, DataWindowAndPreview) {
    fixture_spec s;
    s.window = Imath::Box2i(Imath::V2i(10, 20), Imath::V2i(109, 69));
    s.compression = Imf::PIZ_COMPRESSION;
    std::istringstream in;
    const opened o = open(make_exr(s), in);
    ASSERT_EQ(o.image->get_meta().get_width(), 100);
    ASSERT_EQ(o.image->get_meta().get_height(), 50);
    const std::vector<float> v = o.rows();
    EXPECT_EQ(v[0], float(half(value(0, 0, 0))));
    // Index (3*100 + 5)*3 + 1 = 916 is the G sample of row 3, column 5.
    EXPECT_EQ(v[(3 * 100 + 5) * 3 + 1], float(half(value(5, 3, 1))));
    // A file without a preview gives no thumbnail, and the colour space is linear sRGB.
    EXPECT_FALSE(o.image->get_meta().count(vov::image::VOV_META_THUMBNAIL));
    const auto* cs = dynamic_cast<const vov::color::_colorspace_sRGB*>(&o.image->get_meta().get_colorspace());
    ASSERT_NE(cs, nullptr);
    EXPECT_FALSE(cs->is_nonlinear());

    s.preview = true;
    std::istringstream in2;
    const opened p = open(make_exr(s), in2);
    EXPECT_TRUE(p.image->get_meta().count(vov::image::VOV_META_THUMBNAIL));
}

// Cut-off prefixes every 1 + size/60 bytes and single bytes XORed with 0xA5 at about 80 positions.
// Each must either open or throw _brxerror_runtime with some text, since any other exception
// escapes the try and fails the test.
TEST(OpenExrInput, DamagedFilesFailCleanly) {
    for (const bool tiled : {false, true}) {
        fixture_spec s;
        s.tiled = tiled;
        s.compression = tiled ? Imf::PIZ_COMPRESSION : Imf::ZIP_COMPRESSION;
        const std::string good = make_exr(s);
        std::vector<std::string> damaged;
        for (std::size_t n = 0; n < good.size(); n += 1 + good.size() / 60) damaged.push_back(good.substr(0, n));
        for (std::size_t k = 0; k < good.size(); k += 1 + good.size() / 80) {
            std::string d = good;
            d[k] = char(d[k] ^ 0xA5);
            damaged.push_back(d);
        }
        for (const std::string& d : damaged) {
            std::istringstream in(d);
            try {
                std::unique_ptr<vov::io::_input_file_itf> f(_input_openexr_factory().create_file(in));
                std::unique_ptr<vov::image::_generic_image> img(f->create_image(vov::g_task_controller_dummy));
            } catch (const vov::_brxerror_runtime& e) {
                EXPECT_NE(std::string(e.what()), "");
            }
        }
    }
    std::istringstream text("not an OpenEXR file at all");
    // The delete disposes of the file should creation succeed, so no leak hides the failure.
    EXPECT_THROW(delete _input_openexr_factory().create_file(text), vov::_brxerror_runtime);
}

TEST(OpenExrInput, RefusesSizesBeforeOpenExrAllocates) {
    const std::string good = make_exr(fixture_spec{});
    // Finds the first occurrence of the type name and skips it and its NUL, then writes v
    // little-endian at the offset. The size field comes first, then min.x, min.y, max.x and max.y
    // at offsets 4, 8, 12 and 16.
    auto patched = [&](const std::string& attribute, std::size_t offset, std::uint32_t v) {
        std::string d = good;
        const std::size_t at = d.find(attribute) + attribute.size() + 1 + offset;
        for (int b = 0; b < 4; ++b) d[at + b] = char((v >> (8 * b)) & 0xFF);
        return d;
    };
    struct bad {
        std::string file;
        const char* message;
    };
    const bad cases[] = {
        // the size field after "dataWindow\0box2i\0", then max.x
        {patched("box2i", 0, 0x7FFFFFF0u), "Attribute 'dataWindow' exceeds the file"},
        {patched("box2i", 12, 1u << 30), "Unsupported data window size"},
        {patched("box2i", 16, 1u << 20), "The file is too short for its data window"},
        {patched("chlist", 0, 0x10000000u), "Attribute 'channels' exceeds the file"},
    };
    for (const bad& c : cases) {
        SCOPED_TRACE(c.message);
        std::istringstream in(c.file);
        try {
            delete _input_openexr_factory().create_file(in);
            // Reached only when creation throws nothing.
            ADD_FAILURE() << "accepted";
        } catch (const vov::_brxerror_runtime& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// An internal image of the given size with smooth colours.
std::unique_ptr<vov::image::_internal_image> internal(int w, int h) {
    vov::testing::init_color_model();
    auto* bitmap = new vov::image::_bitmap_image_common<float>(
        new vov::image::_bitmap_image_meta(w, h, vov::color::_colorspace_sRGB::create(false)));
    float* r = bitmap->get_raster().data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) r[(std::size_t(y) * w + x) * 3 + c] = 0.1f + 0.8f * float((x + y * c) % w) / float(w);
    return std::unique_ptr<vov::image::_internal_image>(vov::cmss::_cmss(true).convert_to_internal(
        bitmap, vov::g_task_controller_dummy, vov::cmss::RI_PERCEPTUAL));
}

// A null compression leaves the driver's default; otherwise the option is set under the factory's
// own parameter name.
std::string save(const vov::image::_generic_image& image, const wchar_t* compression) {
    std::unique_ptr<vov::io::_output_file_itf> f(vov::io::_openexr_output_factory().create_file(image.get_meta(), false));
    if (compression) {
        vov::configuration::_config_params p;
        p.set_string(vov::io::_openexr_output_factory::m_compression.name, compression);
        f->set_parameters(p);
    }
    std::ostringstream out;
    f->save(image, out, vov::cmss::_cmss(true), vov::g_task_controller_dummy);
    return out.str();
}

TEST(OpenExrOutput, ExrheaderShowsCompressionChannelsAndPreview) {
    if (!vov_test::have_tool("exrheader")) GTEST_SKIP() << "exrheader not installed";
    const auto image = internal(600, 300);
    vov_test::TempFolder folder;
    struct choice {
        const wchar_t* option;
        const char* shown;
    };
    const char* zip = "zip, multi-scanline blocks";
    // The default, an empty string, the unknown "zip2" and the upper-case "PIZ" all produce ZIP
    // with multi-scanline blocks.
    const choice choices[] = {{nullptr, zip},        {L"no", "none"},   {L"rle", "run-length encoding"},
                              {L"zips", "zip, individual scanlines"}, {L"zip", zip}, {L"piz", "piz"},
                              {L"pxr24", "pxr24"},   {L"b44", "b44"},   {L"b44a", "b44a"},
                              {L"PIZ", zip},         {L"zip2", zip},    {L"", zip}};
    for (const choice& c : choices) {
        SCOPED_TRACE(c.shown);
        const std::string path = folder.path() + "/out.exr";
        vov_test::write_bytes(path, save(*image, c.option));
        const auto r = vov_test::run_command("exrheader " + path);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(std::string("compression (type compression): ") + c.shown + "\n"), std::string::npos) << r.out;
        // A 600x300 image gets a 256x128 preview, keeping its 2:1 shape.
        EXPECT_NE(r.out.find("preview (type preview): 256 by 128 pixels"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("B, 16-bit floating-point"), std::string::npos);
        EXPECT_NE(r.out.find("G, 16-bit floating-point"), std::string::npos);
        EXPECT_NE(r.out.find("R, 16-bit floating-point"), std::string::npos);
        // Only half R, G and B are written: no alpha channel and no chromaticities attribute.
        EXPECT_EQ(r.out.find("A, "), std::string::npos);
        EXPECT_EQ(r.out.find("chromaticities"), std::string::npos);
    }
}

TEST(OpenExrOutput, RoundTripsThroughTheInput) {
    const auto image = internal(37, 23);
    const std::string bytes = save(*image, L"piz");
    std::istringstream in;
    const opened o = open(bytes, in);
    ASSERT_EQ(o.image->get_meta().get_width(), 37);
    // The driver must read back exactly what OpenEXR's own RGBA reader reads.
    EXPECT_EQ(o.rows(), reference(bytes));
    ASSERT_TRUE(o.image->get_meta().count(vov::image::VOV_META_THUMBNAIL));
    // Smaller than 256: the preview keeps the image's size.
    string_istream raw(bytes);
    Imf::RgbaInputFile file(raw, 0);
    ASSERT_TRUE(file.header().hasPreviewImage());
    EXPECT_EQ(file.header().previewImage().width(), 37u);
    // Preview alpha 255 means fully opaque.
    EXPECT_EQ(file.header().previewImage().pixels()[5].a, 255);
}

TEST(OpenExrOutput, FailingStreamIsAnError) {
    const auto image = internal(64, 64);
    std::unique_ptr<vov::io::_output_file_itf> f(vov::io::_openexr_output_factory().create_file(image->get_meta(), false));
    char room[256];
    // The put area is the 256-byte array. Once it is full, the default overflow returns EOF, the
    // stream fails, and the save must throw.
    struct fixed_buf : std::streambuf {
        fixed_buf(char* p, std::size_t n) { setp(p, p + n); }
    } buf(room, sizeof room);
    std::ostream out(&buf);
    EXPECT_THROW(f->save(*image, out, vov::cmss::_cmss(true), vov::g_task_controller_dummy), vov::_brxerror_runtime);
}

}  // namespace
