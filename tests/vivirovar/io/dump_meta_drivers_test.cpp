// The diagnostic drivers: the internal-image dump read as "bin", metadata
// written as "meta".

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/small_file_limit.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/color.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/config_params.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/internal_image_dump.h"
#include "vivirovar/io/Dump_input.h"
#include "vivirovar/io/Meta_output.h"
#include "vivirovar/io/format_drivers.h"
#include "vivirovar/iobase/input_driver.h"
#include "vivirovar/iobase/iobase_test_support.h"
#include "vivirovar/iobase/output_driver.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/zorerror.h"

namespace {

using vov::configuration::_config_params;
using vov::image::_internal_image;
using vov::image::_internal_image_meta;
using vov_test::runtime_error_of;

// Builds a w-by-h internal image with B0 0.25, channels b and e as ramps so every pixel differs,
// channel f constant, and an EXIF Make containing an ampersand.
std::unique_ptr<_internal_image> small_internal(int w, int h) {
    auto img = std::make_unique<_internal_image>(new _internal_image_meta(w, h, 0.25f));
    // Each channel holds w*h floats, one per pixel.
    for (int k = 0; k < w * h; ++k) {
        img->channelb().data()[k] = 0.1f * float(k);
        img->channele().data()[k] = -0.01f * float(k);
        img->channelf().data()[k] = 0.02f;
    }
    img->get_meta().get_format_blocks()["EXIF"].put_tag(
        "Make", vov::image::_meta_tag_write_string::create_tag(L"Acme & Sons"));
    return img;
}

// Serializes the image in the dump format that the bin reader takes.
std::string dump_of(const _internal_image& img) {
    std::ostringstream out;
    vov::image::dump_internal(out, img);
    return out.str();
}

// Parameters that set only the format name; "auto" leaves the choice to the probe.
_config_params format_params(const wchar_t* format) {
    _config_params p;
    p.set_string("format", format);
    return p;
}

class DumpInput : public testing::Test {
protected:
    // io::init runs before each test so that the drivers are set up before any lookup.
    void SetUp() override { vov::io::init(); }
};

TEST_F(DumpInput, ADumpOpensThroughTheProbeAsBin) {
    const auto img = small_internal(3, 2);
    std::istringstream in(dump_of(*img));
    std::unique_ptr<vov::io::_input_file_itf> file(
        vov::io::_input_driver().create_ifile(format_params(L"auto"), in));
    EXPECT_EQ(file->name(), "bin");

    vov::_task_controller_dummy ctl;
    // Metadata and image may be asked for in any order, more than once.
    for (int pass = 0; pass < 2; ++pass) {
        std::unique_ptr<vov::image::_generic_image_meta> meta(file->create_meta());
        EXPECT_EQ(meta->get_width(), 3);
        // The EXIF block comes back equal to the source's.
        EXPECT_EQ(meta->get_format("EXIF"), img->get_meta().get_format("EXIF"));
        std::unique_ptr<vov::image::_generic_image> back(file->create_image(ctl));
        // The reference cast throws std::bad_cast unless the reader built an internal image.
        auto& internal = dynamic_cast<_internal_image&>(*back);
        EXPECT_EQ(internal.get_B0(), 0.25f);
        // The six values of the 3-by-2 pixels are compared exactly, so the dump must keep the
        // floats bit for bit.
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(internal.channelb().data()[k], img->channelb().data()[k]);
            EXPECT_EQ(internal.channele().data()[k], img->channele().data()[k]);
        }
    }
}

TEST_F(DumpInput, TheProbeLooksAtTheSignatureOnly) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* probe_error;  // "" when the probe accepts
        const char* read_error;   // what reading the metadata gives then
    };
    // A signature in the wrong byte order, or a header cut short, passes the probe and fails only
    // on reading; fewer than four bytes, or other bytes, fail at the probe.
    const Case kCases[] = {
        {"foreign byte order", "0123\n1 1\n0\n", "", "Invalid signature"},
        {"truncated header", "3210\n1", "", "Can't read from stream"},
        {"short file", "321", "Not image dump file", ""},
        {"empty file", "", "Not image dump file", ""},
        {"a BMP", "BM\x36\0\0\0", "Not image dump file", ""},
    };
    const vov::io::dump_input::_input_dump_factory factory;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.bytes);
        std::unique_ptr<vov::io::_input_file_itf> file;
        // runtime_error_of gives an empty text when nothing is thrown, which is how the accepted
        // cases match.
        EXPECT_EQ(runtime_error_of([&] { file.reset(factory.create_file(in)); }), c.probe_error);
        // A refused probe leaves no file to read from.
        if (!file) continue;
        // The returned pointer is owned here and deleted at once, since only the error text
        // matters.
        EXPECT_EQ(runtime_error_of([&] { delete file->create_meta(); }), c.read_error);
        vov::_task_controller_dummy ctl;
        // The image path must give the same text as the metadata path.
        EXPECT_EQ(runtime_error_of([&] { delete file->create_image(ctl); }), c.read_error);
    }
}

