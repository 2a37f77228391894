// Image colour conversion: bitmaps into the internal image and back, the
// facade's refusals, B0, metadata, progress, cancellation and threads.

#include "vivirovar/cmss/cms.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/lcms.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/bradford.h"
#include "vivirovar/color.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/utils/logger_test_support.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov;
using namespace vov::cmss;
using color::_colorspace;
using image::_bitmap_image_common;
using image::_bitmap_image_meta;
using image::_bitmap_image_uint8;
using image::_internal_image;

// color_init runs once before the suite, ahead of any colourspace or _cmss use.
class CmsConversion : public ::testing::Test {
protected:
    static void SetUpTestSuite() { color::color_init(); }
};

// Progress reports, in order; optionally cancels once a report passes a mark.
class RecordingController : public _task_controller {
public:
    // The default mark of 2.0 lies above any progress value, so the controller only records. A
    // lower mark, such as 0.3, makes it cancel.
    explicit RecordingController(float cancel_above = 2.0f) : m_cancel_above(cancel_above) {}
    // Only the push is locked, because reports may arrive from several pool threads at once.
    // brxcancel is called after the lock is released.
    void report_progress(float p) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            reports.push_back(p);
        }
        if (p > m_cancel_above) brxcancel();
    }
    // Read by the tests only after the conversion has returned, without taking the mutex.
    std::vector<float> reports;

private:
    float m_cancel_above;
    std::mutex m_mutex;
};

// An 8-bit sRGB bitmap holding the given pixels in rows of `width`.
std::unique_ptr<_bitmap_image_uint8> srgb8(int width, int height,
                                           const std::vector<unsigned char>& px,
                                           bool nonlinear = true) {
    // nonlinear is passed straight to the sRGB colourspace; the banded source below passes false
    // for linear sRGB.
    auto* meta = new _bitmap_image_meta(width, height, color::_colorspace_sRGB::create(nonlinear));
    auto img = std::make_unique<_bitmap_image_uint8>(meta);
    // A wrong-size vector fails the test, and the memcpy copies only the smaller of the two sizes,
    // so it never writes past the raster.
    EXPECT_EQ(px.size(), std::size_t(width) * height * 3);
    std::memcpy(img->get_raster().data(), px.data(),
                std::min<std::size_t>(px.size(), std::size_t(width) * height * 3));
    return img;
}

// Copies px.size() floats unchecked, so the caller must supply width x height x 3 values for a
// three-channel colourspace.
std::unique_ptr<_bitmap_image_common<float>> float_bitmap(_colorspace* cs, int width, int height,
                                                          const std::vector<float>& px) {
    auto* meta = new _bitmap_image_meta(width, height, cs);
    auto img = std::make_unique<_bitmap_image_common<float>>(meta);
    std::memcpy(img->get_raster().data(), px.data(), px.size() * sizeof(float));
    return img;
}

// The 17^3 grid of 8-bit codes followed by a grey ramp of every code, in
// rows of 17 x 17 pixels (the ramp wraps round to fill its last row).
std::vector<unsigned char> grid_and_ramp() {
    std::vector<unsigned char> px;
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b)
                for (int v : {r, g, b})
                    px.push_back(static_cast<unsigned char>(std::min(255, v * 16)));
    for (int v = 0; v < 2 * 17 * 17; ++v)
        for (int k = 0; k < 3; ++k) px.push_back(static_cast<unsigned char>(v % 256));
    return px;
}

// Converts with the perceptual intent and takes ownership of the source through release(). Without
// a controller it reports to g_task_controller_dummy.
std::unique_ptr<_internal_image> to_internal(std::unique_ptr<image::_generic_image> src,
                                             _task_controller& ctl = g_task_controller_dummy) {
    return std::unique_ptr<_internal_image>(
        _cmss(true).convert_to_internal(src.release(), ctl, RI_PERCEPTUAL));
}

// Concatenates the b, e and f planes in that order, each width x height floats, so two images
// compare with a single vector comparison.
std::vector<float> all_planes(const _internal_image& img) {
    const int n = img.get_meta().get_width() * img.get_meta().get_height();
    std::vector<float> out;
    for (const auto* p : {&img.channelb(), &img.channele(), &img.channelf()})
        out.insert(out.end(), p->data(), p->data() + n);
    return out;
}

TEST_F(CmsConversion, Srgb8SurvivesTheInternalImage) {
    const auto px = grid_and_ramp();
    // h works out to 19, the number of rows of 289 pixels that grid_and_ramp fills.
    const int w = 17 * 17, h = int(px.size() / 3 / w);
    ASSERT_EQ(std::size_t(w) * h * 3, px.size());
    const auto img = to_internal(srgb8(w, h, px));
    auto back = srgb8(w, h, std::vector<unsigned char>(px.size(), 0));
    _cmss(true).convert_from_internal(*img, *back, RI_PERCEPTUAL);
    const unsigned char* out = back->get_raster().data();
    for (std::size_t i = 0; i < px.size(); ++i)
        ASSERT_NEAR(int(out[i]), int(px[i]), 1) << "sample " << i << " of pixel " << i / 3;
}

