// The plug-in VAV run by the stand-in host while memory runs short: every
// call of every selector refused memory at each of its requests in turn
// (the library's start-up among them), and the plug-in's own heap
// exhausted while the host still lends blocks or handles.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "plugin_fixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace vav_host;
using vov_test::has_line;
using vov_test::results;

// More requests than any call of a small document makes.
constexpr int kMostRequests = 200000;

// The result of the selector's call among the calls; kNotCalled when an
// earlier call failed.
constexpr int16 kNotCalled = -32768;
int16 result_of(const std::vector<Call>& calls, int16 selector) {
    for (const Call& c : calls)
        if (c.selector == selector) return c.result;
    return kNotCalled;
}

// Runs `attempt` (which makes the call of `selector`, alone or in its
// sequence, and gives its result) with the plug-in's memory refused in that
// call from its first request on, then from its second and so on, until
// the call gives `enough`, its result with all the memory it needs;
// `check_failure` sees every other result and what it left. The number of
// requests the call needed.
template <class Attempt, class Check>
int until_enough_memory(StandInHost& host, int16 selector, int16 enough, Attempt&& attempt,
                        Check&& check_failure) {
    for (int served = 0; served < kMostRequests; ++served) {
        host.switches.memory_limit = {selector, served};
        const int16 result = attempt();
        host.switches.memory_limit = {};
        if (result == enough) return served;
        SCOPED_TRACE("memory refused from request " + std::to_string(served));
        EXPECT_NE(result, kNotCalled);
        check_failure(result);
        if (::testing::Test::HasFailure()) return served;
    }
    ADD_FAILURE() << "still short of memory after " << kMostRequests << " requests";
    return kMostRequests;
}

class ShortOfMemory : public vov_test::PluginHost {
protected:
    // A 13 x 9 Vav: few requests a call.
    std::string tiny_vav() {
        const std::string path = file("tiny.vav");
        if (!fs::exists(path)) vov_test::write_vav(path, *vov_test::scene_image(13, 9));
        return path;
    }

    // What every failure leaves: no buffer in the record, the host's
    // memory and suites all given back.
    static void expect_nothing_left(StandInHost& host) {
        EXPECT_EQ(host.record().data, nullptr);
        EXPECT_EQ(host.live_handles(), 0);
        EXPECT_EQ(host.live_blocks(), 0);
        EXPECT_EQ(host.acquisitions_total(), host.releases_total());
    }

    static void expect_empty_rectangle(const FormatRecord& r) {
        EXPECT_EQ(r.theRect.top, 0);
        EXPECT_EQ(r.theRect.left, 0);
        EXPECT_EQ(r.theRect.bottom, -1);
        EXPECT_EQ(r.theRect.right, -1);
    }
};

using ReadShortOfMemory = ShortOfMemory;
using SaveShortOfMemory = ShortOfMemory;
using PluginHeapExhausted = ShortOfMemory;

// The first call of a freshly loaded plug-in starts the library for the
// first time (its colour graph and tables); the read through the record's
// buffer runs short in that start-up too.
TEST_F(ReadShortOfMemory, EveryStepFailsCleanlyAndTheReadThenSucceeds) {
    const std::string path = tiny_vav();
    const auto library = vov_test::read_vav(path);
    for (const bool ports : {false, true}) {
        SCOPED_TRACE(ports ? "through channel ports" : "through the record's buffer");
        StandInHost host(vov_test::plugin_path());
        if (ports) {
            ASSERT_EQ(results(host.open(path)), (std::vector<int16>{0, 0, 0, 0}));
        }
        host.switches.channel_ports_for_read = ports;
        for (const int16 selector : {kSelectorReadPrepare, kSelectorReadStart,
                                     kSelectorReadContinue, kSelectorReadFinish}) {
            SCOPED_TRACE("selector " + std::to_string(selector));
            const int needed = until_enough_memory(
                host, selector, 0, [&] { return result_of(host.open(path), selector); },
                [&](int16 result) {
                    EXPECT_EQ(result, kMemFull);
                    expect_nothing_left(host);
                    if (selector == kSelectorReadContinue) expect_empty_rectangle(host.record());
                    if (selector != kSelectorReadFinish) return;
                    // The failed finish still ended the read: the globals
                    // and the decoded image are gone.
                    EXPECT_TRUE(has_line(vov_test::call_log(host.log(), selector),
                                         "DisposeHandle"));
                    EXPECT_EQ(host.call(kSelectorReadContinue), kReadFailed);
                    EXPECT_EQ(host.call(kSelectorReadFinish), 0);
                });
            ASSERT_FALSE(HasFailure());
            EXPECT_GT(needed, 0);
            // The read that had enough gives the library's pixels.
            const Document& doc = host.document();
            const auto expected = vov_test::rendered(*library, doc.profile);
            ASSERT_EQ(doc.rgb.size(), std::size_t(expected->get_raster().size()));
            EXPECT_EQ(std::memcmp(doc.rgb.data(), expected->get_raster().data(),
                                  doc.rgb.size() * sizeof(float)),
                      0);
            expect_nothing_left(host);
        }
    }
}

