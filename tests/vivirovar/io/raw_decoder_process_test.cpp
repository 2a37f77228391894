// Runs of the camera raw decoder program, with small shell programs in its
// place: how a run that goes wrong is reported, the progress and stopping of
// a run, what the program is handed, and that no program outlives its run.

#include "vivirovar/io/raw_decoder_process.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "vivirovar/iobase/zorfstream.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::io::raw_input;
using vov::io::_decoder_failure;

// Whether the test process has no child, reaped or not.
bool no_child_left() {
    errno = 0;
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// printf's octal escapes of the bytes.
std::string escaped(const void* bytes, std::size_t size) {
    std::string out;
    char code[8];
    for (std::size_t k = 0; k < size; ++k) {
        std::snprintf(code, sizeof code, "\\%03o", unsigned(static_cast<const unsigned char*>(bytes)[k]));
        out += code;
    }
    return out;
}

std::string escaped(const _decoder_progress& record) { return escaped(&record, sizeof record); }

// The progress records and idle calls of a run; stops at the progress
// record or idle call given.
class RecordingWatch : public _decoder_watch {
public:
    explicit RecordingWatch(int stop_at_record = 0, int stop_at_idle = 0)
        : m_stop_at_record(stop_at_record), m_stop_at_idle(stop_at_idle) {}
    bool progress(const _decoder_progress& record) override {
        records.push_back(record);
        return int(records.size()) != m_stop_at_record;
    }
    bool idle() override { return ++idles != m_stop_at_idle; }

    std::vector<_decoder_progress> records;
    int idles = 0;

private:
    int m_stop_at_record;
    int m_stop_at_idle;
};

// Runs of `sh -c <script>` over the file "shot.3fr", which holds "hello".
class DecoderRun : public testing::Test {
protected:
    void SetUp() override { std::ofstream(path(), std::ios::binary) << "hello"; }

    std::string path() const { return folder.path() + "/shot.3fr"; }
    std::wstring wide_path() const {
        const std::string narrow = path();
        return std::wstring(narrow.begin(), narrow.end());
    }

    _decoder_output run(const std::string& script, _decoder_watch* watch = nullptr) {
        vov::io::_basic_zorifstream in(wide_path(), std::ios::binary);
        const _decoder_input input(in);
        return run_decoder("/bin/sh", {"-c", script}, input, watch);
    }

    vov_test::TempFolder folder;
};

TEST_F(DecoderRun, AProgramThatGoesWrongIsTheFilesError) {
    const std::string complete = "; printf '" + escaped(DECODER_COMPLETE) + "' >&5";
    struct Case {
        const char* name;
        std::string script;
        const char* how;
    };
    const Case kCases[] = {
        {"crash", "kill -SEGV $$", "killed by signal 11 (Segmentation fault)"},
        {"abort", "kill -ABRT $$", "killed by signal 6 (Aborted)"},
        {"exit code", "exit 3", "exit status 3"},
        {"an end without the word of a complete result", "exit 0", "no complete result"},
        {"a record cut short", "printf RDWR >&4" + complete, "no complete result"},
        // A record of the right size whose first word is not the record's.
        {"another record", "head -c " + std::to_string(sizeof(_decoder_result)) + " /dev/zero >&4" + complete,
         "no complete result"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        try {
            run(c.script);
            ADD_FAILURE() << "no error";
        } catch (const _decoder_failure& e) {
            EXPECT_EQ(std::string(e.what()), "The camera raw decoder stopped on the file '" + path() + "': " + c.how);
        }
        // A stream that is no file has no name to give.
        std::istringstream unnamed("hello");
        const _decoder_input input(unnamed);
        try {
            run_decoder("/bin/sh", {"-c", c.script}, input, nullptr);
            ADD_FAILURE() << "no error";
        } catch (const vov::_brxerror_runtime& e) {
            EXPECT_EQ(std::string(e.what()), std::string("The camera raw decoder stopped: ") + c.how);
        }
        EXPECT_TRUE(no_child_left());
    }
}

TEST_F(DecoderRun, AProgramThatCannotStartIsNamed) {
    std::istringstream in("hello");
    const _decoder_input input(in);
    try {
        run_decoder("/nonexistent/vov_raw_decoder", {}, input, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const _decoder_failure& e) {
        EXPECT_STREQ(e.what(), "Can't start the camera raw decoder '/nonexistent/vov_raw_decoder': No such file or directory");
    }
}

// The program finds the whole file at its input (the file itself, or a copy
// of a stream that is no file) whatever the stream went through, an empty
// result file and the progress pipe; what it writes there comes back.
TEST_F(DecoderRun, TheProgramGetsItsInputAndHandsBackItsResult) {
    const _decoder_result written;
    const std::string script = "[ \"$(cat <&3)\" = hello ] || exit 7; [ ! -s /dev/fd/4 ] || exit 8; printf '" +
                               escaped(&written, 8) + "' >&4; head -c " + std::to_string(sizeof written - 8) +
                               " /dev/zero >&4; printf '" + escaped(_decoder_progress{1, 2, 3}) +
                               escaped(DECODER_COMPLETE) + "' >&5";
    vov::io::_basic_zorifstream file(wide_path(), std::ios::binary);
    std::istringstream memory("hello");
    struct Case {
        const char* name;
        std::istream& stream;
        std::string file_name;
    };
    const Case kCases[] = {{"a file", file, path()}, {"a stream in memory", memory, ""}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        c.stream.seekg(3);
        const _decoder_input input(c.stream);
        EXPECT_EQ(input.name(), c.file_name);
        RecordingWatch watch;
        const _decoder_output out = run_decoder("/bin/sh", {"-c", script}, input, &watch);
        EXPECT_EQ(out.result().magic, _decoder_result::MAGIC);
        EXPECT_EQ(out.result().probe_code, 0);
        ASSERT_EQ(watch.records.size(), 1u);
        EXPECT_EQ(watch.records[0].expected, 3);
        // Nothing lies beyond the record.
        std::vector<char> bytes(8);
        out.read(0, 8, bytes.data());
        EXPECT_EQ(std::memcmp(bytes.data(), &written, 8), 0);
        EXPECT_THROW(out.read(sizeof written, 1, bytes.data()), _decoder_failure);
        EXPECT_THROW(out.read(~std::uint64_t(0), 2, bytes.data()), _decoder_failure);
    }
    EXPECT_TRUE(no_child_left());
}

TEST_F(DecoderRun, ProgressComesInOrderWhateverThePipeCarriesAtOnce) {
    const std::string first = escaped(_decoder_progress{1, 2, 3});
    const std::string second = escaped(_decoder_progress{4, 5, 6});
    // The first record in two halves, a pause between them, then the second.
    const std::string script = "printf '" + first.substr(0, 24) + "' >&5; sleep 0.3; printf '" + first.substr(24) +
                               second + "' >&5; exit 3";
    RecordingWatch watch;
    EXPECT_THROW(run(script, &watch), _decoder_failure);
    ASSERT_EQ(watch.records.size(), 2u);
    EXPECT_EQ(watch.records[0].stage, 1);
    EXPECT_EQ(watch.records[0].iteration, 2);
    EXPECT_EQ(watch.records[0].expected, 3);
    EXPECT_EQ(watch.records[1].stage, 4);
    EXPECT_EQ(watch.records[1].expected, 6);
    EXPECT_GE(watch.idles, 1);
}

// A watch stops a program that reports, and one that has gone silent; the
// program is killed and reaped at once.
TEST_F(DecoderRun, AStoppedRunKillsTheProgram) {
    struct Case {
        const char* name;
        std::string script;
        int stop_at_record, stop_at_idle;
    };
    const Case kCases[] = {
        {"at a progress record", "printf '" + escaped(_decoder_progress{2, 0, 1}) + "' >&5; exec sleep 30", 1, 0},
        {"while silent", "exec sleep 30", 0, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        RecordingWatch watch(c.stop_at_record, c.stop_at_idle);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_THROW(run(c.script, &watch), vov::_brxerror_cancelled);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_TRUE(no_child_left());
    }
}

// A program that lives on once its work is over is ended: one that said its
// result was complete at once, and its result is used; one that closed its
// progress pipe when it has not ended DECODER_END_LIMIT later, and refused.
// (A program that closes the pipe by ending is judged by how it ended.)
TEST_F(DecoderRun, AProgramThatLivesOnIsEnded) {
    const _decoder_result record;
    const std::string result = "printf '" + escaped(&record, 8) + "' >&4; head -c " +
                               std::to_string(sizeof record - 8) + " /dev/zero >&4; ";
    struct Case {
        const char* name;
        std::string script;
        std::string what;
    };
    const Case kCases[] = {
        {"complete, then asleep", result + "printf '" + escaped(DECODER_COMPLETE) + "' >&5; exec sleep 30",
         "complete"},
        {"its pipe closed, then asleep", "exec 5>&-; exec sleep 30",
         "The camera raw decoder stopped on the file '" + path() + "': it closed its progress pipe and did not end"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        std::string what = "complete";
        try {
            const _decoder_output out = run(c.script);
            EXPECT_EQ(out.result().magic, _decoder_result::MAGIC);
        } catch (const _decoder_failure& e) {
            what = e.what();
        }
        EXPECT_EQ(what, c.what);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_TRUE(no_child_left());
    }
}

// A stream whose bytes cannot all be read: its copy for the program fails
// with the stream's error and leaves nothing of the copy mapped.
TEST(DecoderInput, AStreamThatFailsWhileCopiedLeavesNoMapping) {
    // 1000 bytes long, none of which can be read.
    class Failing : public std::streambuf {
    protected:
        pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
            at_ = (dir == std::ios_base::end ? 1000 : dir == std::ios_base::cur ? at_ : 0) + off;
            return pos_type(at_);
        }
        pos_type seekpos(pos_type at, std::ios_base::openmode) override {
            at_ = off_type(at);
            return at;
        }
        int_type underflow() override { throw std::runtime_error("the disk went away"); }

    private:
        off_type at_ = 0;
    };
    Failing bytes;
    std::istream in(&bytes);
    in.exceptions(std::ios_base::badbit);
    EXPECT_THROW(_decoder_input input(in), std::runtime_error);
    std::ifstream maps("/proc/self/maps");
    std::stringstream mapped;
    mapped << maps.rdbuf();
    EXPECT_EQ(mapped.str().find("vov-raw-input"), std::string::npos);
}

// A run nobody watches (the probe, the metadata) cannot be stopped by the
// user: a program that hangs on the file is killed at the limit, and the
// file is refused like one that crashed it.
TEST_F(DecoderRun, AnUnwatchedProgramThatHangsIsKilledAtItsLimit) {
    vov::io::_basic_zorifstream in(wide_path(), std::ios::binary);
    const _decoder_input input(in);
    const auto start = std::chrono::steady_clock::now();
    try {
        run_decoder("/bin/sh", {"-c", "exec sleep 30"}, input, nullptr, std::chrono::milliseconds(300));
        ADD_FAILURE() << "no error";
    } catch (const _decoder_failure& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The camera raw decoder stopped on the file '" + path() + "': no answer within 0.3 s");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(no_child_left());
}

}  // namespace
