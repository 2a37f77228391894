// The plug-in's input and output drivers: options from parsed token
// configuration nodes, a Vav file written and read back.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/config_node.h"
#include "vivirovar/configuration.h"
#include "vivirovar/init.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/Vav_input.h"
#include "vivirovar/io/Vav_output.h"
#include "vivirovar/io/format_drivers.h"
#include "vivirovar/iobase/input_driver.h"
#include "vivirovar/iobase/output_driver.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/utils/charconv.h"
#include "vivirovar/utils/logger.h"
#include "vivirovar/utils/logger_test_support.h"
#include "vivirovar/zorerror.h"

namespace {

using vov::configuration::_config_node;
using vov::configuration::_configuration;
using vov::image::_internal_image;
using vov::image::_internal_image_meta;
using vov::io::_input_driver;
using vov::io::_output_driver;
using Tokens = std::vector<std::wstring>;

// Driver tokens are wide strings, so UTF-8 paths from the temp folder are converted before they go
// into a token list.
std::wstring wide(const std::string& text) { return vov::utils::_charconv::utf82wcs(text); }

// A smooth colourful picture, B0 0.5.
std::unique_ptr<_internal_image> picture(int width, int height) {
    // Only channels b, e and f are filled below; the 0.5 passed here is the B0 the file writer
    // keeps unless a precision token overrides it.
    auto image = std::make_unique<_internal_image>(new _internal_image_meta(width, height, 0.5f));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Pixels are stored row by row: for a 64-pixel-wide image, (x 3, y 2) lands at 2 × 64
            // + 3 = 131. The product is taken in size_t rather than int.
            const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            // Channel b stays between 1.0 and 2.0, for example 1.5 at x 0. It is the only channel
            // the round-trip test compares.
            image->channelb().data()[i] = 1.5f + 0.5f * std::sin(float(x) * 0.1f);
            image->channele().data()[i] = 0.2f * std::cos(float(y) * 0.07f);
            image->channelf().data()[i] = 0.1f * std::sin(float(x + y) * 0.05f);
        }
    return image;
}

class PluginDrivers : public ::testing::Test {
protected:
    // Library and I/O registration run once for the whole suite. RegistrationIsOncePerProcess
    // checks that a second io::init does no harm.
    static void SetUpTestSuite() {
        vov::init();
        vov::io::init();
    }
    void SetUp() override {
        // Each test registers a fresh recording logger, so logged() only sees lines from the
        // current test.
        logger = new vov_test::RecordingLogger;
        vov::utils::logger::register_logger(logger);
    }
    void TearDown() override { vov::utils::logger::unregister_logger(); }

    std::string path(const char* name) const { return folder.path() + "/" + name; }

    // The lines logged that begin with the prefix.
    std::vector<std::string> logged(const std::string& prefix) const {
        std::vector<std::string> lines;
        for (const std::string& line : logger->lines)
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        return lines;
    }

    // The plug-in's writing call: a configuration with the output driver's
    // schema, the tokens parsed, the parsed "output" saved through.
    void save(const _internal_image& image, const Tokens& tokens) {
        // The output node is registered before the driver is built on it, and the driver adds its
        // schema before parsing. Tokens naming options outside that schema would otherwise have
        // nothing to match.
        _configuration config;
        _config_node& output = config.register_subnode(
            _config_node("output", "Output driver options", false, true, false));
        const _output_driver driver(output);
        config.parse_cmdline(tokens);
        // at(0) throws std::out_of_range if the tokens produced no "output" subnode. save_image
        // takes a non-const image, hence the cast.
        driver.save_image(cmss, const_cast<_internal_image&>(image),
                          config.get_parsed_subnodes("output").at(0));
    }

    // The plug-in's reading call on a parsed copy of the input node.
    std::unique_ptr<_internal_image> load(const Tokens& tokens) {
        // The driver fills this node's schema. Parsing then happens on a copy, so the tokens here
        // carry no leading "input", unlike the ones given to save().
        _config_node input("input", "input call", false, true, false);
        const _input_driver driver(input);
        _config_node call(input);
        call.parse_cmdline(0, tokens);
        return std::unique_ptr<_internal_image>(driver.create_image(cmss, call));
    }

