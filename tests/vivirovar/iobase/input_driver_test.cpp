/*
 * Tests for _input_driver using toy formats registered as subdrivers of the input driver.
 * ToyFactory accepts content that starts with its magic text, so the tests can check automatic
 * choice in registration order, a named format or alias, refusals with the driver's messages, the
 * passing of each format's own parameter keys, log lines and the schema. ToyImageFactory produces
 * files that decode to real images, used to check progress splitting, conversion of bitmaps,
 * opening by file name, open_image followed by a later create_image, and that opening and loading
 * fail identically.
 */
#include "vivirovar/iobase/input_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "iobase_test_support.h"
#include "input_size_printing.h"
#include "support/recording_controller.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/color.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/iobase/driver_log.h"
#include "vivirovar/zorerror.h"

namespace {

using vov::_brxerror_runtime;
using vov::common_driver::_common_driver;
using vov::common_driver::_common_subdriver;
using vov::configuration::_config_node;
using vov::configuration::_config_params;
using namespace vov::io;

// An opened toy file: remembers where its content began and what it was
// given.
class ToyFile : public _input_file_itf {
public:
    // start records the stream offset the factory saw, so tests can tell where the driver let it
    // begin reading.
    ToyFile(std::string format, std::streamoff start) : format_(std::move(format)), start_(start) {}
    std::string name() const override { return format_; }
    void set_parameters(const _config_params& params) override { params_ = params; }
    // Toy files of this class never decode; the format-choice tests only inspect name, start and
    // params.
    vov::image::_generic_image* create_image(vov::_task_controller&) override { return nullptr; }
    vov::image::_generic_image_meta* create_meta() override { return nullptr; }

    std::streamoff start() const { return start_; }
    const _config_params& params() const { return params_; }

private:
    std::string format_;
    std::streamoff start_;
    _config_params params_;
};

// Accepts content that begins with its magic text; "" accepts nothing and
// reads the whole stream first, leaving it at its end in a failed state.
class ToyFactory : public _common_subdriver, public _input_factory_itf {
public:
    ToyFactory(std::string name, std::set<std::string> aliases, std::string magic)
        : name_(std::move(name)), aliases_(std::move(aliases)), magic_(std::move(magic)) {}

    _config_node get_schema() const override {
        _config_node node(name_, "toy format", aliases_);
        node.register_string("option", "an option", L"");
        return node;
    }

