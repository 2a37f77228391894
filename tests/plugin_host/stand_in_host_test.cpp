// The plug-in VAV loaded by the stand-in host and driven through the
// host's selector sequences: reading, the options dialog, the estimate,
// writing, the about box, and the host's services failing.

#include <gtest/gtest.h>
#include <lcms2.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "plugin_fixtures.h"
#include "support/command.h"
#include "support/lcms.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using vav_host::Call;
using vav_host::Document;
using vav_host::StandInHost;
using namespace vav_host;
using vov_test::has_line;
using vov_test::largest_relative_difference;
using vov_test::PluginHost;
using vov_test::results;
using vov_test::ScopedEnv;
using vov_test::stored_precision;

// Suite names as the host registers them; the tests refuse a suite by listing its name in
// switches.refused_suites, and read acquisition counts by the same name.
constexpr const char* kHandleSuite = "Photoshop Handle Suite for Plug-ins";
constexpr const char* kPortSuite = "Photoshop ChannelPorts Suite for Plug-ins";

// The built-in profile as its bytes are laid down: every byte not listed is
// zero.
struct Span {
    // Position in the profile's bytes where this span's bytes are copied.
    std::size_t offset;
    std::vector<unsigned char> bytes;
};

// Splits v into four bytes, most significant first; 464 becomes 0x00, 0x00, 0x01, 0xD0.
std::vector<unsigned char> be32(std::uint32_t v) {
    return {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
            static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
}
// Copies the characters without the terminating zero, so a four-letter signature fills exactly
// four bytes.
std::vector<unsigned char> text(const char* s) { return {s, s + std::strlen(s)}; }

// Builds the exact bytes the read tests expect the host to receive as the document's profile; they
// compare it with this string byte for byte, and another test opens it in lcms2.
std::string expected_profile() {
    const std::vector<Span> spans = {
        {0, be32(464)},         {8, be32(0x02100000)},  {12, text("mntrRGB XYZ ")},
        {24, {0x07, 0xD9, 0x00, 0x09, 0x00, 0x1E}},     {36, text("acsp")},
        {48, text("none")},     {64, be32(1)},          {68, be32(0xF6D6)},
        {72, be32(0x10000)},    {76, be32(0xD32D)},     {128, be32(9)},
        {132, text("rXYZ")},    {136, be32(240)},       {140, be32(20)},
        {144, text("gXYZ")},    {148, be32(260)},       {152, be32(20)},
        {156, text("bXYZ")},    {160, be32(280)},       {164, be32(20)},
        {168, text("rTRC")},    {172, be32(300)},       {176, be32(12)},
        {180, text("gTRC")},    {184, be32(300)},       {188, be32(12)},
        {192, text("bTRC")},    {196, be32(300)},       {200, be32(12)},
        {204, text("wtpt")},    {208, be32(312)},       {212, be32(20)},
        {216, text("desc")},    {220, be32(332)},       {224, be32(120)},
        {228, text("cprt")},    {232, be32(452)},       {236, be32(12)},
        {240, text("XYZ ")},    {248, be32(0x10000)},   {260, text("XYZ ")},
        {272, be32(0x10000)},   {280, text("XYZ ")},    {296, be32(0x10000)},
        {300, text("curv")},    {312, text("XYZ ")},    {320, be32(0xF6D6)},
        {324, be32(0x10000)},   {328, be32(0xD32D)},    {332, text("desc")},
        {340, be32(20)},        {344, text("ZUZ Full Human Color")},
        {452, text("text")},    {460, text("ZUZ")},
    };
    // The buffer starts all zero, so every offset the spans leave out stays zero; each span is
    // copied over it in list order, and the offset is cast to a signed type for the iterator
    // arithmetic.
    std::string bytes(464, '\0');
    for (const auto& s : spans) std::copy(s.bytes.begin(), s.bytes.end(), bytes.begin() + long(s.offset));
    return bytes;
}

// A linear grey profile's bytes, made by lcms2.
std::string grey_profile() {
    // A tone curve with exponent 1.0 gives a linear grey profile, one channel where the saved
    // image has three.
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    const vov_test::LcmsProfile grey(cmsCreateGrayProfile(cmsD50_xyY(), linear));
    // The curve is freed as soon as the profile is made; only the profile is used below.
    cmsFreeToneCurve(linear);
    cmsUInt32Number size = 0;
    // Called first without a buffer only to learn the size; if the profile could not be made or
    // sized, the result is an empty string.
    if (!grey.handle || !cmsSaveProfileToMem(grey.handle, nullptr, &size)) return {};
    std::string bytes(size, '\0');
    // The second call fills a buffer of the size just learned.
    cmsSaveProfileToMem(grey.handle, bytes.data(), &size);
    return bytes;
}

// Reads the file through the plug-in and checks what the host received
// against the editor's library.
void expect_read_matches_library(StandInHost& host, const std::string& path) {
    // All four read calls must return 0 before the record is checked.
    const auto calls = host.open(path);
    EXPECT_EQ(results(calls), (std::vector<int16>{0, 0, 0, 0}));
    // The library's own decode of the same file gives the reference size and pixels.
    const auto image = vov_test::read_vav(path);
    ASSERT_NE(image, nullptr);
    const int w = image->get_width(), h = image->get_height();

    const FormatRecord& r = host.record();
    // The record must describe three 32-bit float planes, interleaved: 3 × 4 = 12 bytes per pixel,
    // planes 4 bytes apart, so a 64-wide row holds 768 bytes.
    EXPECT_EQ(r.imageMode, 3);
    EXPECT_EQ(r.imageSize.v, h);
    EXPECT_EQ(r.imageSize.h, w);
    EXPECT_EQ(r.depth, 32);
    EXPECT_EQ(r.planes, 3);
    EXPECT_EQ(r.loPlane, 0);
    EXPECT_EQ(r.hiPlane, 2);
    EXPECT_EQ(r.colBytes, 12);
    EXPECT_EQ(r.rowBytes, w * 12);
    EXPECT_EQ(r.planeBytes, 4);
    // Read continue hands the rectangle back emptied, and its buffer freed.
    EXPECT_EQ(r.data, nullptr);
    // Top and left at 0 with bottom and right at -1 is the emptied rectangle.
    EXPECT_EQ(r.theRect.bottom, -1);
    EXPECT_EQ(r.theRect.right, -1);

    const Document& doc = host.document();
    // The built-in profile, not anything read from the file, travels with the document.
    EXPECT_EQ(doc.profile, expected_profile());
    // The reference pixels are rendered through the same profile the host got and compared
    // bitwise, without any tolerance.
    const auto expected = vov_test::rendered(*image, doc.profile);
    // Three floats per pixel, e.g. 64 × 48 × 3 = 9216 floats.
    ASSERT_EQ(doc.rgb.size(), std::size_t(w) * h * 3);
    EXPECT_EQ(std::memcmp(doc.rgb.data(), expected->get_raster().data(),
                          doc.rgb.size() * sizeof(float)),
              0);

    // Read finish freed the globals; every suite acquired was released.
    EXPECT_EQ(host.data_slot(), 0);
    // No handle made during the read survives it.
    EXPECT_EQ(host.live_handles(), 0);
    EXPECT_EQ(host.acquisitions_total(), host.releases_total());
    // At least one acquisition of the handle suite shows the balance above is not met merely
    // because nothing was acquired.
    EXPECT_GT(host.acquisitions().at(kHandleSuite), 0);
}

// Runs the whole read once with the pixels in the record's buffer and once through the host's
// channel ports, each on a freshly loaded plug-in.
TEST_F(PluginHost, ReadGivesTheLibrarysPixelsInTheBuiltInProfile) {
    for (const bool ports : {false, true}) {
        SCOPED_TRACE(ports ? "through channel ports" : "through the record's buffer");
        StandInHost host(vov_test::plugin_path());
        host.switches.channel_ports_for_read = ports;
        expect_read_matches_library(host, small_vav());
    }
}

// 6000 × 4000 = 24,000,000 pixels, so 72,000,000 floats reach the document.
TEST_F(PluginHost, ReadOfTwentyFourMegapixels) {
    const std::string path = file("large.vav");
    vov_test::write_vav(path, *vov_test::scene_image(6000, 4000));
    StandInHost host(vov_test::plugin_path());
    expect_read_matches_library(host, path);
}

// Checks that the hand-laid bytes parse in lcms2 and that it reports the class, colour space,
// connection space, version, white point and text tags the test expects.
TEST_F(PluginHost, BuiltInProfileOpensInLcms) {
    const std::string bytes = expected_profile();
    vov_test::LcmsProfile profile(bytes);
    ASSERT_NE(profile.handle, nullptr);
    EXPECT_EQ(cmsGetDeviceClass(profile.handle), cmsSigDisplayClass);
    EXPECT_EQ(cmsGetColorSpace(profile.handle), cmsSigRgbData);
    EXPECT_EQ(cmsGetPCS(profile.handle), cmsSigXYZData);
    EXPECT_NEAR(cmsGetProfileVersion(profile.handle), 2.1, 1e-9);
    const auto* white = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile.handle, cmsSigMediaWhitePointTag));
    ASSERT_NE(white, nullptr);
    EXPECT_NEAR(white->X, 0.9642, 1e-4);
    EXPECT_NEAR(white->Z, 0.8249, 1e-4);
    // Zero-filled 64-char buffers, so a description that could not be read compares as an empty
    // string.
    char description[64] = {};
    cmsGetProfileInfoASCII(profile.handle, cmsInfoDescription, "en", "US", description,
                           sizeof description);
    EXPECT_STREQ(description, "ZUZ Full Human Color");
    char copyright[64] = {};
    cmsGetProfileInfoASCII(profile.handle, cmsInfoCopyright, "en", "US", copyright,
                           sizeof copyright);
    EXPECT_STREQ(copyright, "ZUZ");
}