// Converts the grid into an XYZ float bitmap by way of the internal image and compares each pixel
// with lcms2's own sRGB to XYZ transform.
TEST_F(CmsConversion, AgreesWithLcmsOnSrgbToXyz) {
    const auto px = grid_and_ramp();
    const int w = 17 * 17, h = int(px.size() / 3 / w);
    const auto img = to_internal(srgb8(w, h, px));
    auto xyz =
        float_bitmap(color::_colorspace_XYZ::create(), w, h, std::vector<float>(px.size(), 0.0f));
    _cmss(true).convert_from_internal(*img, *xyz, RI_PERCEPTUAL);

    // lcms2 answers in XYZ relative to D50; adapt back to the D65 of sRGB.
    const vov_test::LcmsProfile srgb(cmsCreate_sRGBProfile());
    const vov_test::LcmsProfile xyz_profile(cmsCreateXYZProfile());
    const vov_test::LcmsTransform transform(srgb.handle, TYPE_RGB_8, xyz_profile.handle,
                                            TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC);
    const cmsHTRANSFORM t = transform.handle;
    ASSERT_NE(t, nullptr);
    const cmsCIEXYZ d50 = *cmsD50_XYZ();
    const cmsCIEXYZ d65 = {0.95047, 1.0, 1.08883};
    const float* ours = xyz->get_raster().data();
    for (std::size_t i = 0; i < px.size() / 3; ++i) {
        cmsCIEXYZ rel, expected;
        // Transforms one pixel: three bytes in, one cmsCIEXYZ out. The relative colorimetric
        // result is then adapted from D50 to D65.
        cmsDoTransform(t, &px[3 * i], &rel, 1);
        cmsAdaptToIlluminant(&expected, &d50, &d65, &rel);
        ASSERT_NEAR(ours[3 * i], expected.X, 1e-3) << "pixel " << i;
        ASSERT_NEAR(ours[3 * i + 1], expected.Y, 1e-3) << "pixel " << i;
        ASSERT_NEAR(ours[3 * i + 2], expected.Z, 1e-3) << "pixel " << i;
    }
}

// The D65 white given as XYZ and 8-bit sRGB white must land on the same DEF triple, with the
// second and third components zero and the state recorded as DEF.
TEST_F(CmsConversion, XyzD65AndSrgbWhiteReachTheSameDef) {
    auto xyz = float_bitmap(color::_colorspace_XYZ::create(), 1, 1, {0.95047f, 1.0f, 1.08883f});
    auto white = srgb8(1, 1, {255, 255, 255});
    for (auto* src : {static_cast<image::_generic_image*>(xyz.get()),
                      static_cast<image::_generic_image*>(white.get())}) {
        // bitmap_to_bitmap returns a new float bitmap, owned here by the unique_ptr.
        std::unique_ptr<_bitmap_image_common<float>> def(
            _cmss(true).bitmap_to_bitmap(*src, _colorspace::STATE_DEF, RI_PERCEPTUAL));
        const float* v = def->get_raster().data();
        EXPECT_NEAR(v[0], 1.41616f, 2e-5f);
        EXPECT_NEAR(v[1], 0.0f, 2e-5f);
        EXPECT_NEAR(v[2], 0.0f, 2e-5f);
        EXPECT_EQ(def->get_meta().get_colorspace().get_state(), _colorspace::STATE_DEF);
    }
}

TEST_F(CmsConversion, PlanesDoNotDependOnTheThreadCount) {
    // i / 291 counts rows, since a row holds 97 x 3 = 291 samples. Adding it shifts the pattern
    // from row to row.
    std::vector<unsigned char> px(std::size_t(97) * 61 * 3);
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<unsigned char>((i * 37 + i / 291) % 256);
    // Converted first with the default pool; a second conversion inside the block then runs with
    // one thread.
    const auto many = to_internal(srgb8(97, 61, px));
    std::vector<float> one_thread;
    float one_thread_B0;
    {
        // global_control caps the pool at one thread until the end of the block.
        tbb::global_control single(tbb::global_control::max_allowed_parallelism, 1);
        const auto one = to_internal(srgb8(97, 61, px));
        one_thread = all_planes(*one);
        one_thread_B0 = one->get_B0();
    }
    const auto all = all_planes(*many);
    ASSERT_EQ(all.size(), one_thread.size());
    // memcmp requires the planes to be bitwise equal, not just close, whatever the split of work
    // between threads.
    EXPECT_EQ(std::memcmp(all.data(), one_thread.data(), all.size() * sizeof(float)), 0);
    EXPECT_EQ(many->get_B0(), one_thread_B0);
}