TEST_F(DumpInput, AForeignDumpFailsThroughTheLoaderWithTheReadersText) {
    vov::cmss::_cmss cmss(true);
    vov::_task_controller_dummy ctl;
    // A dump header in foreign byte order, padded with 12 NUL bytes, gets past the probe.
    std::istringstream in("0123\n1 1\n0\n" + std::string(12, '\0'));
    // The loader passes the reader's text through unchanged.
    EXPECT_EQ(runtime_error_of([&] {
                  delete vov::io::_input_driver().create_image(ctl, cmss, format_params(L"auto"),
                                                               in);
              }),
              "Invalid signature");
}

// A stream that takes nothing.
struct FullDisk : std::streambuf {
    // overflow returning eof and xsputn taking no bytes make every write through the ostream fail.
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

class MetaOutput : public testing::Test {
protected:
    // Colour setup runs once for the suite, while drivers are set up before each test.
    static void SetUpTestSuite() { vov::color::color_init(); }
    void SetUp() override { vov::io::init(); }
};

TEST_F(MetaOutput, WritesTheMetadataXmlThatReadsBackToTheSameTags) {
    vov_test::TempFolder folder;
    const std::string target = folder.path() + "/state.meta";
    const auto img = small_internal(4, 3);
    // The quotes and angle brackets, like the ampersand in Make, must be escaped in XML and
    // restored when read back.
    img->get_meta().get_format_blocks()["TIFF"].put_tag(
        "Software", vov::image::_meta_tag_write_string::create_tag(L"<dusk> \"v2\""));

    _config_params params = format_params(L"auto");
    params.set_string("file", vov_test::wide(target));
    vov::cmss::_cmss cmss(true);
    vov::_task_controller_dummy ctl;
    // With format auto and a target named .meta, the saved file is the metadata XML read back
    // below.
    vov::io::_output_driver().save_image(cmss, *img, params, ctl);

    std::istringstream xml(vov_test::read_file(target));
    // The 1-by-1 size and B0 of -1 differ from the source, so the comparisons pass only if
    // deserialize overwrites them.
    _internal_image_meta back(1, 1, -1.0f);
    vov::image::_generic_image_meta::deserialize(xml, back);
    // The base collection and the format blocks are compared separately.
    EXPECT_EQ(static_cast<const vov::image::_meta_collection&>(back),
              static_cast<const vov::image::_meta_collection&>(img->get_meta()));
    EXPECT_EQ(back.get_format_blocks(), img->get_meta().get_format_blocks());

    // The bytes are the serializer's, whatever the pixel type.
    std::ostringstream expected;
    img->get_meta().serialize(expected);
    // The file must equal what serialize writes for the same metadata.
    EXPECT_EQ(vov_test::read_file(target), expected.str());
}

TEST_F(MetaOutput, AFailedWriteIsAnError) {
    const auto img = small_internal(2, 2);
    FullDisk disk;
    std::ostream out(&disk);
    vov::cmss::_cmss cmss(true);
    vov::_task_controller_dummy ctl;
    const vov::io::meta_output::_meta_output_file file;
    // The rejecting stream makes save fail with the format's own text.
    EXPECT_EQ(runtime_error_of([&] { file.save(*img, out, cmss, ctl); }), "Can't write data");
}

TEST_F(MetaOutput, AFailedSaveLeavesTheTargetAsItWas) {
    vov_test::TempFolder folder;
    const std::string target = folder.path() + "/kept.meta";
    vov_test::write_bytes(target, "old content");
    const auto img = small_internal(2, 2);

    _config_params params = format_params(L"meta");
    params.set_string("file", vov_test::wide(target));
    vov::cmss::_cmss cmss(true);
    vov::_task_controller_dummy ctl;
    {
        // Both the temporary folder and the 64-byte file limit last only for this block, so the
        // target can be read afterwards.
        vov_test::ScopedTmpdir tmp(folder.path());
        vov_test::SmallFileLimit limit(64);
        // The format's own "Can't write data" gives way to the system's reason.
        EXPECT_EQ(runtime_error_of(
                      [&] { vov::io::_output_driver().save_image(cmss, *img, params, ctl); }),
                  "Can't save file '" + target + "': File too large (temporary folder '" + folder.path() + "')");
    }
    // The old content is still there: the failed save did not touch the target.
    EXPECT_EQ(vov_test::read_file(target), "old content");
    // No temporary file with the zorl_ prefix is left in the folder.
    EXPECT_EQ(vov_test::entries_with_prefix(folder.path(), "zorl_"), std::vector<std::string>{});
}

TEST_F(MetaOutput, ABitmapsMetadataIsWrittenToo) {
    // A 5-by-1 sRGB bitmap, not an internal image, goes through the same writer.
    vov::image::_bitmap_image_uint8 bmp(
        new vov::image::_bitmap_image_meta(5, 1, vov::color::_colorspace_sRGB::create(true)));
    std::ostringstream out;
    vov::cmss::_cmss cmss(true);
    vov::_task_controller_dummy ctl;
    vov::io::meta_output::_meta_output_file().save(bmp, out, cmss, ctl);
    // The width comes out as an integer tag of one value, 5.
    EXPECT_NE(out.str().find("name=\"width\" type=\"meta::type::integer\" size=\"1\">5"),
              std::string::npos);
}

}  // namespace
