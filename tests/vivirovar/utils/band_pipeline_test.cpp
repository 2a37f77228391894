// Bands through two stages: every band through both, in order, each band's
// second stage after its first and before the first stage of the band after
// next (two bands in flight at most), on either side; and the errors of
// either stage, the calling thread's winning. Through two band buffers:
// each band's stages get the same buffer, the neighbouring band the other.

#include "vivirovar/utils/band_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vov::utils::_band_buffers;
using vov::utils::_band_side;
using vov::utils::pipeline_bands;

// What the stages saw, in the order they began: "1:first+rows" or
// "2:first+rows".
struct _log {
    std::mutex lock;
    std::vector<std::string> calls;

    void add(int stage, int first, int rows) {
        const std::lock_guard<std::mutex> guard(lock);
        calls.push_back(std::to_string(stage) + ":" + std::to_string(first) + "+" + std::to_string(rows));
    }
};

const _band_side kSides[] = {_band_side::FIRST_ON_CALLER, _band_side::SECOND_ON_CALLER};

TEST(BandPipeline, EveryBandGoesThroughBothStagesInOrder) {
    struct Case {
        int height, band_rows;
        std::vector<std::pair<int, int>> bands;
    };
    const Case cases[] = {
        {10, 4, {{0, 4}, {4, 4}, {8, 2}}},
        {8, 4, {{0, 4}, {4, 4}}},
        {3, 10, {{0, 3}}},
        {2, 0, {{0, 1}, {1, 1}}},  // bands of at least one row
        {0, 4, {}},
    };
    for (const _band_side side : kSides)
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "side " << int(side) << ", " << c.height << " rows by "
                                              << c.band_rows);
            _log log;
            pipeline_bands(
                c.height, c.band_rows, side, [&](int first, int rows) { log.add(1, first, rows); },
                [&](int first, int rows) { log.add(2, first, rows); });
            ASSERT_EQ(log.calls.size(), 2 * c.bands.size());
            const auto at = [&](const std::string& call) {
                for (std::size_t k = 0; k < log.calls.size(); ++k)
                    if (log.calls[k] == call) return int(k);
                ADD_FAILURE() << call << " missing";
                return -1;
            };
            for (std::size_t b = 0; b < c.bands.size(); ++b) {
                const std::string band = std::to_string(c.bands[b].first) + "+" + std::to_string(c.bands[b].second);
                EXPECT_LT(at("1:" + band), at("2:" + band));
                if (b + 2 < c.bands.size()) {
                    const auto& later = c.bands[b + 2];
                    EXPECT_LT(at("2:" + band),
                              at("1:" + std::to_string(later.first) + "+" + std::to_string(later.second)));
                }
            }
        }
}

TEST(BandPipeline, AnErrorEndsThePipelineAndTheCallersWins) {
    struct Case {
        const char* name;
        int failing_first_at, failing_second_at;  // band start whose stage throws; -1 none
        const char* expected;
    };
    const Case cases[] = {
        {"first stage", 4, -1, "first 4"},
        {"second stage", -1, 4, "second 4"},
        // First of band 8 and second of band 4 run side by side.
        {"both, side by side", 8, 4, nullptr},
    };
    for (const _band_side side : kSides)
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << ", side " << int(side));
            _log log;
            const auto stage = [&](int which, int failing) {
                return [&log, which, failing](int first, int rows) {
                    log.add(which, first, rows);
                    if (first == failing)
                        throw std::runtime_error((which == 1 ? "first " : "second ") + std::to_string(first));
                };
            };
            std::string what = "no error";
            try {
                pipeline_bands(16, 4, side, stage(1, c.failing_first_at), stage(2, c.failing_second_at));
            } catch (const std::runtime_error& e) {
                what = e.what();
            }
            // The caller runs the first stage on its side, the second on the other.
            const char* expected = c.expected ? c.expected
                                              : side == _band_side::FIRST_ON_CALLER ? "first 8" : "second 4";
            EXPECT_EQ(what, expected);
            // Nothing after the failing bands begins.
            for (const std::string& call : log.calls) EXPECT_NE(call, "1:12+4") << call;
        }
}