// A save of what a read gave, with the options dialog played by script.
struct SaveCase {
    // Shown in the trace of each case.
    const char* name;
    std::vector<std::string> script;  // empty: no options dialog
    // The precision as it must end the plug-in's logged save line.
    const char* precision_token;
    // The precision stored_precision must find in the written file.
    float stored;
};

TEST_F(PluginHost, SaveWritesTheHostsFileWithTheChosenPrecision) {
    const SaveCase cases[] = {
        {"slider to 4, OK", {"slider 4", "ok"}, "0.2", 0.2f},
        {"no options dialog", {}, "1.0", 1.0f},
    };
    const std::string log_file = file("plugin.log");
    // Points the plug-in's log at a file in the test folder while the loop runs.
    const ScopedEnv logging("ZUZ_LOG_FILE", log_file);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandInHost host(vov_test::plugin_path());
        ASSERT_EQ(results(host.open(small_vav())), (std::vector<int16>{0, 0, 0, 0}));
        const Document doc = host.document();
        // Clearing the host's log here leaves only the save's lines for the SetText check below.
        host.clear_log();
        host.script = c.script;
        // Removed before each save so the search below cannot find the previous case's line.
        fs::remove(log_file);
        const std::string out = file("saved.vav");
        // The last argument asks for the options dialog only when a script is there to drive it.
        const auto calls = host.save(out, doc, !c.script.empty());
        const std::vector<int16> all_zero(calls.size(), 0);
        EXPECT_EQ(results(calls), all_zero);
        // Slider position 4 shows 0.2 in the read-only text item 4.
        if (!c.script.empty()) { EXPECT_TRUE(has_line(host.log(), "SetText 4 \"0.2 VE\"")); }

        // The file the host opened holds a Vav of the document.
        EXPECT_EQ(stored_precision(out), c.stored);
        const auto source = vov_test::read_vav(small_vav());
        const auto back = vov_test::read_vav(out);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->get_width(), 64);
        ASSERT_EQ(back->get_height(), 48);
        // Within the codec's error at this precision.
        const float worst = largest_relative_difference(*source, *back, doc.profile);
        EXPECT_LE(worst, vov_test::codec_error(c.stored));

        // The tokens of the save, the temporary file among them and gone.
        const std::string logged = vov_test::read_file(log_file);
        // The logged line is the prefix, one temporary file name, then the tail, e.g. prefix +
        // "<name> format vav vav precision 0.2".
        const std::string prefix = "Save tokens: output file " + temp_dir + "/";
        const auto at = logged.find(prefix);
        ASSERT_NE(at, std::string::npos) << logged;
        const auto end = logged.find('\n', at);
        const std::string line = logged.substr(at, end - at);
        const std::string tail =
            std::string(" format vav vav precision ") + c.precision_token;
        // Longer than prefix and tail together, so at least one character of name sits between
        // them.
        ASSERT_GT(line.size(), prefix.size() + tail.size());
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
        // The name between prefix and tail contains no space, so the whole line splits into the
        // expected tokens.
        EXPECT_EQ(line.substr(prefix.size(), line.size() - prefix.size() - tail.size()).find(' '),
                  std::string::npos);
        // The temporary file named in the log is gone after the save.
        EXPECT_TRUE(temp_dir_empty());
        EXPECT_EQ(host.acquisitions_total(), host.releases_total());
        EXPECT_EQ(host.live_handles(), 0);
    }
}