    Tokens output_tokens(const std::string& file, const std::wstring& precision) const {
        // The first "vav" is the format value. The second opens the vav subnode, whose "precision"
        // parameter follows; the writer's log line echoes this order.
        return {L"output", L"file", wide(file), L"format", L"vav", L"vav", L"precision", precision};
    }

    // The precision stored in a Vav file, as the Vav reader reports it.
    static float stored_precision(const std::string& file) {
        // Only the metadata is created from the stream, so the pixels are never decoded to read
        // the precision.
        std::ifstream stream(file, std::ios::binary);
        vov::io::vav_input::_input_vav_file vav(stream);
        std::unique_ptr<vov::image::_generic_image_meta> meta(vav.create_meta());
        return vov::image::_meta_tag_read_float::get(
            meta->get_format("iVav").get_tag("iVavPrecision"));
    }

    const vov::cmss::_cmss cmss{true};
    vov_test::TempFolder folder;
    vov_test::RecordingLogger* logger = nullptr;
};

TEST_F(PluginDrivers, WritesAndReadsBackWithChosenPrecision) {
    const std::string file = path("a.vav");
    const auto image = picture(64, 48);
    save(*image, output_tokens(file, L"0.2"));
    // With precision 0.2 the file stores 0.2 in place of the writer's own 0.5.
    EXPECT_FLOAT_EQ(stored_precision(file), 0.2f);
    const std::vector<std::string> out = logged("output file ");
    ASSERT_EQ(out.size(), 1u);
    // The log line repeats the parsed options, with the path and the precision text exactly as
    // given.
    EXPECT_EQ(out[0], "output file " + file + " format vav vav precision 0.2");

    const auto back = load({L"file", wide(file), L"format", L"vav"});
    ASSERT_EQ(back->get_width(), 64);
    ASSERT_EQ(back->get_height(), 48);
    float worst = 0.0f;
    // All 64 × 48 = 3072 samples of channel b are compared. The 0.05 bound is looser than the
    // chosen precision of 0.2 alone would suggest.
    for (int i = 0; i < 64 * 48; ++i)
        worst = std::max(worst, std::abs(back->channelb().data()[i] - image->channelb().data()[i]));
    EXPECT_LT(worst, 0.05f);
    // The first word after "input format" is the requested format and the second the one used.
    // Here both are "vav"; the next test shows "auto vav".
    EXPECT_EQ(logged("input format "), (std::vector<std::string>{"input format vav vav"}));
    EXPECT_EQ(logged("input from file "), (std::vector<std::string>{"input from file " + file}));
}

TEST_F(PluginDrivers, AutoFormatDetectsTheContent) {
    const std::string file = path("no-extension");
    // The file has no extension, so the writer is told the format explicitly. The reader gets no
    // format and falls back to its default "auto", which must then recognise the content.
    save(*picture(8, 8), {L"output", L"file", wide(file), L"format", L"vav"});
    const auto back = load({L"file", wide(file)});
    EXPECT_EQ(back->get_width(), 8);
    EXPECT_EQ(logged("input format "), (std::vector<std::string>{"input format auto vav"}));
}

TEST_F(PluginDrivers, FormatFromTheFileExtension) {
    const std::string file = path("b.VAV");
    // The format comes from the upper-case ".VAV" extension, so the extension is matched without
    // regard to case.
    save(*picture(8, 8), {L"output", L"file", wide(file)});
    EXPECT_TRUE(std::filesystem::exists(file));
    // Without "precision" in the tokens the file keeps the writer's own 0.5.
    EXPECT_FLOAT_EQ(stored_precision(file), 0.5f);
}

TEST_F(PluginDrivers, PrecisionRange) {
    struct Case {
        const wchar_t* precision;
        bool accepted;
    };
    // The accepted range is inclusive at both ends: 0.005 is below 0.01 and 10.5 is above 10,
    // while 0.01 and 10 themselves pass.
    const Case kCases[] = {{L"0.005", false}, {L"10.5", false}, {L"0.01", true}, {L"10", true}};
    const auto image = picture(8, 8);
    for (const Case& c : kCases) {
        SCOPED_TRACE(vov::utils::_charconv::wcs2utf8(c.precision));
        const std::string file = path("range.vav");
        // The same name is reused for every case, so it is removed first. The existence checks
        // then reflect only the current case; remove on a missing file just returns false.
        std::filesystem::remove(file);
        try {
            save(*image, output_tokens(file, c.precision));
            EXPECT_TRUE(c.accepted);
            EXPECT_TRUE(std::filesystem::exists(file));
        } catch (const vov::_brxerror_bad_argument& e) {
            EXPECT_FALSE(c.accepted);
            EXPECT_STREQ(e.what(), "Incorrect iVav parameter: 0.01 <= precision <= 10.0");
            // A rejected precision is reported before any output file is created.
            EXPECT_FALSE(std::filesystem::exists(file));
        }
    }
}

