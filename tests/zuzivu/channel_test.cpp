/*
 * Checks _raster_channel<float>, a plane of width × height samples stored row by row: new planes
 * are zero, copies own their samples, column iterators step by the width, and out-of-range sizes,
 * rows and columns throw _brxerror_logic with fixed texts. A refused resize leaves the plane
 * untouched, and a plane of no samples still hands out a readable first sample.
 */
#include "zuzivu/channel.h"

#include <string>

#include <gtest/gtest.h>

#include "vivirovar/zorerror.h"

namespace {

using vov::_brxerror_logic;
using plane = vov::image::_raster_channel<float>;

// Runs f, which must throw _brxerror_logic with the given texts.
template <class F>
void expect_logic(F f, const std::string& what, const std::string& where) {
    // Only _brxerror_logic is caught, so any other exception escapes and fails the test; returning
    // normally is reported as a failure too.
    try {
        f();
        ADD_FAILURE() << "no error, expected " << what;
    } catch (const _brxerror_logic& e) {
        EXPECT_EQ(e.what(), what);
        EXPECT_EQ(e.where(), where);
        EXPECT_STREQ(e.why(), "");
    }
}

TEST(RasterChannel, NewPlanesAreZeroAndRowMajor) {
    plane p(3, 2);
    EXPECT_EQ(p.width(), 3);
    EXPECT_EQ(p.height(), 2);
    EXPECT_EQ(p.size(), 6);
    for (int i = 0; i < p.size(); ++i) EXPECT_EQ(p.data()[i], 0.f);
    p.row_begin(1)[2] = 7.f;
    EXPECT_EQ(p.data()[1 * 3 + 2], 7.f);
    const plane& cp = p;
    // The const row_begin gives the same address, data() + row × width = data() + 3.
    EXPECT_EQ(cp.row_begin(1), p.data() + 3);
}

TEST(RasterChannel, EmptyPlanesStillOwnASample) {
    for (auto [w, h] : {std::pair{0, 0}, std::pair{0, 5}, std::pair{4, 0}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        plane p(w, h);
        EXPECT_EQ(p.size(), 0);
        // With either side 0, size() is 0 yet data() is non-null and data()[0] reads 0, so code
        // may take the first sample of an empty plane.
        ASSERT_NE(p.data(), nullptr);
        EXPECT_EQ(p.data()[0], 0.f);
    }
}

TEST(RasterChannel, CopiesAreDeep) {
    plane a(2, 2);
    a.row_begin(0)[1] = 3.f;
    plane b = a;
    b.row_begin(0)[1] = 4.f;
    EXPECT_EQ(a.row_begin(0)[1], 3.f);
    EXPECT_EQ(b.row_begin(0)[1], 4.f);
}

TEST(RasterChannel, ColumnsWalkByTheWidth) {
    plane p(4, 3);
    for (int i = 0; i < p.size(); ++i) p.data()[i] = float(i);
    for (int col = 0; col < 4; ++col) {
        SCOPED_TRACE(col);
        auto it = p.col_begin(col);
        const auto end = p.col_end(col);
        // The end iterator sits height × width = 12 samples past the start, one full column step
        // beyond the last sample; the loop compares it and never reads it.
        EXPECT_EQ(end.pointer() - it.pointer(), 3 * 4);
        EXPECT_EQ(it.stride(), 4);
        std::vector<float> seen;
        for (; it != end; ++it) seen.push_back(*it);
        EXPECT_EQ(seen, (std::vector<float>{float(col), float(col + 4), float(col + 8)}));
    }
}

TEST(RasterChannel, ChecksSizesRowsAndColumns) {
    const std::string size_text = "Assertion '( width >= 0 ) && ( height >= 0 )'";
    const std::string row_text = "Assertion '( row >= 0 ) && ( row < height() )'";
    const std::string col_text = "Assertion '( col >= 0 ) && ( col < width() )'";
    expect_logic([] { plane p(-1, 3); }, size_text, "zuzivu/zuzivu/channel, 243");
    expect_logic([] { plane p(3, -1); }, size_text, "zuzivu/zuzivu/channel, 243");
    // Both negative: the product is positive, the check still holds.
    expect_logic([] { plane p(-2, -2); }, size_text, "zuzivu/zuzivu/channel, 243");

    plane p(4, 3);
    const plane& cp = p;
    for (int row : {-1, 3}) {
        SCOPED_TRACE(row);
        // Both -1 and height itself are refused; the const and non-const overloads report
        // different where() texts.
        expect_logic([&] { p.row_begin(row); }, row_text, "zuzivu/zuzivu/channel, 88");
        expect_logic([&] { cp.row_begin(row); }, row_text, "zuzivu/zuzivu/channel, 98");
    }
    for (int col : {-1, 4}) {
        SCOPED_TRACE(col);
        expect_logic([&] { p.col_begin(col); }, col_text, "zuzivu/zuzivu/channel, 201");
        // col_end checks its column just as col_begin does and reports the same where() text.
        expect_logic([&] { p.col_end(col); }, col_text, "zuzivu/zuzivu/channel, 201");
    }
}

TEST(RasterChannel, ResizeTakesTheNewSizeOrNothing) {
    plane p(4, 3);
    p.data()[0] = 5.f;
    // The negative width is refused before anything about the plane changes.
    expect_logic([&] { p.resize(-3, 10); }, "Assertion '( width >= 0 ) && ( height >= 0 )'",
                 "zuzivu/zuzivu/channel, 254");
    EXPECT_EQ(p.width(), 4);
    EXPECT_EQ(p.height(), 3);
    EXPECT_EQ(p.data()[0], 5.f);

    p.resize(5, 7);
    EXPECT_EQ(p.width(), 5);
    EXPECT_EQ(p.height(), 7);
    EXPECT_EQ(p.size(), 35);
    EXPECT_EQ(p.buffer().size(), 35);
    p.row_begin(6)[4] = 1.f;  // the last sample is reachable

    p.resize(0, 7);
    EXPECT_EQ(p.size(), 0);
    EXPECT_NE(p.data(), nullptr);
}

}  // namespace