// The encoded file reaches the host's file whole whether the temporary
// folder is on the host file's volume or on another one (where the system
// cannot copy between the two files itself).
TEST_F(PluginHost, SaveCopiesTheWholeFileFromAnyTemporaryFolder) {
    // Runs only where /dev/shm exists and lies on another device than the test folder, so the
    // second case really crosses volumes.
    struct stat shm {}, here {};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(folder.path().c_str(), &here) != 0 ||
        shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no memory file system apart from " << folder.path();
    // A second folder on that device, with a tmp folder inside it to serve as TMPDIR.
    const vov_test::TempFolder other("/dev/shm");
    ASSERT_FALSE(other.path().empty());
    const std::string other_temp = other.path() + "/tmp";
    ASSERT_TRUE(fs::create_directory(other_temp));

    StandInHost host(vov_test::plugin_path());
    ASSERT_EQ(results(host.open(small_vav())), (std::vector<int16>{0, 0, 0, 0}));
    const Document doc = host.document();
    const struct {
        const char* name;
        std::string temp;
    } cases[] = {{"the same volume", temp_dir}, {"another volume", other_temp}};
    // One saved file's bytes per case, two here.
    std::array<std::string, std::size(cases)> saved;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        // TMPDIR chooses the folder of the plug-in's temporary file for this save only.
        const ScopedEnv tmp("TMPDIR", c.temp);
        const std::string out = file(std::string("saved ") + c.name + ".vav");
        const auto calls = host.save(out, doc, false);
        EXPECT_EQ(results(calls), std::vector<int16>(calls.size(), 0));
        // Each temporary folder is empty again once its save returns.
        EXPECT_TRUE(fs::is_empty(c.temp));
        const auto back = vov_test::read_vav(out);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->get_width(), 64);
        saved[i] = vov_test::read_file(out);
    }
    // Both saves must give the same non-empty bytes: the copy across volumes lost nothing.
    EXPECT_FALSE(saved[0].empty());
    EXPECT_EQ(saved[0], saved[1]);
}