TEST_F(PluginDrivers, RefusesCalls) {
    const std::string vav = path("c.vav");
    const auto image = picture(8, 8);
    // This valid file lets the "unknown input format" case fail on the format rather than on a
    // missing file.
    save(*image, output_tokens(vav, L"1.0"));
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* what;
    };
    const Case kCases[] = {
        {"output without file",
         [&] {
             save(*image, {L"output", L"format", L"vav"});
         },
         "Output filename was not specified"},
        {"unknown output format",
         [&] {
             save(*image, {L"output", L"file", wide(path("d.tif")), L"format", L"tiff"});
         },
         "Illegal output format specified: 'tiff'"},
        {"unknown extension",
         [&] {
             save(*image, {L"output", L"file", wide(path("d.tif"))});
         },
         "Illegal output format specified: 'tif'"},
        {"unknown input format",
         [&] {
             load({L"file", wide(vav), L"format", L"tiff"});
         },
         "Illegal input format 'tiff' specified"},
        {"missing input file",
         [&] {
             load({L"file", wide(path("none.vav"))});
         },
         nullptr},
        {"input driver registered twice",
         [] {
             _config_node input("input", "input call", false, true, false);
             const _input_driver first(input);
             // Building a second driver on the same node tries to register "file" again and
             // throws.
             const _input_driver second(input);
         },
         "Subnode or parameter file already registered"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            // Reaching this line means the call threw nothing, which counts as a failure.
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            const std::string expected =
                c.what ? c.what : "Input file '" + path("none.vav") + "' can't be opened";
            EXPECT_EQ(e.what(), expected);
        }
    }
    // Neither rejected save of d.tif leaves a file behind.
    EXPECT_FALSE(std::filesystem::exists(path("d.tif")));
}

TEST_F(PluginDrivers, SchemaOfTheNodes) {
    _config_node input("input", "input call", false, true, false);
    const _input_driver in(input);
    EXPECT_EQ(input.list_schema_params_names(), (std::list<std::string>{"file", "format"}));
    // "auto" is the default format, which is why reads without a format token detect the content.
    EXPECT_EQ(static_cast<const std::wstring&>(input.get_param("format")), L"auto");
    const _config_node& vav_in = input.get_schema_subnode("vav");
    EXPECT_EQ(vav_in.description(), "VOV Int. Inc. sVav-0.4 input driver");
    EXPECT_TRUE(vav_in.list_schema_params_names().empty());
    EXPECT_FALSE(vav_in.allow_multiple() || vav_in.is_mandatory() || vav_in.is_alternative());

    _config_node output("output", "Output driver options", false, true, false);
    const _output_driver out(output);
    EXPECT_EQ(output.list_schema_params_names(),
              (std::list<std::string>{"file", "format", "original"}));
    // "original" is registered but unset by default.
    EXPECT_FALSE(bool(output.get_param("original")));
    const _config_node& vav_out = output.get_schema_subnode("vav");
    EXPECT_EQ(vav_out.description(), "VOV Int. Inc. iVav-0.4 output driver");
    // The precision default reads the same as text and as a float, so the writer falls back to 1.0
    // when the vav subnode is given without a precision.
    EXPECT_EQ(static_cast<const std::wstring&>(vav_out.get_param("precision")), L"1.0");
    EXPECT_EQ(float(vav_out.get_param("precision")), 1.0f);
}

TEST_F(PluginDrivers, RegistrationIsOncePerProcess) {
    // Calling io::init again neither throws nor registers a second "vav" input subnode; the list
    // still holds exactly one.
    EXPECT_NO_THROW(vov::io::init());
    _config_node input("input", "input call", false, true, false);
    const _input_driver in(input);
    EXPECT_EQ(input.list_schema_subnodes_names(), (std::list<std::string>{"vav"}));
}

}  // namespace
