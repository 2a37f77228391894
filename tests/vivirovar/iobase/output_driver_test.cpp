/*
 * Tests the output driver's save path using toy formats registered as subdrivers. Each toy writes
 * a one-line description of what it received, so a test can read the target and see which format
 * was chosen, which parameters reached it and whether the "original" flag was set. SaveFixture
 * gives each case fresh target and temporary folders with TMPDIR redirected, and its save() turns
 * a thrown runtime error into its message. Failed saves must leave the old target, no "zorl_"
 * temporary file and no ".bak0" backup. write_image must defer naming until rename_to.
 * register_toy_formats must run before any driver call.
 */
#include "vivirovar/iobase/output_driver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "iobase_test_support.h"
#include "support/save_system_calls_double.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/zorerror.h"

namespace {

using vov::_brxerror_runtime;
using vov::common_driver::_common_driver;
using vov::common_driver::_common_subdriver;
using vov::configuration::_config_node;
using vov::configuration::_config_params;
using namespace vov::io;
using namespace vov_test;

// Writes its format's name, the flag and the parameters it was given; a
// "failing" format writes half a file and throws.
class ToyOutputFile : public _output_file_itf {
public:
    // The flag is echoed as " original" in the written text, so a case can see whether the driver
    // read "original" as true.
    ToyOutputFile(std::string format, bool original)
        : format_(std::move(format)), original_(original) {}
    std::string name() const override { return format_; }
    void set_parameters(const _config_params& params) override { params_ = params; }
    // Writes "<format> <W>x<H>[ original][ key=value ...]": for example, the 3x2 jpeg with quality
    // 90 writes "jpeg 3x2 quality=90", the text the kSaves table expects. Each value is copied
    // character by character into a narrow string.
    void save(const vov::image::_generic_image& image, std::ostream& stream,
              const vov::cmss::_cmss&, vov::_task_controller& ctl) const override {
        stream << format_ << " " << image.get_meta().get_width() << "x"
               << image.get_meta().get_height() << (original_ ? " original" : "");
        for (const auto& [key, value] : params_)
            stream << " " << key << "=" << std::string(value.begin(), value.end());
        // Half the progress is reported before the "failing" format throws, so that format has
        // already written part of its output when it stops.
        ctl.report_progress(0.5f);
        // The partial output is left behind, so the test can check that the driver removes it and
        // keeps the old target.
        if (format_ == "failing") throw _brxerror_runtime("disk on fire", "", "toy", 1);
        if (format_ == "checking") {
            // Larger than any buffer: the writes reach the system.
            stream << std::string(1 << 20, 'c');
            // Only the generic stream message is thrown here; the refused-write test expects the
            // driver to replace it with the system's reason.
            if (!stream) throw _brxerror_runtime("Can't write to the output stream", "", "toy", 2);
        }
        ctl.report_progress(1.0f);
    }

private:
    std::string format_;
    bool original_;
    _config_params params_;
};

// The name is both the schema node and the format text written to the file, and the aliases let a
// file extension or a "format" value select this factory.
class ToyOutputFactory : public _common_subdriver, public _output_factory_itf {
public:
    ToyOutputFactory(std::string name, std::set<std::string> aliases)
        : name_(std::move(name)), aliases_(std::move(aliases)) {}
    _config_node get_schema() const override { return _config_node(name_, "toy format", aliases_); }
    _output_file_itf* create_file(const vov::image::_generic_image_meta&,
                                  bool original) const override {
        // A fresh file is created for each call, so parameters set for one save cannot carry over
        // to the next.
        return new ToyOutputFile(name_, original);
    }

private:
    std::string name_;
    std::set<std::string> aliases_;
};

void register_toy_formats() {
    // The static local is initialised once per process, so each test may call this freely without
    // registering a format twice. Four formats are registered: tiff (alias tif), jpeg (jpg, jpe),
    // failing and checking.
    static const bool registered = [] {
        const std::string id = get_output_driver_id();
        _common_driver::register_subdriver(id, new ToyOutputFactory("tiff", {"tif"}));
        _common_driver::register_subdriver(id, new ToyOutputFactory("jpeg", {"jpg", "jpe"}));
        _common_driver::register_subdriver(id, new ToyOutputFactory("failing", {}));
        _common_driver::register_subdriver(id, new ToyOutputFactory("checking", {}));
        return true;
    }();
    static_cast<void>(registered);
}

// A 3 by 2 sRGB image, which is why every expected text reads "3x2".
std::unique_ptr<vov::image::_bitmap_image_uint8> small_image() {
    return std::make_unique<vov::image::_bitmap_image_uint8>(
        new vov::image::_bitmap_image_meta(3, 2, vov::color::_colorspace_sRGB::create(true)));
}

// A folder for the target and one for temporary files, TMPDIR pointing at
// the latter.
struct SaveFixture {
    // tmp takes the driver's temporary files and dest the targets. tmp must be declared before
    // tmpdir, because tmpdir is built from tmp's path; members are destroyed in reverse order, so
    // TMPDIR is restored before the folder goes.
    TempFolder tmp, dest;
    ScopedTmpdir tmpdir{tmp.path()};
    std::unique_ptr<vov::image::_bitmap_image_uint8> image = small_image();
    vov::cmss::_cmss cmss{true};