    // tellg is taken before reading, so start shows the position the driver handed over rather
    // than where the check ended.
    _input_file_itf* create_file(std::istream& stream) const override {
        const std::streamoff start = stream.tellg();
        if (magic_.empty()) {
            // ignore runs to end of stream and the extra one-byte read then sets failbit too.
            // ChoosesTheFormat still expects the next format to start at 0, so the driver must
            // clear and rewind the stream between attempts.
            stream.ignore(std::numeric_limits<std::streamsize>::max());
            char c;
            stream.read(&c, 1);
            throw _brxerror_runtime("not " + name_, "", "toy", 1);
        }
        std::string head(magic_.size(), '\0');
        // A short read or different text throws. Because "TOY" is a prefix of "TOYA", the toy
        // format also accepts TOYA content, and registration order decides which wins.
        if (!stream.read(head.data(), std::streamsize(head.size())) || head != magic_)
            throw _brxerror_runtime("not " + name_, "", "toy", 2);
        // The caller takes ownership of the new file; open() wraps it in a unique_ptr.
        return new ToyFile(name_, start);
    }

private:
    std::string name_;
    std::set<std::string> aliases_;
    std::string magic_;
};

// The toy formats, registered once per process, in this order.
void register_toy_formats() {
    // A function-local static initialised by a lambda runs once per process, so each test can call
    // this without registering duplicates.
    static const bool registered = [] {
        const std::string id = get_input_driver_id();
        // Order matters for automatic choice: greedy is tried first and fails, and toya comes
        // before toy.
        _common_driver::register_subdriver(id, new ToyFactory("greedy", {}, ""));
        _common_driver::register_subdriver(id, new ToyFactory("toya", {"toy_a"}, "TOYA"));
        _common_driver::register_subdriver(id, new ToyFactory("toy", {"toy_any"}, "TOY"));
        _common_driver::register_subdriver(id, new ToyFactory("raw", {"crw"}, "RAW!"));
        return true;
    }();
    static_cast<void>(registered);
}

_config_params params_of(std::initializer_list<std::pair<const char*, const wchar_t*>> entries) {
    _config_params p;
    for (const auto& [key, value] : entries) p.set_string(key, value);
    return p;
}

// create_ifile returns an owned raw pointer. If it is a ToyFile, ownership moves to the result
// through release(); otherwise the temporary unique_ptr deletes it and null is returned.
std::unique_ptr<ToyFile> open(const _config_params& params, std::istream& stream) {
    std::unique_ptr<_input_file_itf> file(_input_driver().create_ifile(params, stream));
    auto* toy = dynamic_cast<ToyFile*>(file.get());
    if (toy) file.release();
    return std::unique_ptr<ToyFile>(toy);
}

using vov_test::runtime_error_of;
using vov_test::wide;

struct ChoiceCase {
    const char* name;
    _config_params params;
    const char* content;
    const char* chosen;
};

TEST(InputDriver, ChoosesTheFormat) {
    register_toy_formats();
    // "TOYB..." makes toya read a different head and throw, so toy is chosen. A named "toy" wins
    // over toya even on TOYA content. The alias crw selects raw.
    const ChoiceCase cases[] = {
        // "greedy" reads to the end and fails first; "toy" would accept too.
        {"first accepting format after a failed one", params_of({{"format", L"auto"}}), "TOYA...",
         "toya"},
        {"later format accepts", params_of({{"format", L"auto"}}), "TOYB...", "toy"},
        {"no format key means auto", params_of({{"file", L"x"}}), "RAW!...", "raw"},
        {"named", params_of({{"format", L"toy"}}), "TOYA...", "toy"},
        {"alias", params_of({{"format", L"crw"}}), "RAW!...", "raw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream stream(c.content);
        const auto file = open(c.params, stream);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->name(), c.chosen);
        EXPECT_EQ(file->start(), 0);
    }
}

// With a named format the stream is not rewound; the factory starts at offset 2, where the caller
// left it.
TEST(InputDriver, NamedFormatReadsFromTheCurrentPosition) {
    register_toy_formats();
    std::istringstream stream("xxTOYA...");
    stream.seekg(2);
    const auto file = open(params_of({{"format", L"toya"}}), stream);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->start(), 2);
}

struct RefusalCase {
    const char* name;
    const wchar_t* format;
    const char* content;
    const char* message;
};

// Format names match exactly and case-sensitively. When every factory refuses, the driver reports
// an unknown format. A named format's own error passes through unchanged.
const RefusalCase kRefusals[] = {
    {"empty format", L"", "TOYA", "Illegal input format '' specified"},
    {"upper case", L"TOYA", "TOYA", "Illegal input format 'TOYA' specified"},
    {"prefix of a name", L"toy_", "TOYA", "Illegal input format 'toy_' specified"},
    {"unknown content", L"auto", "GIF89a", "Input file is of unknown format"},
    {"named format refuses the content", L"raw", "TOYA", "not raw"},
};

TEST(InputDriver, RefusesWithTheDriversMessages) {
    register_toy_formats();
    for (const auto& c : kRefusals) {
        SCOPED_TRACE(c.name);
        std::istringstream stream(c.content);
        EXPECT_EQ(runtime_error_of([&] {
                      open(params_of({{"format", c.format}}), stream);
                  }),
                  c.message);
    }
}

// Only keys under "raw." reach the raw file, with the prefix removed. "raw" without a dot,
// "rawer.x" and other formats' keys are dropped.
TEST(InputDriver, HandsTheFormatOnlyItsOwnKeys) {
    register_toy_formats();
    std::istringstream stream("RAW!");
    const auto file = open(params_of({{"format", L"auto"},
                                      {"raw.libraw", L"yes"},
                                      {"raw", L"bare"},
                                      {"rawer.x", L"1"},
                                      {"tiff.type", L"float"}}),
                           stream);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->params(), params_of({{"libraw", L"yes"}}));
}