// Reports must never fall, must start at or above 0, must include exactly 0.8f and must end at 1.
TEST_F(CmsConversion, ProgressRisesToEightTenthsThenOne) {
    RecordingController ctl;
    std::vector<unsigned char> px(std::size_t(8) * 50 * 3, 128);
    to_internal(srgb8(8, 50, px), ctl);
    ASSERT_FALSE(ctl.reports.empty());
    for (std::size_t i = 1; i < ctl.reports.size(); ++i)
        EXPECT_LE(ctl.reports[i - 1], ctl.reports[i]) << "report " << i;
    EXPECT_GE(ctl.reports.front(), 0.0f);
    // The 0.8f is searched for with exact float equality, so the report has to be produced as that
    // very value.
    EXPECT_NE(std::find(ctl.reports.begin(), ctl.reports.end(), 0.8f), ctl.reports.end());
    EXPECT_FLOAT_EQ(ctl.reports.back(), 1.0f);
}

// A linear sRGB float bitmap whose rows count as ready only once a fill has
// reached them; a row read before that is counted. It can fail in one row.
struct BandState {
    // Atomic because fill and read_scan may run on different threads.
    std::atomic<int> ready{0};
    std::atomic<int> early{0};
    int failing_row = -1;
};

// A linear sRGB float source (create(false)) serving rows from m_px. It records reads that come
// before the row's band is filled.
class BandedSource : public image::_generic_image, public image::_bitmap_image_source {
public:
    BandedSource(int width, int height, const std::vector<float>& px, BandState& state)
        : _generic_image(new _bitmap_image_meta(width, height,
                                                color::_colorspace_sRGB::create(false)),
                         image::IMGTYPE_BITMAP),
          m_width(width),
          m_px(px),
          m_state(state) {}
    // Counts an early read before anything else, then throws for the failing row, then copies one
    // row of width x 3 floats into buf.
    void read_scan(int row, utils::_autobuf<float>& buf) const override {
        if (row >= m_state.ready.load()) ++m_state.early;
        if (row == m_state.failing_row) throw std::runtime_error("row refused");
        std::memcpy(buf.data(), m_px.data() + std::size_t(row) * m_width * 3,
                    std::size_t(m_width) * 3 * sizeof(float));
    }
    bool is_hdr() const override { return false; }

private:
    int m_width;
    std::vector<float> m_px;
    // A reference to the caller's state, which must outlive the conversion that reads from this
    // source.
    BandState& m_state;
};

// Bands as fill is called with them.
using Bands = std::vector<std::pair<int, int>>;

// Converts in bands of band_rows rows. fill is called with the first row and the row count of each
// band.
std::unique_ptr<_internal_image> to_internal_in_bands(std::unique_ptr<image::_generic_image> src,
                                                      int band_rows, const _band_fill& fill,
                                                      _task_controller& ctl = g_task_controller_dummy) {
    return std::unique_ptr<_internal_image>(
        _cmss(true).convert_to_internal(src.release(), ctl, RI_PERCEPTUAL, band_rows, fill));
}

