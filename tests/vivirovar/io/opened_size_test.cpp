// A picture's size from its file's header, before a pixel is decoded: every
// input format, opened by the input driver, states the size its decoded
// image has, at a cost in proportion to the header and not to the picture.

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/crafted_files.h"
#include "support/error_text.h"
#include "support/files.h"
#include "support/resource_use.h"
#include "support/synthetic_dng.h"
#include "support/temp_folder.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/color_setup.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/config_params.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/internal_image_dump.h"
#include "vivirovar/io/Vav_output.h"
#include "vivirovar/io/format_drivers.h"
#include "vivirovar/io/tiff_fixtures.h"
#include "vivirovar/iobase/basic_types.h"
#include "vivirovar/iobase/input_driver.h"
#include "vivirovar/iobase/input_size_printing.h"
#include "vivirovar/iobase/output_driver.h"
#include "vivirovar/task_controller.h"

namespace {

namespace crafted = vov_test::crafted;
using vov::configuration::_config_params;
using vov::image::_internal_image;
using vov::image::_internal_image_meta;
using vov::io::_image_size;
using vov::io::_input_driver;
using vov::io::_input_opened;

// A picture of width x height pixels with some texture.
std::unique_ptr<_internal_image> picture(int width, int height) {
    auto image = std::make_unique<_internal_image>(new _internal_image_meta(width, height, 0.5f));
    for (int k = 0; k < width * height; ++k) {
        image->channelb().data()[k] = 0.05f + 0.01f * float(k % 17);
        image->channele().data()[k] = 0.01f * float(k % 5) - 0.02f;
        image->channelf().data()[k] = 0.01f * float(k % 3);
    }
    return image;
}

// The picture as the library saves it in the format.
std::string saved(const std::string& folder, const wchar_t* format, int width, int height) {
    const std::string path = folder + "/saved";
    _config_params params;
    params.set_string("file", std::wstring(path.begin(), path.end()));
    params.set_string("format", format);
    const std::unique_ptr<_internal_image> image = picture(width, height);
    vov::io::_output_driver().save_image(vov::cmss::_cmss(true), *image, params, vov::g_task_controller_dummy);
    return vov_test::read_file(path);
}

std::string dumped(int width, int height) {
    std::ostringstream out;
    vov::image::dump_internal(out, *picture(width, height));
    return out.str();
}

// The header and metadata of a dump of width x height pixels, without the
// planes.
std::string dump_header(int width, int height) {
    std::ostringstream text;
    _internal_image_meta(width, height, 0.5f).serialize(text);
    std::ostringstream out;
    vov::image::dump_format::write_header(out, width, height, text.str());
    return out.str();
}

// The JPEG with an APP1 "Exif" marker right after SOI whose IFD0 holds the
// Orientation.
std::string with_orientation(const std::string& jpeg, unsigned orientation) {
    const std::string tiff = "II*" + std::string(1, '\0') + crafted::u32(8) + crafted::u16(1) + crafted::u16(274) +
                             crafted::u16(3) + crafted::u32(1) + crafted::u16(orientation) + crafted::u16(0) +
                             crafted::u32(0);
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    const std::size_t length = payload.size() + 2;  // big-endian, itself included
    const std::string marker = std::string("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload;
    return jpeg.substr(0, 2) + marker + jpeg.substr(2);
}

// An uncompressed 8-bit RGB TIFF of width x height stored pixels with the
// Orientation.
std::string oriented_tiff(unsigned width, unsigned height, unsigned orientation) {
    tiff_fixture::spec s;
    s.width = width;
    s.height = height;
    s.orientation = orientation;
    s.strips = {std::string(std::size_t(width) * height * 3, '\x40')};
    return tiff_fixture::make(s);
}

// A flat Radiance picture of width x height pixels; "x_major": scanlines run
// down the columns ("+X width -Y height"), else along the rows.
std::string radiance(int width, int height, bool x_major) {
    std::string s = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n";
    s += x_major ? "+X " + std::to_string(width) + " -Y " + std::to_string(height)
                 : "-Y " + std::to_string(height) + " +X " + std::to_string(width);
    s += "\n";
    for (int k = 0; k < width * height; ++k) s += std::string("\x40\x60\x80\x81", 4);
    return s;
}

// A Vav file whose codec data declares width x height pixels and holds no
// level: the metalayer and the background alone.
std::string vav_declaring(int width, int height) {
    vov::iVav::_compressed_data data;
    data.m_metalayer.width = width;
    data.m_metalayer.height = height;
    data.m_metalayer.precision = 0.75f;
    data.m_background.Blin = 0.25f;
    data.m_background.K = 30.0f;
    data.m_background.C = 100.0f;
    data.m_background.i32MiniatureWidth = 1;
    data.m_background.i32MiniatureHeight = 1;
    data.m_background.miniature = std::string(8, '\x11');
    const vov::image::_bitmap_image_uint8 thumbnail(
        new vov::image::_bitmap_image_meta(1, 1, vov::color::_colorspace_sRGB::create(true)));
    const _internal_image_meta meta(width, height, 0.25f);
    vov::io::vav_output::_ovrxfile file(std::move(data), thumbnail, meta);
    std::stringstream out;
    vov::io::basic_types::_writer writer(out, vov::io::basic_types::ENDIAN_BIG);
    file.save(writer);
    return out.str();
}

class OpenedSize : public ::testing::Test {
protected:
    void SetUp() override {
        vov::testing::init_color_model();
        vov::io::init();
    }

    // The bytes as a file of the folder, and the parameters that name it.
    _config_params file_of(const std::string& bytes, const wchar_t* format = L"auto") {
        const std::string path = folder_.path() + "/file" + std::to_string(files_++);
        vov_test::write_bytes(path, bytes);
        _config_params params;
        params.set_string("file", std::wstring(path.begin(), path.end()));
        params.set_string("format", format);
        return params;
    }

    vov_test::TempFolder folder_;
    int files_ = 0;
};

// A non-square picture in every format, and the pictures that stand on end
// until they are turned upright: the opened file states the decoded size.
TEST_F(OpenedSize, IsTheSizeOfTheDecodedImage) {
    const std::string dir = folder_.path();
    vov_test::_dng_shot portrait;
    portrait.orientation = 6;
    struct Case {
        const char* name;
        std::string bytes;
        const char* format;
        _image_size size;
        _image_size sensor;
    };
    const Case kCases[] = {
        {"Vav", saved(dir, L"vav", 37, 23), "vav", {37, 23}, {}},
        {"BMP", saved(dir, L"bmp", 37, 23), "bmp", {37, 23}, {}},
        {"dump", dumped(37, 23), "bin", {37, 23}, {}},
        {"JPEG", saved(dir, L"jpeg", 37, 23), "jpeg", {37, 23}, {}},
        {"JPEG, EXIF Orientation 6", with_orientation(saved(dir, L"jpeg", 37, 23), 6), "jpeg", {23, 37}, {}},
        {"JPEG, EXIF Orientation 3", with_orientation(saved(dir, L"jpeg", 37, 23), 3), "jpeg", {37, 23}, {}},
        {"OpenEXR", saved(dir, L"exr", 37, 23), "exr", {37, 23}, {}},
        {"Radiance, scanlines along the rows", radiance(37, 23, false), "pic", {37, 23}, {}},
        {"Radiance, scanlines down the columns", radiance(37, 23, true), "pic", {37, 23}, {}},
        {"camera raw", vov_test::synthetic_dng({}), "raw", {64, 48}, {64, 48}},
        {"camera raw, held upright", vov_test::synthetic_dng(portrait), "raw", {48, 64}, {64, 48}},
        {"TIFF", saved(dir, L"tiff", 37, 23), "tiff", {37, 23}, {}},
        {"TIFF, Orientation 8", oriented_tiff(5, 3, 8), "tiff", {3, 5}, {}},
        {"TIFF, Orientation 2", oriented_tiff(5, 3, 2), "tiff", {5, 3}, {}},
    };
    const _input_driver driver;
    const vov::cmss::_cmss cmss(true);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        const std::unique_ptr<_input_opened> opened = driver.open_image(file_of(c.bytes));
        EXPECT_EQ(opened->file().name(), c.format);
        EXPECT_EQ(opened->size(), c.size);
        EXPECT_EQ(opened->sensor_size(), c.sensor);
        const std::unique_ptr<_internal_image> image(
            driver.create_image(vov::g_task_controller_dummy, cmss, *opened));
        EXPECT_EQ((_image_size{image->get_width(), image->get_height()}), c.size);
    }
}

// Files whose headers declare far more than they hold: opening states the
// declared size, or refuses it where the format refuses such a header,
// within a second of CPU and without memory in proportion to the picture.
TEST_F(OpenedSize, TakesNoMemoryInProportionToThePicture) {
    struct Case {
        const char* name;
        std::function<std::string()> bytes;
        const char* opened;  // "W x H", or the refusal
        const wchar_t* format = L"auto";
    };
    const Case kCases[] = {
        {"TIFF: 16384 x 16384 in a 3-byte strip", [] { return crafted::tiff_large_picture(16384, 16384); },
         "16384 x 16384"},
        // Decoding a progressive picture starts by reading every scan into
        // the coefficients of the whole picture.
        {"JPEG: progressive, arithmetic, declaring 16384 x 16384",
         [] { return crafted::jpeg_declaring(crafted::jpeg_scans(16, 16, 1, true), 16384, 16384); },
         "16384 x 16384"},
        // More than the library decodes: the size stands all the same.
        {"JPEG: declaring 60000 x 40000",
         [] { return crafted::jpeg_declaring(crafted::jpeg_scans(16, 16, 1, true), 60000, 40000); },
         "60000 x 40000"},
        {"Radiance: -Y 16384 +X 16384 without data", [] { return crafted::radiance_without_data(16384, 16384); },
         "16384 x 16384"},
        {"BMP: 8192 x 8192 without data", [] { return crafted::bmp_without_data(8192, 8192); },
         "Windows BMP input: Pixel data exceed the file", L"bmp"},
        {"OpenEXR: 16384 x 16384 without chunks", [] { return crafted::openexr_without_chunks(16384, 16384); },
         "16384 x 16384"},
        {"dump: 16384 x 16384 without planes", [] { return dump_header(16384, 16384); }, "16384 x 16384"},
        {"Vav: 16384 x 16384 without levels", [] { return vav_declaring(16384, 16384); }, "16384 x 16384"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const _config_params params = file_of(c.bytes(), c.format);
        std::string opened;
        const vov_test::resource_use use = vov_test::measure([&] {
            opened = vov_test::what_of([&] {
                const _image_size size = _input_driver().open_image(params)->size();
                throw std::runtime_error(std::to_string(size.width) + " x " + std::to_string(size.height));
            });
        });
        EXPECT_EQ(opened, c.opened);
        EXPECT_LT(use.cpu_seconds, 1.0);
        EXPECT_LT(use.peak_mib, 100.0);
    }
}

}  // namespace