TEST(InputDriver, LogsOneLinePerOpenedFile) {
    register_toy_formats();
    vov_test::ScopedLogCapture log;
    std::istringstream stream("RAW!");
    const auto file = open(
        params_of({{"file", L"/tmp/a.crw"}, {"format", L"auto"}, {"raw.libraw", L"yes"}}), stream);
    ASSERT_TRUE(file);
    // One line is logged per opened file: direction, chosen format in parentheses, then the
    // parameters with file first.
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"input (raw) file /tmp/a.crw format auto raw.libraw yes"});
}

TEST(InputDriver, LogLineListsEveryParameterInKeyOrder) {
    // After file, the remaining keys follow in sorted order whatever order they were set in. Wide
    // values appear as UTF-8, so é becomes C3 A9. With no parameters only the "input (raw)" head
    // remains.
    EXPECT_EQ(vov::io::detail::driver_log_line(
                  "input", "tiff", params_of({{"format", L"auto"}, {"file", L"/tmp/a.tif"}})),
              "input (tiff) file /tmp/a.tif format auto");
    EXPECT_EQ(vov::io::detail::driver_log_line("output", "jpeg",
                                               params_of({{"tiff.type", L"float"},
                                                          {"jpeg.quality", L"90"},
                                                          {"file", L"/tmp/\u00e9t\u00e9.jpg"}})),
              "output (jpeg) file /tmp/\xc3\xa9t\xc3\xa9.jpg jpeg.quality 90 tiff.type float");
    EXPECT_EQ(vov::io::detail::driver_log_line("input", "raw", _config_params()), "input (raw)");
}

TEST(InputDriver, SchemaHoldsEveryFormatAndTheDriversKeys) {
    register_toy_formats();
    // The schema is named "input" and holds one subnode per registered format, a "format"
    // parameter defaulting to "auto", and a "file" parameter.
    const _config_node schema = _input_driver().get_schema();
    EXPECT_EQ(schema.name(), "input");
    for (const char* format : {"greedy", "toya", "toy", "raw"})
        EXPECT_TRUE(schema.has_subnode(format)) << format;
    ASSERT_TRUE(schema.has_param("format"));
    EXPECT_EQ(schema.get_param("format").default_text, L"auto");
    EXPECT_TRUE(schema.has_param("file"));
}

// Decodes a 4 x 3 image, reporting half-way and done: an internal image
// for "toyimg", a grey sRGB bitmap for "toybmp".
class ToyImageFile : public ToyFile {
public:
    using ToyFile::ToyFile;
    // Progress is reported on the file's own 0 to 1 scale: 0.5 half-way, 1 when done.
    vov::image::_generic_image* create_image(vov::_task_controller& ctl) override {
        ctl.report_progress(0.5f);
        vov::image::_generic_image* img;
        if (name() == "toyimg") {
            // The third meta argument shows up as get_B0() on the resulting image, which the tests
            // compare with 10.
            img = new vov::image::_internal_image(new vov::image::_internal_image_meta(4, 3, 10.f));
        } else {
            auto* bmp = new vov::image::_bitmap_image_uint8(new vov::image::_bitmap_image_meta(
                4, 3, vov::color::_colorspace_sRGB::create(true)));
            // A uniform grey raster gives the conversion a definite, non-black input.
            std::fill(bmp->get_raster().begin(), bmp->get_raster().end(), (unsigned char)128);
            img = bmp;
        }
        ctl.report_progress(1.f);
        return img;
    }
    // Both image formats report 4 x 3 metadata, which open_image exposes as size(); the plain
    // ToyFile returns null and so has no size.
    vov::image::_generic_image_meta* create_meta() override {
        return new vov::image::_bitmap_image_meta(4, 3, vov::color::_colorspace_sRGB::create(true));
    }
};