TEST_F(CmsConversion, BandsFilledInTurnGiveTheWholeImagesPlanes) {
    const int w = 97, h = 61;
    std::vector<unsigned char> px(std::size_t(w) * h * 3);
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<unsigned char>((i * 37 + i / 291) % 256);
    std::vector<float> fpx(px.size());
    // Samples are code / 200, so codes above 200 give values above 1; for example 255 gives 1.275.
    for (std::size_t i = 0; i < px.size(); ++i) fpx[i] = float(px[i]) / 200.0f;

    const auto whole8 = to_internal(srgb8(w, h, px));
    BandState all_ready;
    // With ready set to h, no read of the whole float conversion counts as early.
    all_ready.ready = h;
    const auto whole_float = to_internal(std::make_unique<BandedSource>(w, h, fpx, all_ready));

    struct Case {
        int band_rows;
        Bands bands;
    };
    // 7-row bands: 61 = 8 x 7 + 5, so the ninth band holds 5 rows. band_rows of 100 exceeds h and
    // gives one band of all 61 rows.
    const Case cases[] = {
        {1, {}},  // filled in below: every row
        {7, {{0, 7}, {7, 7}, {14, 7}, {21, 7}, {28, 7}, {35, 7}, {42, 7}, {49, 7}, {56, 5}}},
        {61, {{0, 61}}},
        {100, {{0, 61}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.band_rows);
        Bands expected = c.bands;
        // The band_rows = 1 case gets its expected list here: 61 bands of one row each.
        if (expected.empty())
            for (int y = 0; y < h; ++y) expected.emplace_back(y, 1);

        // 8-bit samples, read through the folded curves.
        Bands bands;
        const auto banded8 = to_internal_in_bands(
            srgb8(w, h, px), c.band_rows, [&](int first, int rows) { bands.emplace_back(first, rows); });
        EXPECT_EQ(bands, expected);
        // The banded planes and B0 must equal the whole-image conversion exactly.
        EXPECT_EQ(all_planes(*banded8), all_planes(*whole8));
        EXPECT_EQ(banded8->get_B0(), whole8->get_B0());

        // Float rows, each read only once its band is filled.
        BandState state;
        RecordingController ctl;
        const auto banded_float = to_internal_in_bands(
            std::make_unique<BandedSource>(w, h, fpx, state), c.band_rows,
            [&](int first, int rows) { state.ready = first + rows; }, ctl);
        EXPECT_EQ(state.early, 0);
        EXPECT_EQ(all_planes(*banded_float), all_planes(*whole_float));
        ASSERT_FALSE(ctl.reports.empty());
        EXPECT_TRUE(std::is_sorted(ctl.reports.begin(), ctl.reports.end()));
        EXPECT_FLOAT_EQ(ctl.reports.back(), 1.0f);
    }

    // A pool of the calling thread alone converts each band once it waits.
    tbb::global_control single(tbb::global_control::max_allowed_parallelism, 1);
    BandState state;
    const auto alone = to_internal_in_bands(std::make_unique<BandedSource>(w, h, fpx, state), 7,
                                            [&](int first, int rows) { state.ready = first + rows; });
    EXPECT_EQ(state.early, 0);
    EXPECT_EQ(all_planes(*alone), all_planes(*whole_float));
}

TEST_F(CmsConversion, AnErrorInABandEndsTheConversion) {
    // With 80 rows in bands of 10 there are 8 bands, so both failures arise well before the end.
    const int w = 16, h = 80, band_rows = 10;
    const std::vector<float> px(std::size_t(w) * h * 3, 0.5f);
    struct Case {
        const char* name;
        int failing_fill;  // band whose fill throws, or -1
        int failing_row;   // row whose reading throws, or -1
        int most_fills;
    };
    // In the first case the third fill throws, so at most three fills happen. In the second, row
    // 15 lies in the second band (rows 10 to 19), and the third band's fill may already have run.
    const Case cases[] = {
        {"the fill of the third band", 2, -1, 3},
        // The fill of the band after it may run while the band converts.
        {"a row of the second band", -1, 15, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BandState state;
        state.failing_row = c.failing_row;
        int fills = 0;
        const auto fill = [&](int first, int rows) {
            // fills starts at 0, so a failing_fill of -1 never matches and only the row read
            // throws.
            if (fills++ == c.failing_fill) throw std::runtime_error("band refused");
            state.ready = first + rows;
        };
        try {
            // The returned image is discarded, since the call is expected to throw.
            to_internal_in_bands(std::make_unique<BandedSource>(w, h, px, state), band_rows, fill);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.failing_fill >= 0 ? "band refused" : "row refused");
        }
        // The error must stop further fills, and no row may have been read before its band was
        // filled.
        EXPECT_LE(fills, c.most_fills);
        EXPECT_EQ(state.early, 0);
    }
}

// Five rows give one report each: (row + 1) / 5, that is 0.2 to 1.0. The reports are sorted first,
// because pool threads may report rows out of order.
TEST_F(CmsConversion, RenderingTicksOncePerRow) {
    const auto img = to_internal(srgb8(4, 5, std::vector<unsigned char>(60, 200)));
    auto dest = srgb8(4, 5, std::vector<unsigned char>(60, 0));
    RecordingController ctl;
    _cmss(true).convert_from_internal(*img, *dest, ctl, RI_PERCEPTUAL);
    std::sort(ctl.reports.begin(), ctl.reports.end());
    EXPECT_EQ(ctl.reports, (std::vector<float>{0.2f, 0.4f, 0.6f, 0.8f, 1.0f}));
    // Every sample, mid-grey 200, must come back within one code.
    for (int i = 0; i < 60; ++i) ASSERT_NEAR(int(dest->get_raster()[i]), 200, 1) << i;
}

TEST_F(CmsConversion, BitmapToLinearState) {
    auto src = srgb8(2, 1, {0, 128, 255, 10, 188, 64});
    std::unique_ptr<_bitmap_image_common<float>> linear(
        _cmss(true).bitmap_to_bitmap(*src, _colorspace::STATE_LINEAR, RI_PERCEPTUAL));
    EXPECT_EQ(linear->get_meta().get_colorspace().get_state(), _colorspace::STATE_LINEAR);
    const unsigned char codes[] = {0, 128, 255, 10, 188, 64};
    // The expected value is the sRGB decoding formula. Code 128 gives v = 0.50196, above 0.04045,
    // so ((v + 0.055) / 1.055)^2.4 ≈ 0.2159. Code 10 gives 0.0392 / 12.92 ≈ 0.00304.
    for (int i = 0; i < 6; ++i) {
        const double v = codes[i] / 255.0;
        const double expected = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        EXPECT_NEAR(linear->get_raster()[i], expected, 5e-5) << "code " << int(codes[i]);
    }
}

// Rows go through the chain in pieces: a row of any width converts pixel
// for pixel as the same pixels do one to a row, from 8-bit and float
// sources, into a float bitmap and into the internal image.
TEST_F(CmsConversion, WideRowsConvertAsNarrowOnes) {
    using source = std::function<std::unique_ptr<image::_generic_image>(int, int, int)>;
    using conversion = std::function<std::vector<float>(std::unique_ptr<image::_generic_image>)>;
    const source codes = [](int width, int height, int n) -> std::unique_ptr<image::_generic_image> {
        std::vector<unsigned char> px(std::size_t(n) * 3);
        // Codes follow i x 37 % 251; for example i = 7 gives 259 % 251 = 8.
        for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(i * 37 % 251);
        return srgb8(width, height, px);
    };
    const source xyz = [](int width, int height, int n) -> std::unique_ptr<image::_generic_image> {
        std::vector<float> px(std::size_t(n) * 3);
        for (std::size_t i = 0; i < px.size(); ++i) px[i] = float(i * 37 % 251) / 200.0f;
        return float_bitmap(color::_colorspace_XYZ::create(), width, height, px);
    };
    const conversion linear = [](std::unique_ptr<image::_generic_image> src) {
        const std::unique_ptr<_bitmap_image_common<float>> out(
            _cmss(true).bitmap_to_bitmap(*src, _colorspace::STATE_LINEAR, RI_PERCEPTUAL));
        const auto& raster = out->get_raster();
        return std::vector<float>(raster.data(), raster.data() + raster.size());
    };
    const conversion internal = [](std::unique_ptr<image::_generic_image> src) {
        return all_planes(*to_internal(std::move(src)));
    };
    // The cases hold references to the std::function objects above, which outlive the loop.
    const struct {
        const char* name;
        const source& make;
        const conversion& convert;
    } cases[] = {
        {"8-bit sRGB to linear", codes, linear},
        {"float XYZ to linear", xyz, linear},
        {"8-bit sRGB to internal", codes, internal},
        {"float XYZ to internal", xyz, internal},
    };
    for (const auto& c : cases)
        for (const int width : {1023, 1024, 1025, 2048, 3001}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", " << width << " pixels");
            // The same n pixels are converted as one row and as one column. Both layouts store the
            // pixels in the same order, so the outputs must match exactly, sample by sample.
            const std::vector<float> row = c.convert(c.make(width, 1, width));
            const std::vector<float> column = c.convert(c.make(1, width, width));
            ASSERT_EQ(row.size(), column.size());
            for (std::size_t i = 0; i < row.size(); ++i) ASSERT_EQ(row[i], column[i]) << "sample " << i;
        }
}