TEST_F(SaveShortOfMemory, EveryStepFailsCleanlyAndTheSaveThenSucceeds) {
    StandInHost host(vov_test::plugin_path());
    ASSERT_EQ(results(host.open(tiny_vav())), (std::vector<int16>{0, 0, 0, 0}));
    const Document doc = host.document();
    const auto library = vov_test::read_vav(tiny_vav());
    const std::string out = file("saved.vav");
    for (const int16 selector :
         {kSelectorOptionsPrepare, kSelectorOptionsStart, kSelectorOptionsFinish,
          kSelectorEstimatePrepare, kSelectorEstimateStart, kSelectorEstimateFinish,
          kSelectorWritePrepare, kSelectorWriteStart, kSelectorWriteContinue,
          kSelectorWriteFinish}) {
        SCOPED_TRACE("selector " + std::to_string(selector));
        const int needed = until_enough_memory(
            host, selector, 0,
            [&] {
                host.script = {"slider 4", "ok"};
                return result_of(host.save(out, doc, true), selector);
            },
            [&](int16 result) {
                // The options dialog that cannot be shown is cancelled.
                if (selector == kSelectorOptionsStart && result == kUserCanceled) return;
                EXPECT_EQ(result, kMemFull);
                expect_nothing_left(host);
                if (selector == kSelectorWriteContinue) expect_empty_rectangle(host.record());
                if (selector == kSelectorWriteFinish) {
                    // The failed finish still destroyed the globals; the
                    // file was written before.
                    EXPECT_TRUE(has_line(vov_test::call_log(host.log(), selector),
                                         "DisposeHandle"));
                } else {
                    EXPECT_EQ(fs::file_size(out), 0u);
                }
                EXPECT_TRUE(temp_dir_empty()) << temp_dir_listing();
            });
        ASSERT_FALSE(HasFailure());
        EXPECT_GT(needed, 0);
        EXPECT_EQ(vov_test::stored_precision(out), 0.2f);
        EXPECT_LE(
            vov_test::largest_relative_difference(*library, *vov_test::read_vav(out), doc.profile),
            vov_test::codec_error(0.2f));
        expect_nothing_left(host);
        EXPECT_TRUE(temp_dir_empty()) << temp_dir_listing();
    }
}

// The selectors the host's sequences leave out, and the about box.
TEST_F(SaveShortOfMemory, SelectorsWithoutWorkFailCleanly) {
    struct Case {
        int16 selector;
        int16 result;  // with enough memory
    };
    StandInHost host(vov_test::plugin_path());
    // The library's first start-up runs short in the reading test.
    ASSERT_EQ(host.call(kSelectorFilterFile), 0);
    for (const Case c : {Case{kSelectorOptionsContinue, -1}, Case{kSelectorEstimateContinue, -1},
                         Case{kSelectorFilterFile, 0}, Case{18, -1}}) {
        SCOPED_TRACE("selector " + std::to_string(c.selector));
        const int needed = until_enough_memory(
            host, c.selector, c.result, [&] { return host.call(c.selector); },
            [&](int16 result) {
                EXPECT_EQ(result, kMemFull);
                EXPECT_EQ(host.acquisitions_total(), host.releases_total());
            });
        EXPECT_GT(needed, 0);
    }
    // The about box shows without the globals and closes on a click.
    host.script = {"click text"};
    until_enough_memory(
        host, kSelectorAbout, 0, [&] { return host.about(); },
        [&](int16 result) {
            EXPECT_EQ(result, kFailed);
            EXPECT_EQ(host.live_handles(), 0);
        });
}

// With its own heap exhausted the plug-in opens and saves a photograph in
// the memory the host lends, blocks or else handles, and gives it all back.
TEST_F(PluginHeapExhausted, OpensAndSavesInTheHostsMemory) {
    constexpr int kWidth = 1200, kHeight = 800;
    const std::string path = file("photo.vav");
    vov_test::write_vav(path, *vov_test::scene_image(kWidth, kHeight));
    const auto library = vov_test::read_vav(path);
    struct Case {
        const char* name;
        bool blocks_refused;
    };
    for (const Case c : {Case{"host blocks", false}, Case{"host handles", true}}) {
        SCOPED_TRACE(c.name);
        StandInHost host(vov_test::plugin_path());
        // What the plug-in keeps while it is loaded (its drivers, the colour
        // graph) comes from the heap.
        ASSERT_EQ(results(host.open(tiny_vav())), (std::vector<int16>{0, 0, 0, 0}));
        const auto warm = host.save(file("warm.vav"), host.document(), false);
        ASSERT_EQ(results(warm), std::vector<int16>(warm.size(), 0));

        host.switches.refuse_plugin_heap = true;
        host.switches.refuse_blocks = c.blocks_refused;
        ASSERT_EQ(results(host.open(path)), (std::vector<int16>{0, 0, 0, 0}));
        const Document doc = host.document();
        const auto expected = vov_test::rendered(*library, doc.profile);
        ASSERT_EQ(doc.rgb.size(), std::size_t(expected->get_raster().size()));
        EXPECT_EQ(std::memcmp(doc.rgb.data(), expected->get_raster().data(),
                              doc.rgb.size() * sizeof(float)),
                  0);
        const std::string out = file("saved.vav");
        const auto calls = host.save(out, doc, false);
        EXPECT_EQ(results(calls), std::vector<int16>(calls.size(), 0));
        host.switches = {};

        const auto back = vov_test::read_vav(out);
        ASSERT_NE(back, nullptr);
        EXPECT_LE(vov_test::largest_relative_difference(*library, *back, doc.profile),
                  vov_test::codec_error(1.0f));
        // The image's planes lived in the host's memory, and all of it went
        // back.
        EXPECT_GE(host.largest_loan(), std::size_t(kWidth) * kHeight * sizeof(float));
        EXPECT_EQ(host.live_blocks(), 0);
        EXPECT_EQ(host.live_handles(), 0);
        EXPECT_TRUE(temp_dir_empty()) << temp_dir_listing();
    }
}

}  // namespace