class ToyImageFactory : public _common_subdriver, public _input_factory_itf {
public:
    ToyImageFactory(std::string name, std::string magic)
        : name_(std::move(name)), magic_(std::move(magic)) {}
    _config_node get_schema() const override { return _config_node(name_, "toy image format", {}); }
    _input_file_itf* create_file(std::istream& stream) const override {
        std::string head(magic_.size(), '\0');
        if (!stream.read(head.data(), std::streamsize(head.size())) || head != magic_)
            throw _brxerror_runtime("not " + name_, "", "toy", 3);
        // The start offset is always given as 0 here; only the plain toy formats check it.
        return new ToyImageFile(name_, 0);
    }

private:
    std::string name_, magic_;
};

void register_toy_image_formats() {
    // The plain toy formats are registered first, so the image formats come after them in the try
    // order.
    register_toy_formats();
    static const bool registered = [] {
        _common_driver::register_subdriver(get_input_driver_id(),
                                           new ToyImageFactory("toyimg", "IMGI"));
        _common_driver::register_subdriver(get_input_driver_id(),
                                           new ToyImageFactory("toybmp", "BMP8"));
        return true;
    }();
    static_cast<void>(registered);
}

using Progress = vov_test::RecordingController;

class InputDriverImage : public testing::Test {
protected:
    // color_init runs once for the suite before any colour space is created. SetUp may register in
    // every test because registration happens only once per process.
    static void SetUpTestSuite() { vov::color::color_init(); }
    void SetUp() override { register_toy_image_formats(); }
    vov::cmss::_cmss cmss{true};
};

TEST_F(InputDriverImage, DecodesInTheFirstHalfAndConvertsInTheSecond) {
    Progress progress;
    std::istringstream stream("IMGI");
    const std::unique_ptr<vov::image::_internal_image> img(
        _input_driver().create_image(progress, cmss, params_of({{"format", L"auto"}}), stream));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->get_B0(), 10.f);
    // The driver maps decoding onto the first half of its own progress: the file's 0.5 becomes
    // 0.25 and its 1 becomes 0.5. The internal image needs no conversion, so the run ends with 1.
    EXPECT_EQ(progress.reports, (std::vector<float>{0.25f, 0.5f, 1.f}));
}

// Only the first and last reports are checked, since converting the bitmap may add reports in
// between. A positive get_B0 shows the grey raster was converted.
TEST_F(InputDriverImage, ConvertsADecodedBitmap) {
    Progress progress;
    std::istringstream stream("BMP8");
    const std::unique_ptr<vov::image::_internal_image> img(
        _input_driver().create_image(progress, cmss, params_of({}), stream));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->get_width(), 4);
    EXPECT_EQ(img->get_height(), 3);
    EXPECT_GT(img->get_B0(), 0.f);
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_EQ(progress.reports.front(), 0.25f);
    EXPECT_FLOAT_EQ(progress.reports.back(), 1.f);
}

TEST_F(InputDriverImage, OpensTheNamedFile) {
    vov_test::TempFolder folder;
    const std::string path = folder.path() + "/image.toy";
    vov_test::write_bytes(path, "IMGI");
    // The byte-by-byte widening is exact only for paths made of ASCII characters.
    const std::wstring name(path.begin(), path.end());
    const std::unique_ptr<vov::image::_internal_image> img(_input_driver().create_image(
        vov::g_task_controller_dummy, cmss, params_of({{"file", name.c_str()}})));
    EXPECT_TRUE(img);

    const std::wstring missing = name + L".missing";
    try {
        _input_driver().create_image(vov::g_task_controller_dummy, cmss,
                                     params_of({{"file", missing.c_str()}}));
        ADD_FAILURE() << "no error";
    } catch (const _brxerror_runtime& e) {
        EXPECT_EQ(e.what(), "Input file '" + path + ".missing' can't be opened");
        // where() names the driver source and the line that raises the open failure; the same
        // value is expected again in OpeningFailsAsLoadingDoes.
        EXPECT_STREQ(e.where(), "zuzivu/vivirovar/iobase/input_driver, 78");
    }
    EXPECT_EQ(runtime_error_of([&] {
                  _input_driver().create_image(vov::g_task_controller_dummy, cmss, params_of({}));
              }),
              "Parameter file was not set");
}