TEST_F(CmsConversion, CancellingInMidRowsLeavesNothing) {
    // Cancels at the first report above 0.3. The last report must stay below 0.8, so the cancel
    // takes effect before the 0.8 stage.
    RecordingController ctl(0.3f);
    std::vector<unsigned char> px(std::size_t(16) * 200 * 3, 90);
    // The source is consumed either way; leak checking watches the rest.
    EXPECT_THROW(to_internal(srgb8(16, 200, px), ctl), _brxerror_cancelled);
    ASSERT_FALSE(ctl.reports.empty());
    EXPECT_LT(ctl.reports.back(), 0.8f);
}

TEST_F(CmsConversion, RecordsTheExternalColorspaceAndSourceBlocks) {
    auto src = srgb8(2, 1, {10, 20, 30, 40, 50, 60});
    // A tag in a source format block must reach the internal image unchanged.
    src->get_meta().get_format_blocks()["Exif"].put_tag(
        "Make", image::_meta_tag_write_string::create_tag(L"Acme"));
    const auto img = to_internal(std::move(src));
    const auto& blocks = img->get_meta().get_format_blocks();
    ASSERT_TRUE(blocks.count("External Colorspace"));
    // The internal image gains an "External Colorspace" block whose Type names the source
    // colourspace, here sRGB.
    EXPECT_EQ(image::_meta_tag_read_string::wget(blocks.at("External Colorspace").get_tag("Type")),
              L"sRGB");
    ASSERT_TRUE(blocks.count("Exif"));
    EXPECT_EQ(image::_meta_tag_read_string::wget(blocks.at("Exif").get_tag("Make")), L"Acme");
}

TEST_F(CmsConversion, ReferenceBrightness) {
    const std::string b0 = image::get_meta_B0();
    // An 8-bit source keeps a B0 it carries.
    auto tagged = srgb8(2, 2, std::vector<unsigned char>(12, 100));
    // A positive B0 tag on an 8-bit source is kept exactly.
    tagged->get_meta().put_tag(b0, image::_meta_tag_write_float::create_tag(0.375f));
    EXPECT_EQ(to_internal(std::move(tagged))->get_B0(), 0.375f);
    // Without the tag, or with one that is no brightness, B0 comes from the data.
    const float heuristic = to_internal(srgb8(2, 2, std::vector<unsigned char>(12, 100)))->get_B0();
    EXPECT_NE(heuristic, 0.375f);
    // Negative, zero and tiny negative tags are ignored, and B0 equals the value derived from the
    // same data with no tag.
    for (float bad : {-1.0f, 0.0f, -1e-30f}) {
        auto broken = srgb8(2, 2, std::vector<unsigned char>(12, 100));
        broken->get_meta().put_tag(b0, image::_meta_tag_write_float::create_tag(bad));
        EXPECT_EQ(to_internal(std::move(broken))->get_B0(), heuristic) << bad;
    }

    // An HDR source ends with its mean b standing for brightness 0.25494695.
    std::vector<float> px;
    for (int i = 0; i < 64; ++i)
        for (int k = 0; k < 3; ++k) px.push_back(0.02f * float(i % 17 + 1) + 0.01f * k);
    auto hdr = float_bitmap(color::_colorspace_sRGB::create(false), 8, 8, px);
    hdr->get_meta().put_tag(b0, image::_meta_tag_write_float::create_tag(7.0f));
    const auto img = to_internal(std::move(hdr));
    const float B0 = img->get_B0();
    ASSERT_TRUE(std::isfinite(B0) && B0 > 0.0f) << B0;
    double sum = 0;
    for (int i = 0; i < 64; ++i) sum += img->channelb().data()[i];
    // The mean of the 64 b samples, passed through _b2B(B0), must give the fixed brightness
    // 0.25494695 to within 1e-5.
    EXPECT_NEAR(color::_b2B(B0)(float(sum / 64)), 0.25494695f, 1e-5f);

    // All black: no brightness to scale, the B0 stays usable.
    auto black =
        float_bitmap(color::_colorspace_sRGB::create(false), 4, 4, std::vector<float>(48, 0.0f));
    const float black_B0 = to_internal(std::move(black))->get_B0();
    EXPECT_TRUE(std::isfinite(black_B0) && black_B0 > 0.0f) << black_B0;
}

