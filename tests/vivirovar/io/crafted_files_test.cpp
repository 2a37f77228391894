// Small files that declare far more than they hold: each is opened (or
// refused with the driver's own message) by its input driver at a cost in
// proportion to its bytes, measured with getrusage: well under a second of
// CPU and under 100 MiB of peak resident-set growth.

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/crafted_files.h"
#include "support/error_text.h"
#include "support/resource_use.h"
#include "support/temp_folder.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/io/Bmp_input.h"
#include "vivirovar/io/Jpeg_input.h"
#include "vivirovar/io/OpenEXR_input.h"
#include "vivirovar/io/Radiance_pic_input.h"
#include "vivirovar/io/TIFF32_input.h"
#include "vivirovar/io/exif_tables.h"
#include "vivirovar/iobase/zorfstream.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/task_controller.h"

namespace {

namespace crafted = vov_test::crafted;

constexpr double kMaxCpuSeconds = 1.0;
constexpr double kMaxPeakMiB = 100.0;

// Opens the stream with the factory and decodes the picture: "opened WxH"
// and whether the metadata holds `block`, or the error's text.
template <class Factory>
std::string open_with(std::istream& in, const char* block = nullptr) {
    return vov_test::what_of([&] {
        std::unique_ptr<vov::io::_input_file_itf> file(Factory().create_file(in));
        std::unique_ptr<vov::image::_generic_image> image(file->create_image(vov::g_task_controller_dummy));
        const auto& meta = image->get_meta();
        std::string text = "opened " + std::to_string(meta.get_width()) + "x" + std::to_string(meta.get_height());
        if (block) text += meta.get_format_blocks().count(block) ? " with " : " without ";
        if (block) text += block;
        throw std::runtime_error(text);
    });
}

template <class Factory>
std::string open_bytes(const std::string& bytes, const char* block = nullptr) {
    std::istringstream in(bytes);
    return open_with<Factory>(in, block);
}

struct Case {
    const char* name;
    std::function<std::string()> bytes;
    std::function<std::string(const std::string&)> open;
    const char* result;
};

using vov::io::tiff32_input::_input_tiff32_factory;
using vov::io::jpeg_input::_input_jpeg_factory;
using vov::io::radpic_input::_input_radpic_factory;
using vov::io::bmp_input::_input_bmp_factory;

TEST(CraftedFiles, OpenAtACostInProportionToTheirBytes) {
    const auto tiff = [](const std::string& b) { return open_bytes<_input_tiff32_factory>(b); };
    const auto jpeg = [](const std::string& b) { return open_bytes<_input_jpeg_factory>(b, vov::io::exif::G_EXIF_BLOCK); };
    const auto radiance = [](const std::string& b) { return open_bytes<_input_radpic_factory>(b); };
    const auto bmp = [](const std::string& b) { return open_bytes<_input_bmp_factory>(b); };
    const Case cases[] = {
        {"TIFF: 1,182 ASCII entries over one 14,200-byte NUL block",
         [] { return crafted::tiff_ascii_fields(1182, 14200, true); }, tiff, "opened 1x1"},
        {"TIFF: 256 ASCII entries over one 64 KiB NUL block",
         [] { return crafted::tiff_ascii_fields(256, 1 << 16, true); }, tiff, "opened 1x1"},
        {"TIFF: 256 ASCII entries of 64 KiB NUL blocks each",
         [] { return crafted::tiff_ascii_fields(256, 1 << 16, false); }, tiff, "opened 1x1"},
        {"TIFF: SamplesPerPixel 2^32 - 1", [] { return crafted::tiff_samples(0xFFFFFFFFu); }, tiff,
         "TIFF input: unsupported bit depth"},
        {"TIFF: 16384 x 16384 uncompressed in a 3-byte strip", [] { return crafted::tiff_large_picture(16384, 16384); },
         tiff, "Can't read data"},
        // The EXIF directory names its block more often than the shared
        // values may claim: the directory is refused, the picture opens.
        {"JPEG: 1,000 EXIF ASCII entries over one 48 KiB NUL block",
         [] { return crafted::jpeg_with_exif(crafted::exif_shared_ascii(1000, 48 << 10)); }, jpeg,
         "opened 8x8 without EXIF"},
        {"JPEG: 1,000 EXIF ASCII entries over one 4 KiB NUL block",
         [] { return crafted::jpeg_with_exif(crafted::exif_shared_ascii(1000, 4 << 10)); }, jpeg,
         "opened 8x8 with EXIF"},
        // The thumbnail's header declares more than a thumbnail may have,
        // and its arithmetic-coded data may end at once (zeros stand for
        // the rest): it is left out before its coefficients' memory is
        // taken.
        {"JPEG: an EXIF thumbnail declaring 16384 x 16384, progressive, arithmetic",
         [] {
             return crafted::jpeg_with_exif(crafted::exif_with_thumbnail(
                 crafted::jpeg_declaring(crafted::jpeg_scans(16, 16, 1, true), 16384, 16384)));
         },
         jpeg, "opened 8x8 with EXIF"},
        // Every scan is a pass over the picture, and legal empty scans cost
        // a few bytes each.
        {"JPEG: 2048 x 2048 progressive in 704 scans, arithmetic",
         [] { return crafted::jpeg_scans(2048, 2048, 704, true); }, jpeg, "JPEG input: more than 100 scans"},
        {"JPEG: an EXIF thumbnail of 1024 x 1024 in 704 scans, arithmetic",
         [] {
             return crafted::jpeg_with_exif(crafted::exif_with_thumbnail(crafted::jpeg_scans(1024, 1024, 704, true)));
         },
         jpeg, "opened 8x8 with EXIF"},
        {"Radiance: -Y 1 +X 268435456 without data", [] { return crafted::radiance_without_data(1, 268435456); },
         radiance, "RADIANCE pic input: Insufficient data in Radiance stream"},
        {"Radiance: -Y 16384 +X 16384 without data", [] { return crafted::radiance_without_data(16384, 16384); },
         radiance, "RADIANCE pic input: Insufficient data in Radiance stream"},
        {"BMP: 8192 x 8192 without data", [] { return crafted::bmp_without_data(8192, 8192); }, bmp,
         "Windows BMP input: Pixel data exceed the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.bytes();
        std::string result;
        const vov_test::resource_use use = vov_test::measure([&] { result = c.open(bytes); });
        EXPECT_EQ(result, c.result);
        EXPECT_LT(use.cpu_seconds, kMaxCpuSeconds);
        EXPECT_LT(use.peak_mib, kMaxPeakMiB);
        // The figures, in the XML report (--gtest_output=xml).
        RecordProperty(std::string(c.name) + ": cpu ms", int(use.cpu_seconds * 1000));
        RecordProperty(std::string(c.name) + ": peak KiB", int(use.peak_mib * 1024));
    }
}

// The EXIF texts of a directory whose fields share one block come out in
// full once the shared values stay within bounds.
TEST(CraftedFiles, SharedExifTextIsReadForEveryEntry) {
    const std::string date = "2024:05:17 18:04:55";
    const std::string exif = crafted::exif_shared_ascii(200, std::uint32_t(date.size() + 1));
    const std::string dated = exif.substr(0, exif.size() - date.size() - 1) + date + '\0';
    std::istringstream in(crafted::jpeg_with_exif(dated));
    std::unique_ptr<vov::io::_input_file_itf> file(_input_jpeg_factory().create_file(in));
    std::unique_ptr<vov::image::_generic_image_meta> meta(file->create_meta());
    const auto& exif_block = meta->get_format(vov::io::exif::G_EXIF_BLOCK);
    for (const char* name : {"DateTimeOriginal", "DateTimeDigitized"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(vov::image::_meta_tag_read_string::get(exif_block.get_tag(name)), date);
    }
}

// An OpenEXR file whose chunks are missing fails at the first one, before
// the memory of its data window is taken, and the message names the file.
TEST(CraftedFiles, OpenExrWithoutChunksFailsEarlyNamingTheFile) {
    vov_test::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::filesystem::path path = std::filesystem::path(folder.path()) / "window.exr";
    {
        std::ofstream out(path, std::ios::binary);
        out << crafted::openexr_without_chunks(16384, 16384);
    }
    std::string result;
    const vov_test::resource_use use = vov_test::measure([&] {
        vov::io::_basic_zorifstream in(path.wstring(), std::ios::binary);
        result = open_with<vov::io::openexr_input::_input_openexr_factory>(in);
    });
    EXPECT_NE(result.find(path.string()), std::string::npos) << result;
    EXPECT_EQ(result.find("opened"), std::string::npos) << result;
    EXPECT_LT(use.cpu_seconds, kMaxCpuSeconds);
    EXPECT_LT(use.peak_mib, kMaxPeakMiB);
}

// The header check reads each attribute as OpenEXR reads it, whatever
// size it claims, so that both see the same data window: an attribute of a
// type OpenEXR reads with other sizes is refused before OpenEXR reads the
// header out of step (and sizes an allocation by bytes that are not a size
// or a window it was not checked for).
TEST(CraftedFiles, OpenExrAttributesAreCheckedAsOpenExrReadsThem) {
    const struct {
        const char* name;
        std::string bytes;
        const char* result;
    } cases[] = {
        {"a data window of 40 bytes", crafted::openexr_oversized_window(),
         "Attribute 'dataWindow' has the wrong size"},
        // OpenEXR reads 4 bytes of the 5, and then the window.
        {"a float vector of 5 bytes", crafted::openexr_window_after(crafted::openexr_attribute("v", "floatvector", 5, std::string(4, '\0'))),
         "Attribute 'v' has the wrong size"},
        // OpenEXR reads an 8-byte length and 4 bytes less than the size.
        {"an ID manifest",
         crafted::openexr_window_after(crafted::openexr_attribute("m", "idmanifest", 4, std::string(4, '\0') + "abcd")),
         "The file is too short for its data window"},
        // OpenEXR would allocate the 512 MB of a block of 256 lines of
        // 1,000,000 half pixels when it opens the 150-byte file.
        {"one line of 10^6 pixels", crafted::openexr_wide_line(1'000'000),
         "The file is too short for the size of its blocks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string result;
        const vov_test::resource_use use = vov_test::measure(
            [&] { result = open_bytes<vov::io::openexr_input::_input_openexr_factory>(c.bytes); });
        EXPECT_EQ(result, c.result);
        EXPECT_LT(use.cpu_seconds, kMaxCpuSeconds);
        EXPECT_LT(use.peak_mib, kMaxPeakMiB);
    }
}

}  // namespace