TEST(BandPipeline, BandsPassThroughTwoBuffersInTurn) {
    struct Case {
        int height, band_rows;
        int expected_band_rows;  // as the buffers hold them
    };
    const Case cases[] = {
        {10, 4, 4}, {8, 4, 4}, {3, 10, 3}, {2, 0, 1}, {5, 1, 1},
    };
    constexpr std::size_t kRowBytes = 3;
    for (const _band_side side : kSides)
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "side " << int(side) << ", " << c.height << " rows by "
                                              << c.band_rows);
            _band_buffers buffers(c.height, c.band_rows, kRowBytes);
            ASSERT_EQ(buffers.band_rows(), c.expected_band_rows);
            // Made zeroed: the padding a stage leaves is written as zeros.
            for (int y = 0; y < c.height; ++y)
                ASSERT_TRUE(std::all_of(buffers.row(y), buffers.row(y) + kRowBytes,
                                        [](unsigned char v) { return v == 0; }))
                    << "row " << y;
            std::mutex lock;
            std::map<int, unsigned char*> filled;  // band's first row -> its buffer
            std::vector<std::string> errors;
            pipeline_bands(
                buffers, side,
                [&](int first, int rows, unsigned char* band) {
                    // Each band marked with its first row + 1 (never the
                    // zeros it was made with), which the second stage must
                    // still find.
                    std::fill(band, band + std::size_t(rows) * kRowBytes, static_cast<unsigned char>(first + 1));
                    const std::lock_guard<std::mutex> guard(lock);
                    filled[first] = band;
                },
                [&](int first, int rows, unsigned char* band) {
                    const bool kept = std::all_of(band, band + std::size_t(rows) * kRowBytes,
                                                  [&](unsigned char v) { return v == first + 1; });
                    const std::lock_guard<std::mutex> guard(lock);
                    if (filled[first] != band) errors.push_back("other buffer for band " + std::to_string(first));
                    if (!kept) errors.push_back("band " + std::to_string(first) + " overwritten");
                });
            EXPECT_TRUE(errors.empty()) << errors.front();
            ASSERT_EQ(filled.size(), std::size_t((c.height + c.expected_band_rows - 1) / c.expected_band_rows));
            for (const auto& [first, band] : filled) {
                const int k = first / c.expected_band_rows;
                // The neighbouring bands in the other buffer, the one after next in this one.
                if (filled.count(first + c.expected_band_rows)) {
                    EXPECT_NE(filled[first + c.expected_band_rows], band) << "band " << k;
                }
                if (filled.count(first + 2 * c.expected_band_rows)) {
                    EXPECT_EQ(filled[first + 2 * c.expected_band_rows], band) << "band " << k;
                }
                // Rows lie one after another in their band's buffer.
                for (int y = first; y < std::min(c.height, first + c.expected_band_rows); ++y)
                    EXPECT_EQ(buffers.row(y), band + std::size_t(y - first) * kRowBytes) << "row " << y;
            }
        }
}

// Buffers of a size made before start as zeros again, whatever the earlier
// ones left in memory that may come back to the new ones: small, kept for
// reuse on ordinary pages, and on huge pages.
TEST(BandPipeline, BuffersStartZeroedAfterEarlierOnesWereFilled) {
    const std::size_t kRowBytes[] = {3, std::size_t(300) << 10, std::size_t(3) << 20};
    for (const std::size_t row_bytes : kRowBytes) {
        SCOPED_TRACE(::testing::Message() << row_bytes << " bytes a row");
        for (int round = 0; round < 2; ++round) {
            _band_buffers buffers(4, 2, row_bytes);
            for (int y = 0; y < 4; ++y) {
                const unsigned char* row = buffers.row(y);
                ASSERT_TRUE(std::all_of(row, row + row_bytes, [](unsigned char v) { return v == 0; }))
                    << "round " << round << ", row " << y;
            }
            for (int y = 0; y < 4; ++y) std::fill(buffers.row(y), buffers.row(y) + row_bytes, 0xA5);
        }
    }
}

}  // namespace