TEST_F(CmsConversion, FacadeRefusalsAndPassThrough) {
    // An internal image comes back as it is, after one report of 1.
    auto img = to_internal(srgb8(1, 1, {1, 2, 3}));
    RecordingController ctl;
    // An image that is already internal is returned as the same pointer, with a single report of
    // 1.
    EXPECT_EQ(_cmss(true).convert_to_internal(img.get(), ctl, RI_PERCEPTUAL), img.get());
    EXPECT_EQ(ctl.reports, std::vector<float>{1.0f});

    try {
        // A null image is refused with one message by _cmss and with an assertion message by
        // _converter itself.
        _cmss(true).convert_to_internal(nullptr, RI_PERCEPTUAL);
        ADD_FAILURE() << "null accepted";
    } catch (const _brxerror_logic& e) {
        EXPECT_STREQ(e.what(), "Illegal image passed");
    }
    try {
        // Both Vav colourspaces are temporaries owned by unique_ptrs that live until the end of
        // the full expression.
        _converter(*std::unique_ptr<_colorspace>(color::_colorspace_Vav::create()),
                   *std::unique_ptr<_colorspace>(color::_colorspace_Vav::create()), RI_PERCEPTUAL,
                   true)
            .convert_to_internal(nullptr, g_task_controller_dummy);
        ADD_FAILURE() << "null accepted";
    } catch (const _brxerror_logic& e) {
        EXPECT_STREQ(e.what(), "Assertion '0 != src'");
    }

    RecordingController b2b;
    try {
        // bitmap_to_bitmap refuses an internal image, yet it has still reported 1 by then, as the
        // check on b2b shows.
        _cmss(true).bitmap_to_bitmap(*img, _colorspace::STATE_DEF, b2b, RI_PERCEPTUAL);
        ADD_FAILURE() << "internal image accepted";
    } catch (const _brxerror_logic& e) {
        EXPECT_STREQ(e.what(), "Illegal image passed");
    }
    EXPECT_EQ(b2b.reports, std::vector<float>{1.0f});
}