// An opened file states its picture's size, by default the size of its
// metadata, and decodes as the file named does.
TEST_F(InputDriverImage, OpensTheNamedFileAndDecodesItLater) {
    vov_test::TempFolder folder;
    struct Case {
        const char* content;
        _image_size size;
    };
    // The toy "raw" files have no metadata to tell.
    for (const Case& c : {Case{"IMGI", {4, 3}}, Case{"BMP8", {4, 3}}, Case{"RAW!", {}}}) {
        SCOPED_TRACE(c.content);
        const std::string path = folder.path() + "/image.toy";
        vov_test::write_bytes(path, c.content);
        const std::unique_ptr<_input_opened> opened = _input_driver().open_image(params_of({{"file", wide(path).c_str()}}));
        EXPECT_EQ(opened->size(), c.size);
        EXPECT_EQ(opened->sensor_size(), _image_size{});
    }

    vov_test::write_bytes(folder.path() + "/image.toy", "IMGI");
    const std::unique_ptr<_input_opened> opened =
        _input_driver().open_image(params_of({{"file", wide(folder.path() + "/image.toy").c_str()}}));
    Progress progress;
    // Decoding an already opened file gives the same image and the same progress reports as
    // create_image with parameters.
    const std::unique_ptr<vov::image::_internal_image> img(_input_driver().create_image(progress, cmss, *opened));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->get_B0(), 10.f);
    EXPECT_EQ(progress.reports, (std::vector<float>{0.25f, 0.5f, 1.f}));
}

// Opening a file fails as loading it does, with the same message and place.
TEST_F(InputDriverImage, OpeningFailsAsLoadingDoes) {
    vov_test::TempFolder folder;
    const std::string file = folder.path() + "/image.toy";
    vov_test::write_bytes(file, "IMGI");
    const std::string empty = folder.path() + "/empty.toy";
    vov_test::write_bytes(empty, "");
    struct Case {
        const char* name;
        _config_params params;
        std::string what;
        const char* where;  // null: not compared
    };
    const Case kCases[] = {
        {"no such file", params_of({{"file", wide(file + ".missing").c_str()}}),
         "Input file '" + file + ".missing' can't be opened", "zuzivu/vivirovar/iobase/input_driver, 78"},
        {"below a file", params_of({{"file", wide(file + "/inner").c_str()}}),
         "Input file '" + file + "/inner' can't be opened", "zuzivu/vivirovar/iobase/input_driver, 78"},
        {"a folder", params_of({{"file", wide(folder.path()).c_str()}}), "Input file is of unknown format", nullptr},
        {"an empty file", params_of({{"file", wide(empty).c_str()}}), "Input file is of unknown format", nullptr},
        {"a format that refuses it", params_of({{"file", wide(file).c_str()}, {"format", L"toya"}}), "not toya",
         nullptr},
        {"no file named", params_of({{"format", L"auto"}}), "Parameter file was not set", nullptr},
    };
    // A call that does not throw yields "no error", so it shows up as a mismatch against the
    // expected message.
    const auto error_of = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const _brxerror_runtime& e) {
            return std::make_pair(std::string(e.what()), std::string(e.where()));
        }
        return std::make_pair(std::string("no error"), std::string());
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto opening = error_of([&] { _input_driver().open_image(c.params); });
        const auto loading = error_of([&] {
            // The image is deleted so that a load which unexpectedly succeeds does not leak.
            delete _input_driver().create_image(vov::g_task_controller_dummy, cmss, c.params);
        });
        EXPECT_EQ(opening.first, c.what);
        if (c.where) {
            EXPECT_EQ(opening.second, c.where);
        }
        // Loading must fail with the same message and the same where() as opening, even in cases
        // whose where is not pinned to a value.
        EXPECT_EQ(loading, opening);
    }
}

}  // namespace