TEST_F(PluginHost, OptionsDialogSetsThePrecisionFromTheSlider) {
    struct Case {
        const char* name;
        std::vector<std::string> script;
        int16 result;
        std::vector<std::string> lines;
    };
    // The first case checks the dialog's whole set-up in the log; the others check only the text
    // the slider leaves and the call's result; position 5 shows 0.1.
    const Case cases[] = {
        {"slider to 4, OK",
         {"slider 4", "ok"},
         0,
         {"Modal FrameSelection 16001 style 0", "SetIntValue 3 2", "SetText 4 \"1.0 VE\"",
          "SetMin 3 0", "SetMax 3 5", "SetItemType 4 ADM Text Edit Read-only Type",
          "SetText 4 \"0.2 VE\"", "Modal ended 1"}},
        {"slider to 4, Cancel", {"slider 4", "cancel"}, -128, {"SetText 4 \"0.2 VE\""}},
        {"slider to 5, OK", {"slider 5", "ok"}, 0, {"SetText 4 \"0.1 VE\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandInHost host(vov_test::plugin_path());
        // A 100 × 50 document with no pixels and no profile is all the options steps need.
        host.serve(Document{100, 50, {}, {}});
        host.script = c.script;
        EXPECT_EQ(host.call(kSelectorOptionsPrepare), 0);
        EXPECT_EQ(host.call(kSelectorOptionsStart), c.result);
        for (const auto& line : c.lines) EXPECT_TRUE(has_line(host.log(), line)) << line;
        // The globals record keeps the slider's precision, also when the
        // dialog was cancelled.
        ASSERT_NE(host.data_slot(), 0);
        float precision = 0;
        // The globals handle begins with the precision as a float; its first sizeof(float) bytes
        // are read back.
        std::memcpy(&precision, host.handle_bytes(host.data_slot()).data(), sizeof precision);
        // Both slider-4 cases expect 0.2, cancelled or not; the slider-5 case expects 0.1.
        const float expected = c.script[0] == "slider 5" ? 0.1f : 0.2f;
        EXPECT_EQ(precision, expected);
        // The options dialog opens on the current precision.
        host.clear_log();
        host.script = {"ok"};
        EXPECT_EQ(host.call(kSelectorOptionsStart), 0);
        EXPECT_TRUE(has_line(host.log(), c.script[0] == "slider 5" ? "SetIntValue 3 5"
                                                                   : "SetIntValue 3 4"));
        EXPECT_EQ(host.call(kSelectorOptionsFinish), 0);
    }
}

TEST_F(PluginHost, EstimateStatesTheMemoryOfThirtyTwoBitRgbOnly) {
    struct Case {
        const char* name;
        int width, height;
        int16 mode, depth;
        int16 result;
        int32 min, max;
    };
    // For 100 × 50 RGB at 32 bits the minimum is 100 × 50 × 12 = 60000 bytes and the maximum 2048
    // more; every other mode or depth gives -1, and then no sizes are checked.
    const Case cases[] = {
        {"100 x 50 RGB 32-bit", 100, 50, 3, 32, 0, 60000, 62048},
        {"8-bit", 100, 50, 3, 8, -1, 0, 0},
        {"16-bit", 100, 50, 3, 16, -1, 0, 0},
        {"grey 32-bit", 100, 50, 1, 32, -1, 0, 0},
        // w x h x 12 does not fit 32 bits.
        {"32767 x 32767", 32767, 32767, 3, 32, -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandInHost host(vov_test::plugin_path());
        // The record's mode and depth are overwritten per case just below.
        host.serve(Document{c.width, c.height, {}, {}});
        FormatRecord& r = host.record();
        r.imageMode = c.mode;
        r.depth = c.depth;
        // Any nonzero value; a successful estimate must reset it to 0.
        r.estimateReserved = 77;
        // A non-null pointer the estimate must clear whether it succeeds or refuses.
        r.data = &r;  // cleared in every case
        EXPECT_EQ(host.call(kSelectorEstimatePrepare), 0);
        EXPECT_EQ(host.call(kSelectorEstimateStart), c.result);
        EXPECT_EQ(r.data, nullptr);
        if (c.result == 0) {
            EXPECT_EQ(r.minDataBytes, c.min);
            EXPECT_EQ(r.maxDataBytes, c.max);
            EXPECT_EQ(r.estimateReserved, 0);
        }
        EXPECT_EQ(host.call(kSelectorEstimateFinish), 0);
        // A write of the large document is refused before any buffer.
        if (c.width == 32767) {
            // 32767 × 32767 × 12 = 12,884,115,468 bytes, more than 4,294,967,296, so write start
            // returns -1 and leaves data null.
            EXPECT_EQ(host.call(kSelectorWriteStart), -1);
            EXPECT_EQ(r.data, nullptr);
        }
    }
}

TEST_F(PluginHost, SelectorsWithoutWork) {
    struct Case {
        int16 selector;
        int16 result;
    };
    // Each selector runs on its own freshly loaded plug-in; only 17 gives 0, and every call must
    // release each suite it acquired.
    for (const Case c : {Case{17, 0}, Case{18, -1}, Case{7, -1}, Case{11, -1}, Case{400, -1}}) {
        SCOPED_TRACE(c.selector);
        StandInHost host(vov_test::plugin_path());
        EXPECT_EQ(host.call(c.selector), c.result);
        EXPECT_EQ(host.acquisitions_total(), host.releases_total());
    }
}

TEST_F(PluginHost, AboutBoxClosesOnAClickButNotOnTheWebLink) {
    struct Case {
        const char* closing_step;
    };
    for (const Case c : {Case{"click text"}, Case{"click version"}, Case{"click dialog"},
                         Case{"close box"}}) {
        SCOPED_TRACE(c.closing_step);
        StandInHost host(vov_test::plugin_path());
        // The link click comes first and must not close the box; the second step closes it, so the
        // third is never played.
        host.script = {"click url", c.closing_step, "click url"};
        EXPECT_EQ(host.about(), 0);
        const auto& log = host.log();
        EXPECT_TRUE(has_line(log, "Create _about_dialog 16005 style 2"));
        EXPECT_TRUE(has_line(log, "SetTitle \"About VAV\""));
        EXPECT_TRUE(has_line(
            log, "SetText 3 \"VAV opens and saves Vav images as 32-bit floating-point RGB "
                 "documents.\""));
        // The link opens the page and leaves the box open; the click closes
        // it as a cancel, and the last step is never played.
        const auto url = std::find_if(log.begin(), log.end(), [](const std::string& l) {
            // Lines that start with "BrowseUrl " are the host opening a page.
            return l.rfind("BrowseUrl ", 0) == 0;
        });
        ASSERT_NE(url, log.end());
        // The page opened must end in the page name the test expects.
        EXPECT_EQ(url->substr(url->size() - std::strlen("/fromplugin.html")), "/fromplugin.html");
        // The link was followed exactly once: the closing step came before the last link click.
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [](const std::string& l) { return l.rfind("BrowseUrl ", 0) == 0; }),
                  1);
        EXPECT_TRUE(has_line(log, std::string("Play ") + c.closing_step));
        EXPECT_TRUE(has_line(log, "EndModal 2 cancel"));
        EXPECT_TRUE(has_line(log, "Modal ended 2"));
        EXPECT_TRUE(has_line(log, "Destroy _about_dialog"));
        // None of the general holders is released by the about call.
        for (const auto& line : log)
            if (line.rfind("ReleaseSuite ", 0) == 0) {
                // The shared suite names above contain this prefix; no released suite may carry
                // it.
                EXPECT_EQ(line.find("Photoshop"), std::string::npos) << line;
            }
    }
}

TEST_F(PluginHost, ReadFailuresBecomeResultCodes) {
    struct Case {
        const char* name;
        // Captureless lambdas convert to this function pointer; each may set the host's switches,
        // point path at a file it builds in folder, or both.
        void (*setup)(StandInHost&, std::string& path, const std::string& folder);
        std::vector<int16> results;
    };
    const Case cases[] = {
        {"the globals handle cannot be made",
         [](StandInHost& h, std::string&, const std::string&) {
             // The globals handle is one float long, so refusing handles of sizeof(float) bytes
             // refuses the globals while the profile handle is still granted; the open stops at
             // its first call.
             h.switches.refused_handle_sizes = {int32(sizeof(float))};
         },
         {-108}},
        {"the globals handle cannot be locked",
         [](StandInHost& h, std::string&, const std::string&) { h.switches.refuse_locks = true; },
         {-108}},
        {"a text file",
         [](StandInHost&, std::string& path, const std::string& folder) {
             // Plain text under a .vav name: prepare succeeds and start fails.
             path = folder + "/notes.vav";
             vov_test::write_bytes(path, "This is no image, only a few words of text.\n");
         },
         {0, -30501}},
        {"a damaged Vav",
         [](StandInHost&, std::string& path, const std::string& folder) {
             // Reads the small Vav and keeps only its first half.
             const std::string bytes = vov_test::read_file(path);
             path = folder + "/damaged.vav";
             vov_test::write_bytes(path, bytes.substr(0, bytes.size() / 2));
         },
         {0, -30501}},
        {"no Handle suite",
         [](StandInHost& h, std::string&, const std::string&) {
             // Without the handle suite the very first call fails with -1.
             h.switches.refused_suites = {kHandleSuite};
         },
         {-1}},
        {"no ChannelPorts suite for a read through ports",
         [](StandInHost& h, std::string&, const std::string&) {
             // Ports requested but their suite refused: prepare and start pass, continue fails.
             h.switches.refused_suites = {kPortSuite};
             h.switches.channel_ports_for_read = true;
         },
         {0, 0, -30501}},
        {"the host's ports refuse the pixels",
         [](StandInHost& h, std::string&, const std::string&) {
             h.switches.refuse_channel_writes = true;
             h.switches.channel_ports_for_read = true;
         },
         {0, 0, -30501}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandInHost host(vov_test::plugin_path());
        std::string path = small_vav();
        c.setup(host, path, folder.path());
        EXPECT_EQ(results(host.open(path)), c.results);
        // Picks the cases whose read stopped at start, the text file and the damaged Vav; the port
        // cases reach continue and give three results.
        if (c.results.back() == -30501 && c.results.size() == 2) {
            // The image was never decoded: a read continue fails as well,
            // with the globals it made, and read finish ends the read.
            host.switches = {};
            EXPECT_EQ(host.call(kSelectorReadContinue), -30501);
            // The failed continue left the globals it made in the data slot, and finish frees
            // them.
            EXPECT_NE(host.data_slot(), 0);
            EXPECT_EQ(host.call(kSelectorReadFinish), 0);
            EXPECT_EQ(host.data_slot(), 0);
        }
        EXPECT_EQ(host.acquisitions_total(), host.releases_total());
    }
}

// Every step but about makes the globals when the host's data slot holds
// none: the steps of an operation whose start was left out, or whose
// globals the host dropped, run on fresh globals, and a finish still ends
// the operation.
TEST_F(PluginHost, StepsMakeTheirGlobalsWhenTheDataSlotIsEmpty) {
    struct Case {
        const char* name;
        bool save;  // with the options dialog choosing 0.2
        std::set<int16> skipped;
        std::vector<int16> results;
    };
    // Results count only the calls made: a whole save is ten zeros, one skipped step leaves nine,
    // two leave eight; a read continue without start fails because nothing was decoded.
    const Case cases[] = {
        {"read continue without read start", false, {kSelectorReadStart}, {0, -30501}},
        {"read finish without read start",
         false,
         {kSelectorReadStart, kSelectorReadContinue},
         {0, 0}},
        {"a save", true, {}, std::vector<int16>(10, 0)},
        {"write continue without write start", true, {kSelectorWriteStart},
         std::vector<int16>(9, 0)},
        {"write finish without write start",
         true,
         {kSelectorWriteStart, kSelectorWriteContinue},
         std::vector<int16>(8, 0)},
    };
    // One loaded plug-in serves every case, so each case also checks that the one before left
    // nothing behind.
    StandInHost host(vov_test::plugin_path());
    ASSERT_EQ(results(host.open(small_vav())), (std::vector<int16>{0, 0, 0, 0}));
    const Document doc = host.document();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set on every pass because the switches are cleared after each operation.
        host.switches.empty_data_slot_between_calls = true;
        host.switches.skipped_selectors = c.skipped;
        host.script = {"slider 4", "ok"};
        host.clear_log();
        const std::string out = file("saved.vav");
        // The script only matters for saves, which ask for the dialog.
        const auto calls = c.save ? host.save(out, doc, true) : host.open(small_vav());
        // Cleared before the checks, so the final read below has to set its switch again.
        host.switches = {};
        EXPECT_EQ(results(calls), c.results);
        // The finish destroyed the globals it found or made.
        const int16 finish = c.save ? kSelectorWriteFinish : kSelectorReadFinish;
        // Only checked when the operation reached its finish step.
        if (calls.back().selector == finish) {
            EXPECT_TRUE(has_line(vov_test::call_log(host.log(), finish), "DisposeHandle"));
        }
        if (c.save && !c.skipped.count(kSelectorWriteContinue)) {
            // The dialog's precision went with the dropped globals.
            EXPECT_EQ(stored_precision(out), 1.0f);
            // Write continue ran on fresh globals, so the file was written, at 1.0 rather than the
            // dialog's 0.2.
            EXPECT_LE(largest_relative_difference(*vov_test::read_vav(small_vav()),
                                                  *vov_test::read_vav(out), doc.profile),
                      vov_test::codec_error(1.0f));
        } else if (c.save) {
            // Without write continue nothing reached the host's file.
            EXPECT_EQ(fs::file_size(out), 0u);
        }
        EXPECT_EQ(host.live_handles(), 0);
        EXPECT_EQ(host.acquisitions_total(), host.releases_total());
    }
    // A read whose globals go between its steps gives the library's pixels.
    host.switches.empty_data_slot_between_calls = true;
    // Each read step finds the slot empty, yet the pixels must still match bitwise.
    expect_read_matches_library(host, small_vav());
}

TEST_F(PluginHost, ProfileHandleRefusedGivesNoSize) {
    StandInHost host(vov_test::plugin_path());
    // 464 bytes is the size of the built-in profile, so only the profile handle is refused; the
    // read still succeeds, without a profile.
    host.switches.refused_handle_sizes = {464};
    EXPECT_EQ(results(host.open(small_vav())), (std::vector<int16>{0, 0, 0, 0}));
    EXPECT_EQ(host.record().iCCprofileSize, 0);
    EXPECT_TRUE(host.document().profile.empty());
}

// A record that states a larger profile than its handle holds: the save
// takes the handle's bytes and writes the same file as with the true size.
TEST_F(PluginHost, SaveReadsNoMoreOfTheProfileThanItsHandleHolds) {
    StandInHost host(vov_test::plugin_path());
    ASSERT_EQ(results(host.open(small_vav())), (std::vector<int16>{0, 0, 0, 0}));
    const Document doc = host.document();
    const std::string stated = file("stated.vav"), overstated = file("overstated.vav");
    auto calls = host.save(stated, doc, false);
    ASSERT_EQ(results(calls), std::vector<int16>(calls.size(), 0));
    // The record now states 4096 bytes more profile than its handle holds.
    host.switches.profile_size_surplus = 4096;
    calls = host.save(overstated, doc, false);
    EXPECT_EQ(results(calls), std::vector<int16>(calls.size(), 0));
    EXPECT_FALSE(vov_test::read_file(stated).empty());
    // The overstated save must match the first save byte for byte.
    EXPECT_EQ(vov_test::read_file(overstated), vov_test::read_file(stated));
}

// The document stacked `times` over itself.
Document stacked(const Document& doc, int times) {
    // Keeps width and profile, multiplies the height and repeats the pixels, e.g. 48 rows × 4 =
    // 192 rows.
    Document tall = doc;
    tall.height = doc.height * times;
    tall.rgb.clear();
    for (int i = 0; i < times; ++i) tall.rgb.insert(tall.rgb.end(), doc.rgb.begin(), doc.rgb.end());
    return tall;
}

// A save takes the host's pixels in bands of rows while it converts the
// bands before: every row of a document of several bands reaches the file.
TEST_F(PluginHost, SaveTakesEveryBandOfATallDocument) {
    const std::string path = file("tall.vav");
    // 150 rows, so the save takes several bands.
    vov_test::write_vav(path, *vov_test::scene_image(24, 150));
    StandInHost host(vov_test::plugin_path());
    ASSERT_EQ(results(host.open(path)), (std::vector<int16>{0, 0, 0, 0}));
    const Document doc = host.document();
    const std::string out = file("tall saved.vav");
    const auto calls = host.save(out, doc, false);
    EXPECT_EQ(results(calls), std::vector<int16>(calls.size(), 0));
    const auto back = vov_test::read_vav(out);
    ASSERT_NE(back, nullptr);
    // All 150 rows reached the file.
    ASSERT_EQ(back->get_height(), 150);
    EXPECT_LE(largest_relative_difference(*vov_test::read_vav(path), *back, doc.profile),
              vov_test::codec_error(1.0f));
}

TEST_F(PluginHost, WriteFailuresLeaveNoFileBehind) {
    struct Case {
        const char* name;
        void (*setup)(StandInHost&, Document&);
        int16 result;  // of write continue, the last call
    };
    const Case cases[] = {
        {"the host's ports refuse the pixels",
         [](StandInHost& h, Document&) { h.switches.refuse_channel_reads = true; }, -1},
        // The first band of rows is being converted when the host fails.
        {"the host's ports refuse a later band of rows",
         [](StandInHost& h, Document& d) {
             // Four copies of the 48-row document make 192 rows, so the save needs more than one
             // band.
             d = stacked(d, 4);
             // The host stops serving channel reads after 30 of them.
             h.switches.channel_reads_served = 30;
         },
         -1},
        {"two composite channels",
         [](StandInHost& h, Document&) { h.switches.composite_channels = 2; }, -1},
        {"no ChannelPorts suite",
         [](StandInHost& h, Document&) { h.switches.refused_suites = {kPortSuite}; }, -1},
        {"no profile", [](StandInHost&, Document& d) { d.profile.clear(); }, -1},
        {"a profile the host says it cannot use",
         [](StandInHost& h, Document&) { h.record().canUseICCProfiles = 0; }, -1},
        {"a damaged profile",
         [](StandInHost&, Document& d) { d.profile = d.profile.substr(0, 100); }, -1},
        // Three channels of pixels never fill an image of one.
        {"a grey profile", [](StandInHost&, Document& d) { d.profile = grey_profile(); }, -1},
        {"the host's file cannot be written",
         [](StandInHost& h, Document&) { h.switches.read_only_file = true; }, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandInHost host(vov_test::plugin_path());
        ASSERT_EQ(results(host.open(small_vav())), (std::vector<int16>{0, 0, 0, 0}));
        Document doc = host.document();
        c.setup(host, doc);
        const std::string out = file("failed.vav");
        const auto calls = host.save(out, doc, false);
        // Every case must stop at write continue with its result, leave the host's file empty, the
        // temporary folder empty, the record's buffer freed and the suites balanced.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().selector, kSelectorWriteContinue);
        EXPECT_EQ(calls.back().result, c.result);
        EXPECT_EQ(fs::file_size(out), 0u);
        EXPECT_TRUE(temp_dir_empty());
        EXPECT_EQ(host.record().data, nullptr);
        EXPECT_EQ(host.acquisitions_total(), host.releases_total());
    }
}

TEST_F(PluginHost, TwoDocumentsOpenAndSaveInOneLoadedPlugin) {
    const std::string second = file("second.vav");
    vov_test::write_vav(second, *vov_test::scene_image(40, 30));
    StandInHost host(vov_test::plugin_path());
    // The small document is opened again after another, in the same loaded plug-in.
    for (const std::string& path : {small_vav(), second, small_vav()}) {
        SCOPED_TRACE(path);
        ASSERT_EQ(results(host.open(path)), (std::vector<int16>{0, 0, 0, 0}));
        const Document doc = host.document();
        const auto calls = host.save(file("again.vav"), doc, false);
        EXPECT_EQ(results(calls), std::vector<int16>(calls.size(), 0));
        // Each saved file keeps its own document's width: 64, then 40, then 64.
        EXPECT_EQ(vov_test::read_vav(file("again.vav"))->get_width(), doc.width);
    }
    // Acquisitions and releases still balance after all three rounds.
    EXPECT_EQ(host.acquisitions_total(), host.releases_total());
}

// The program vav_host, a process of its own that links nothing of the
// library: the plug-in brings its thread pool along, whose threads outlive
// the plug-in's unloading.
TEST_F(PluginHost, HostProgramOpensSavesAndShowsTheAboutBox) {
    struct Case {
        const char* name;
        std::string arguments;
        std::vector<std::string> lines;
    };
    const std::string saved = file("copy.vav");
    // Each case gives the host program's arguments and the lines its output must contain, each
    // ending in a newline.
    const Case cases[] = {
        {"open", "open " + small_vav(),
         {small_vav() + ": 64 x 48, profile 464 bytes", "selector 4: 0"}},
        {"save", "save " + small_vav() + " " + saved + " 'slider 4' ok",
         {"selector 6: 0", "selector 16: 0"}},
        {"about", "--log about 'click url' 'click text'", {"  Play click text", "selector 0: 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // VAV_HOST_PATH, the plug-in's path and the case's arguments make one command line.
        const auto r = vov_test::run_command(std::string(VAV_HOST_PATH) + " " +
                                             vov_test::plugin_path() + " " + c.arguments);
        EXPECT_EQ(r.status, 0) << r.out;
        for (const auto& line : c.lines)
            EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << line << "\n" << r.out;
    }
    // The save case moved the slider to 4, which stores 0.2.
    EXPECT_EQ(stored_precision(saved), 0.2f);
}

}  // namespace