// A destination of another size is refused before anything is written: the bitmap keeps its fill
// of 5. An internal destination of that size is refused with the same message.
TEST_F(CmsConversion, DestinationsOfAnotherSizeAreRefused) {
    const auto img = to_internal(srgb8(3, 2, std::vector<unsigned char>(18, 77)));
    struct Case {
        int w, h;
        const char* message;
    };
    // Width is checked before height, so the 3 x 1 case, whose width matches, gets the height
    // message.
    const Case kCases[] = {
        {2, 2, "Assertion '_out_meta->get_width() == _in_meta->get_width()'"},
        {4, 2, "Assertion '_out_meta->get_width() == _in_meta->get_width()'"},
        {3, 1, "Assertion '_out_meta->get_height() == _in_meta->get_height()'"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h);
        auto bitmap = srgb8(c.w, c.h, std::vector<unsigned char>(std::size_t(c.w) * c.h * 3, 5));
        try {
            _cmss(true).convert_from_internal(*img, *bitmap, RI_PERCEPTUAL);
            ADD_FAILURE() << "written";
        } catch (const _brxerror_logic& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        for (int i = 0; i < c.w * c.h * 3; ++i) ASSERT_EQ(bitmap->get_raster()[i], 5) << i;

        std::unique_ptr<_internal_image> internal(
            new _internal_image(new image::_internal_image_meta(c.w, c.h, 1.0f)));
        try {
            _cmss(true).convert_from_internal(*img, *internal, RI_PERCEPTUAL);
            ADD_FAILURE() << "copied";
        } catch (const _brxerror_logic& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// A row renderer writes what the whole conversion writes, for the folded
// 8-bit writing and the float rows alike, whatever order its pieces come in,
// and reads only the size and B0 when it is made: the planes may be filled
// afterwards.
TEST_F(CmsConversion, RowRendererWritesWhatTheConversionWrites) {
    const auto px = grid_and_ramp();
    const int w = 17 * 17, h = int(px.size() / 3 / w);
    const auto filled = to_internal(srgb8(w, h, px));
    std::unique_ptr<_colorspace> srgb(color::_colorspace_sRGB::create(true));
    // The state is set to DEVICE because a converter refuses a colourspace in STATE_UNKNOWN, as a
    // later test shows.
    srgb->set_state(_colorspace::STATE_DEVICE);
    const std::unique_ptr<_colorspace> vav(color::_colorspace_Vav::create());
    const _converter converter(*vav, *srgb, RI_PERCEPTUAL, true);

    // Same size and B0 as filled, but its planes are copied in only after the renderer is made. A
    // renderer that read the planes at construction would therefore write zeros.
    _internal_image later(new image::_internal_image_meta(w, h, filled->get_B0()));
    // Pieces on the calling thread, bottom up; then again on the pool, top
    // down, each piece's progress reaching the end of its rows.
    const auto rendered = [&](image::_generic_image& whole, image::_generic_image& pieces,
                              image::_generic_image& pooled) {
        converter.convert_from_internal(*filled, whole, g_task_controller_dummy);
        const _row_renderer renderer = converter.row_renderer(later, pieces);
        const std::pair<float*, const float*> planes[] = {
            {later.channelb().data(), filled->channelb().data()},
            {later.channele().data(), filled->channele().data()},
            {later.channelf().data(), filled->channelf().data()}};
        for (const auto& [to, from] : planes)
            std::memcpy(to, from, sizeof(float) * std::size_t(w) * h);
        // Pieces run bottom up: first takes the values 16, 13, ..., 1, -2. The last one is clamped
        // to row 0 with one row, so all 19 rows are covered once.
        for (int first = h - 3; first > -3; first -= 3)
            renderer.render(std::max(first, 0), std::min(first + 3, h) - std::max(first, 0));
        const _row_renderer on_pool = converter.row_renderer(later, pooled);
        for (int first = 0; first < h; first += 3) {
            RecordingController ctl;
            // Each pooled piece must report up to the end of its rows over h; for example first =
            // 18 reaches 19 / 19 = 1.
            on_pool.render(first, std::min(3, h - first), ctl);
            ASSERT_FALSE(ctl.reports.empty());
            EXPECT_FLOAT_EQ(*std::max_element(ctl.reports.begin(), ctl.reports.end()),
                            float(std::min(first + 3, h)) / float(h));
        }
    };
    {
        SCOPED_TRACE("8-bit");
        auto whole = srgb8(w, h, std::vector<unsigned char>(px.size(), 0));
        auto pieces = srgb8(w, h, std::vector<unsigned char>(px.size(), 0));
        auto pooled = srgb8(w, h, std::vector<unsigned char>(px.size(), 0));
        rendered(*whole, *pieces, *pooled);
        EXPECT_EQ(
            std::memcmp(whole->get_raster().data(), pieces->get_raster().data(), px.size()), 0);
        EXPECT_EQ(
            std::memcmp(whole->get_raster().data(), pooled->get_raster().data(), px.size()), 0);
    }
    {
        SCOPED_TRACE("float");
        auto whole = float_bitmap(color::_colorspace_sRGB::create(true), w, h,
                                  std::vector<float>(px.size(), 0.f));
        // The float destinations start at -1, so any sample a renderer fails to write shows up in
        // the comparison.
        auto pieces = float_bitmap(color::_colorspace_sRGB::create(true), w, h,
                                   std::vector<float>(px.size(), -1.f));
        auto pooled = float_bitmap(color::_colorspace_sRGB::create(true), w, h,
                                   std::vector<float>(px.size(), -1.f));
        rendered(*whole, *pieces, *pooled);
        EXPECT_EQ(std::memcmp(whole->get_raster().data(), pieces->get_raster().data(),
                              px.size() * sizeof(float)),
                  0);
        EXPECT_EQ(std::memcmp(whole->get_raster().data(), pooled->get_raster().data(),
                              px.size() * sizeof(float)),
                  0);
    }

    // The conversion's refusals, and rows outside the image.
    auto small = srgb8(w, h - 1, std::vector<unsigned char>(std::size_t(w) * (h - 1) * 3, 0));
    try {
        (void)converter.row_renderer(*filled, *small);
        ADD_FAILURE() << "made";
    } catch (const _brxerror_logic& e) {
        EXPECT_STREQ(e.what(), "Assertion '_out_meta->get_height() == _in_meta->get_height()'");
    }
    auto dest = srgb8(w, h, std::vector<unsigned char>(px.size(), 0));
    const _row_renderer renderer = converter.row_renderer(*filled, *dest);
    // Row -1, a two-row piece from the last row, and a negative count must all be refused, by both
    // render overloads.
    for (const auto& [first, rows] : {std::pair{-1, 1}, std::pair{h - 1, 2}, std::pair{0, -1}}) {
        SCOPED_TRACE(::testing::Message() << first << " + " << rows);
        for (const bool on_pool : {false, true}) {
            try {
                if (on_pool)
                    renderer.render(first, rows, g_task_controller_dummy);
                else
                    renderer.render(first, rows);
                ADD_FAILURE() << "rendered";
            } catch (const _brxerror_logic& e) {
                EXPECT_STREQ(e.what(),
                             "Assertion 'first >= 0 && rows >= 0 && rows <= m_height - first'");
            }
        }
    }
}

// An internal destination receives an exact copy of the planes and B0 whatever the intent, here
// saturation, with one report of 1.
TEST_F(CmsConversion, InternalDestinationGetsAnExactCopy) {
    const auto img =
        to_internal(srgb8(3, 2, {1, 2, 3, 40, 50, 60, 200, 100, 0, 9, 9, 9, 255, 0, 0, 0, 0, 255}));
    std::unique_ptr<_internal_image> copy(
        new _internal_image(new image::_internal_image_meta(3, 2, 1.0f)));
    RecordingController ctl;
    _cmss(true).convert_from_internal(*img, *copy, ctl, RI_SATURATION);
    EXPECT_EQ(all_planes(*copy), all_planes(*img));
    EXPECT_EQ(copy->get_B0(), img->get_B0());
    EXPECT_EQ(ctl.reports, std::vector<float>{1.0f});
}

// A destination whose state is STATE_UNKNOWN is written as device values, and its state is then
// set to STATE_DEVICE.
TEST_F(CmsConversion, UnknownStatesAreReadAsDevice) {
    const auto img = to_internal(srgb8(1, 1, {255, 255, 255}));
    auto dest = srgb8(1, 1, {0, 0, 0});
    ASSERT_EQ(dest->get_meta().get_colorspace().get_state(), _colorspace::STATE_UNKNOWN);
    _cmss(true).convert_from_internal(*img, *dest, RI_PERCEPTUAL);
    EXPECT_EQ(dest->get_meta().get_colorspace().get_state(), _colorspace::STATE_DEVICE);
    // Integer samples are truncated: white may land one code low.
    EXPECT_GE(dest->get_raster()[0], 254);
}

// On the Vav side the converter puts the other colourspace in STATE_DEF. Vav to Vav needs no
// elements, and a source in STATE_UNKNOWN is refused.
TEST_F(CmsConversion, ConverterSubstitutesTheVavSide) {
    const std::unique_ptr<_colorspace> srgb(color::_colorspace_sRGB::create(true));
    srgb->set_state(_colorspace::STATE_DEVICE);
    const std::unique_ptr<_colorspace> vav(color::_colorspace_Vav::create());
    const _converter in(*srgb, *vav, RI_PERCEPTUAL, true);
    EXPECT_STREQ(in.get_to().id(), "sRGB");
    EXPECT_EQ(in.get_to().get_state(), _colorspace::STATE_DEF);
    const _converter out(*vav, *srgb, RI_PERCEPTUAL, true);
    EXPECT_STREQ(out.get_from().id(), "sRGB");
    EXPECT_EQ(out.get_from().get_state(), _colorspace::STATE_DEF);
    const _converter same(*vav, *vav, RI_PERCEPTUAL, true);
    EXPECT_TRUE(same.get_transformation().elements().empty());

    const std::unique_ptr<_colorspace> unknown(color::_colorspace_sRGB::create(true));
    try {
        _converter bad(*unknown, *vav, RI_PERCEPTUAL, true);
        ADD_FAILURE() << "built";
    } catch (const _brxerror_logic& e) {
        EXPECT_STREQ(e.what(), "Assertion 'm_from->get_state() != _colorspace::STATE_UNKNOWN'");
    }
}

}  // namespace

namespace {

// Conversions leave one trace line each, with the image they start from.
TEST_F(CmsConversion, LogsEachConversionWithItsSource) {
    auto* logger = new vov_test::RecordingLogger;
    utils::logger::register_logger(logger);
    // Unregisters at the end of the test, even when an expectation fails, so later tests do not
    // log into this logger.
    struct Unregister {
        ~Unregister() { utils::logger::unregister_logger(); }
    } unregister;

    const std::vector<unsigned char> px(4 * 2 * 3, 128);
    const auto img = to_internal(srgb8(4, 2, px));
    auto back = srgb8(4, 2, px);
    _cmss(true).convert_from_internal(*img, *back, RI_PERCEPTUAL);
    std::unique_ptr<_bitmap_image_common<float>> linear(
        _cmss(true).bitmap_to_bitmap(*back, _colorspace::STATE_LINEAR, RI_PERCEPTUAL));

    // One line per conversion, in call order, each naming the operation and the source's width x
    // height.
    EXPECT_EQ(logger->lines, (std::vector<std::string>{"cmss convert_to_internal [4x2]",
                                                       "cmss convert_from_internal [4x2]",
                                                       "cmss bitmap->bitmap [4x2]"}));
}

}  // namespace