    // The error message of the save, or "" when it succeeds.
    std::string save(const _config_params& params) {
        // Only _brxerror_runtime is turned into a message; any other exception escapes and fails
        // the test.
        try {
            _output_driver().save_image(cmss, *image, params, vov::g_task_controller_dummy);
        } catch (const _brxerror_runtime& e) {
            return e.what();
        }
        return "";
    }
    // The driver's temporary files carry the prefix "zorl_" in the TMPDIR folder.
    bool temporary_files_left() const { return !entries_with_prefix(tmp.path(), "zorl_").empty(); }
};

// A failed case leaves "written" empty, because the target must then still read "old image".
struct SaveCase {
    const char* name;
    const char* file;       // below the target folder
    const wchar_t* format;  // null: no "format" key
    const char* extra_key;
    const wchar_t* extra_value;
    const char* message;  // "" for success
    const char* written;  // the target's content after a success
};

// In these cases a file extension is matched without regard to case ("IMG.TIF" gives tiff), but an
// explicit name is not ("TIFF" is refused). The extension is taken after the last dot of the whole
// path, so "a.b/img" yields "b/img" and "image." yields an empty name. An "original" value that is
// not a boolean counts as false.
const SaveCase kSaves[] = {
    {"extension in capitals", "IMG.TIF", L"auto", nullptr, nullptr, "", "tiff 3x2"},
    {"no format key", "a.JpG", nullptr, nullptr, nullptr, "", "jpeg 3x2"},
    {"explicit alias", "picture", L"jpe", nullptr, nullptr, "", "jpeg 3x2"},
    {"own keys only, stripped", "a.jpg", L"auto", "jpeg.quality", L"90", "", "jpeg 3x2 quality=90"},
    {"other format's keys stay out", "a.jpg", L"auto", "tiff.type", L"float", "", "jpeg 3x2"},
    {"original", "a.tif", L"auto", "original", L"yes", "", "tiff 3x2 original"},
    {"original not a boolean", "a.tif", L"auto", "original", L"maybe", "", "tiff 3x2"},
    {"illegal name", "a.tif", L"x", nullptr, nullptr, "Illegal output format specified: 'x'", ""},
    {"explicit name in capitals", "a.tif", L"TIFF", nullptr, nullptr,
     "Illegal output format specified: 'TIFF'", ""},
    {"name ending in a dot", "image.", L"auto", nullptr, nullptr,
     "Illegal output format specified: ''", ""},
    {"dot only in a folder name", "a.b/img", L"auto", nullptr, nullptr,
     "Illegal output format specified: 'b/img'", ""},
    {"no extension", "img", L"auto", nullptr, nullptr, "Can't guess output format from filename",
     ""},
    {"format fails halfway", "a.tif", L"failing", nullptr, nullptr, "disk on fire", ""},
};

// Each case gets a fresh fixture and a target pre-filled with "old image", so a failure shows as
// the old content surviving.
TEST(OutputDriver, SavesThroughTheChosenFormat) {
    register_toy_formats();
    for (const auto& c : kSaves) {
        SCOPED_TRACE(c.name);
        SaveFixture f;
        const std::string target = f.dest.path() + "/" + c.file;
        // Creates the target's parent folders, for example "a.b" for the case whose only dot is in
        // a folder name.
        std::filesystem::create_directories(std::filesystem::path(target).parent_path());
        write_bytes(target, "old image");
        _config_params params;
        params.set_string("file", wide(target));
        if (c.format) params.set_string("format", c.format);
        if (c.extra_key) params.set_string(c.extra_key, c.extra_value);

        EXPECT_EQ(f.save(params), c.message);
        // A non-empty expected message means failure, and the target must then hold its old bytes.
        EXPECT_EQ(read_bytes(target), std::string(*c.message ? "old image" : c.written));
        EXPECT_FALSE(f.temporary_files_left());
        EXPECT_FALSE(exists(target + ".bak0"));
    }
}

// The format "none" still needs a "file" parameter, but with it nothing is written and the
// temporary folder stays entirely empty.
TEST(OutputDriver, FormatNoneWritesNothing) {
    register_toy_formats();
    SaveFixture f;
    const std::string target = f.dest.path() + "/a.tif";
    _config_params params;
    params.set_string("format", L"none");
    EXPECT_EQ(f.save(params), "Parameter file was not set");

    params.set_string("file", wide(target));
    EXPECT_EQ(f.save(params), "");
    EXPECT_FALSE(exists(target));
    EXPECT_TRUE(f.tmp.entries().empty());
}

// A result written for later takes no name until it is given one, the one
// it was written for or another, and is new from that moment; dropped
// without a name it leaves nothing. The format "none" writes nothing.
TEST(OutputDriver, AWrittenResultTakesItsNameOnlyWhenNamed) {
    register_toy_formats();
    SaveFixture f;
    const std::string target = f.dest.path() + "/a.tif", other = f.dest.path() + "/b.tif";
    write_bytes(target, "old image");
    _config_params params;
    params.set_string("file", wide(target));
    {
        const std::unique_ptr<_tmpofile> dropped =
            _output_driver().write_image(f.cmss, *f.image, params, vov::g_task_controller_dummy);
        ASSERT_NE(dropped, nullptr);
        EXPECT_TRUE(f.temporary_files_left());
    }
    EXPECT_FALSE(f.temporary_files_left());
    EXPECT_EQ(read_bytes(target), "old image");

    const std::unique_ptr<_tmpofile> written =
        _output_driver().write_image(f.cmss, *f.image, params, vov::g_task_controller_dummy);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(read_bytes(target), "old image");
    // The sleep places the write at least 50 ms before `named`. A modification time kept from
    // writing would then fall below the 15 ms slack allowed below, and the check would fail with
    // the streamed message.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto named = std::filesystem::file_time_type::clock::now();
    // The result is named differently from the target it was written for, and the target must stay
    // untouched.
    written->rename_to(wide(other));
    EXPECT_EQ(read_bytes(other), "tiff 3x2");
    EXPECT_EQ(read_bytes(target), "old image");
    EXPECT_GE(std::filesystem::last_write_time(other), named - std::chrono::milliseconds(15))
        << "the time of its writing, not of its naming";
    EXPECT_FALSE(f.temporary_files_left());

    params.set_string("format", L"none");
    // With "none", write_image returns null rather than an empty result.
    EXPECT_EQ(_output_driver().write_image(f.cmss, *f.image, params, vov::g_task_controller_dummy), nullptr);
}

// The schema is a node named "output" with one subnode per registered format, plus the driver's
// own "format" (default auto), "original" (default false) and "file" keys.
TEST(OutputDriver, SchemaHoldsEveryFormatAndTheDriversKeys) {
    register_toy_formats();
    const _config_node schema = _output_driver().get_schema();
    EXPECT_EQ(schema.name(), "output");
    for (const char* format : {"tiff", "jpeg", "failing"})
        EXPECT_TRUE(schema.has_subnode(format)) << format;
    ASSERT_TRUE(schema.has_param("format"));
    EXPECT_EQ(schema.get_param("format").default_text, L"auto");
    ASSERT_TRUE(schema.has_param("original"));
    EXPECT_EQ(schema.get_param("original").default_text, L"false");
    EXPECT_TRUE(schema.has_param("file"));
}

// Saves a 3x2 TIFF over an old target with TMPDIR naming `tmpdir`; the
// save gives the message `message(target)` (empty: none), and the target
// then holds `content`.
void expect_replaced_through(const std::string& tmpdir,
                             const std::function<std::string(const std::string& target)>& message,
                             const char* content) {
    register_toy_formats();
    SaveFixture f;
    ScopedTmpdir scoped(tmpdir);
    const std::string target = f.dest.path() + "/a.tif";
    write_bytes(target, "old image");
    _config_params params;
    params.set_string("file", wide(target));
    EXPECT_EQ(f.save(params), message(target));
    EXPECT_EQ(read_bytes(target), std::string(content));
    EXPECT_FALSE(exists(target + ".bak0"));
}

// TMPDIR names a folder that does not exist. The save fails with "Can't save file '<target>':
// <system reason> (temporary folder '<folder>')" and leaves the old target in place.
TEST(OutputDriver, MissingTemporaryFolderKeepsTheTarget) {
    TempFolder base;
    const std::string folder = base.path() + "/missing";
    expect_replaced_through(
        folder,
        [&](const std::string& target) {
            return "Can't save file '" + target + "': No such file or directory (temporary folder '" + folder + "')";
        },
        "old image");
}

// A format that gives up at a write the system refused (its temporary
// folder is full) says only that it cannot write: the save says why, naming
// the file; a format that fails for a reason of its own keeps its message.
struct RefusedFormatCase {
    // error is the system error the refusal must carry; -1 is what the test expects when the
    // format failed on its own account.
    const char* format;
    const char* reason;  // null: the format's own message
    int error;
};

const RefusedFormatCase kRefusedFormats[] = {
    {"checking", "No space left on device", ENOSPC},
    {"failing", nullptr, -1},
};

TEST(OutputDriver, FormatStoppedByARefusedWriteSaysWhy) {
    register_toy_formats();
    for (const auto& c : kRefusedFormats) {
        SCOPED_TRACE(c.format);
        SaveFixture f;
        const std::string target = f.dest.path() + "/a.tif";
        write_bytes(target, "old image");
        // Every write call under f.tmp fails with ENOSPC. Only "checking" writes enough to reach
        // the system, while "failing" throws its own error first.
        SaveSystemCallsDouble full({{SaveSystemCallsDouble::Call::write, ENOSPC, f.tmp.path()}});
        _config_params params;
        params.set_string("file", wide(target));
        params.set_string("format", wide(c.format));

        // refusal_of runs the save and captures the error code and message of what it throws.
        const Refusal refusal = refusal_of(
            [&] { _output_driver().save_image(f.cmss, *f.image, params, vov::g_task_controller_dummy); });

        EXPECT_EQ(refusal.error, c.error);
        // For "checking", the format's generic stream message is replaced by the system's reason
        // and the temporary folder. For "failing", the format's own message passes through
        // unchanged.
        EXPECT_EQ(refusal.message, c.reason ? "Can't save file '" + target + "': " + c.reason +
                                                  " (temporary folder '" + f.tmp.path() + "')"
                                            : std::string("disk on fire"));
        EXPECT_EQ(read_bytes(target), "old image");
        EXPECT_FALSE(f.temporary_files_left());
    }
}

// With the temporary folder on another device, the finished file cannot simply be renamed over the
// target. The save must still replace the target and leave no "zorl_" file there.
TEST(OutputDriver, TemporaryFolderOnAnotherFileSystemReplacesTheTarget) {
    OtherDeviceFolder shm;
    // The test is skipped where /dev/shm is not a separate file system.
    if (shm.path().empty()) GTEST_SKIP() << "/dev/shm is not another file system here";
    expect_replaced_through(shm.path(), [](const std::string&) { return std::string(); }, "tiff 3x2");
    EXPECT_TRUE(entries_with_prefix(shm.path(), "zorl_").empty());
}

// Only the jpeg save logs a line. That line names the format picked from ".JPG" and lists the
// parameters with their full "jpeg." prefix, while the format itself receives the key stripped.
// The "none" save logs nothing.
TEST(OutputDriver, LogsOneLinePerSave) {
    register_toy_formats();
    SaveFixture f;
    ScopedLogCapture log;
    const std::string target = f.dest.path() + "/a.JPG";
    _config_params params;
    params.set_string("file", wide(target));
    params.set_string("jpeg.quality", L"90");
    EXPECT_EQ(f.save(params), "");
    params.set_string("format", L"none");
    EXPECT_EQ(f.save(params), "");
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"output (jpeg) file " + target + " jpeg.quality 90"});
}

}  // namespace
