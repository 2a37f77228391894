// The library facade: its lifetime, its getters and the brightness probes.

#include "core/facade/doraravovoz.h"

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include <QSettings>
#include <gtest/gtest.h>

#include "editor/support/display_profile_double.h"
#include "support/error_text.h"
#include "vivirovar/color.h"
#include "vivirovar/config_params.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/task_controller.h"
#include "editor/support/saved_images.h"
#include "support/temp_folder.h"
#include "core/display/bitmap_image_rgb32.h"
#include "vivirovar/generic_meta.h"

namespace {

using vov::image::_internal_image;
using vov::image::_internal_image_meta;

// Each test ends by releasing the facade singleton, so the next test's first instance() call
// builds a new one. m_display holds a fixed display profile for the whole test.
class Doraravovoz : public testing::Test {
protected:
    void TearDown() override { _doraravovoz::release(); }

    vov_test::FixedDisplayProfile m_display{vov_test::kColordSRGB};
};

// instance() must return the same pointer on repeated calls until release(). After that, a new
// facade must still run transformations by name.
TEST_F(Doraravovoz, IsMadeOnceAndAgainAfterRelease) {
    _doraravovoz* first = _doraravovoz::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(_doraravovoz::instance(), first);
    _doraravovoz::release();

    // A second start-up in the same process finds the transformations
    // registered and still runs them by name.
    _doraravovoz* second = nullptr;
    ASSERT_NO_THROW(second = _doraravovoz::instance());
    ASSERT_NE(second, nullptr);
    // A 4 x 3 image whose third meta argument is the B0 that ramp_image also passes. It is enough
    // input for "brightness" to run.
    _internal_image image(new _internal_image_meta(4, 3, 0.5f));
    EXPECT_NO_THROW(second->getTransformDriver()->run(
        "brightness", image, vov::configuration::_config_params(), vov::g_task_controller_dummy));
    // An unknown name must be refused with "Transformation not found". This shows the driver looks
    // names up rather than accepting any string.
    EXPECT_EQ(vov_test::what_of([&] {
                  second->getTransformDriver()->run("no such thing", image,
                                                    vov::configuration::_config_params(),
                                                    vov::g_task_controller_dummy);
              }),
              "Transformation not found");
}

// A batch's workers begin their images together, and the first of them may
// find no facade yet (after a release()): it is made once, and each worker
// runs a transformation through the fresh transform driver at the same time.
TEST_F(Doraravovoz, IsMadeOnceForThreadsThatAskAtOnce) {
    // Releasing first makes the six threads race to build the facade from nothing. TearDown
    // releases it again afterwards.
    _doraravovoz::release();
    constexpr int kThreads = 6;
    std::vector<_doraravovoz*> seen(kThreads, nullptr);
    std::vector<std::string> errors(kThreads);
    // Every thread blocks in arrive_and_wait until all six have arrived, so their instance() calls
    // start as close together as the scheduler allows.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            // what_of turns a thrown exception into its message and gives "no error" when nothing
            // is thrown, so each thread's outcome can be checked after the join.
            errors[t] = vov_test::what_of([&] {
                seen[t] = _doraravovoz::instance();
                // Each thread builds its own image, so only the facade and its transform driver
                // are shared between threads.
                _internal_image image(new _internal_image_meta(4, 3, 0.5f));
                seen[t]->getTransformDriver()->run("brightness", image,
                                                   vov::configuration::_config_params(),
                                                   vov::g_task_controller_dummy);
            });
        });
    for (std::thread& thread : threads) thread.join();

    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(errors[t], "no error");
        // After the joins, instance() returns the existing facade. Equality therefore shows that
        // every thread got that one object.
        EXPECT_EQ(seen[t], _doraravovoz::instance());
    }
}

// get() writes only through the non-null out-parameters. With three nulls, only transform is set
// and the other locals stay null. The second call fills all four with the same pointers the single
// getters return.
TEST_F(Doraravovoz, GetFillsOnlyTheOutParametersGiven) {
    auto* lib = _doraravovoz::instance();
    vov::configuration::_config_node* input = nullptr;
    vov::configuration::_config_node* transform = nullptr;
    vov::io::_input_driver* in_driver = nullptr;
    vov::transformation::_transform_driver* tr_driver = nullptr;
    lib->get(nullptr, &transform, nullptr, nullptr);
    EXPECT_EQ(input, nullptr);
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->name(), "transform");
    EXPECT_EQ(in_driver, nullptr);
    EXPECT_EQ(tr_driver, nullptr);

    lib->get(&input, &transform, &in_driver, &tr_driver);
    EXPECT_EQ(input->name(), "input");
    EXPECT_EQ(in_driver, lib->getInputDriver());
    EXPECT_EQ(tr_driver, lib->getTransformDriver());
    EXPECT_NE(lib->getImageConverter(), nullptr);
}

// The monitor brightness must be a finite number above zero.
TEST_F(Doraravovoz, TheMonitorsWhiteHasAPositiveBrightness) {
    const float B = _doraravovoz::instance()->get_monitor_brightness();
    EXPECT_TRUE(std::isfinite(B));
    EXPECT_GT(B, 0.f);
}

// A 5 x 4 image whose pixel (x, y) has log brightness (x + 1) / 8 (below 1,
// so linear B = b B0), e = x / 100 and f = y / 100.
std::unique_ptr<_internal_image> ramp_image(float B0) {
    // The channels are stored row-major with stride 5, so pixel (x, y) sits at index y * 5 + x.
    auto image = std::make_unique<_internal_image>(new _internal_image_meta(5, 4, B0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            // Column x gets b = (x + 1) / 8, from 0.125 to 0.625. With B0 = 2 the linear
            // brightness runs from 0.25 to 1.25.
            image->channelb().data()[y * 5 + x] = float(x + 1) / 8.f;
            image->channele().data()[y * 5 + x] = float(x) / 100.f;
            image->channelf().data()[y * 5 + x] = float(y) / 100.f;
        }
    return image;
}

// get_bright_point surveys the square from x - r to x + r and y - r to y + r, clipped to the
// image. Take (2, 1) with r = 1: columns 1..3 give B 0.5, 0.75 and 1.0, so the mean is 0.75. Rows
// 0..2 give a mean f of 0.01. An empty square leaves min at FLT_MAX, max at FLT_MIN and the means
// NaN. The INT_MAX radius must cover the whole image, giving B 0.25..1.25 and a mean f over rows
// 0..3 of 0.015.
TEST_F(Doraravovoz, SurveysTheSquareClippedToTheImage) {
    constexpr float B0 = 2.f;
    const auto image = ramp_image(B0);
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        int x, y, r;
        _VavMinMax expected;
    };
    const Case cases[] = {
        {"one pixel", 2, 1, 0, {0.75f, 0.75f, 0.75f, 0.02f, 0.01f}},
        {"3 x 3 inside", 2, 1, 1, {0.5f, 1.f, 0.75f, 0.02f, 0.01f}},
        // Columns 0 and 1, rows 0 and 1.
        {"corner, partly outside", 0, 0, 1, {0.25f, 0.5f, 0.375f, 0.005f, 0.005f}},
        {"wholly outside", 40, 40, 2, {FLT_MAX, FLT_MIN, nan, nan, nan}},
        {"negative radius", 2, 1, -1, {FLT_MAX, FLT_MIN, nan, nan, nan}},
        {"huge radius", 2, 1, 0x7fffffff, {0.25f, 1.25f, 0.75f, 0.02f, 0.015f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _VavMinMax out{};
        _doraravovoz::instance()->get_bright_point(c.x, c.y, c.r, image.get(), out);
        const float got[] = {out.minB, out.maxB, out.meanB, out.meane, out.meanf};
        const float want[] = {c.expected.minB, c.expected.maxB, c.expected.meanB,
                              c.expected.meane, c.expected.meanf};
        for (int i = 0; i < 5; ++i) {
            // NaN never compares equal, so an expected NaN is checked with isnan. Other values get
            // a tolerance of 1e-5, scaled up by the expected value's size once it exceeds 1.
            if (std::isnan(want[i]))
                EXPECT_TRUE(std::isnan(got[i])) << "field " << i;
            else
                EXPECT_NEAR(got[i], want[i], 1e-5f * std::max(1.f, std::abs(want[i])))
                    << "field " << i;
        }
    }
}

}  // namespace

// ---- probes of files ----


namespace {

// Formats are told by suffix without regard to case. A suffix on a folder part of the path, as in
// "dir.jpg/file", does not count.
TEST_F(Doraravovoz, TellsFormatsBySuffix) {
    auto* lib = _doraravovoz::instance();
    struct Case {
        const char* path;
        const char* format;  // null: no format owns it
    };
    const Case cases[] = {
        {"/photos/a.JPG", "jpeg"}, {"b.jpeg", "jpeg"}, {"d.tif", "tiff"},
        {"e.hdr", "pic"},          {"f.vav", "vav"},   {"g.exr", "exr"},  {"h.bmp", "bmp"},
        {"/photos/noext", nullptr}, {"x.xyz", nullptr}, {"dir.jpg/file", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        QString format = "untouched";
        EXPECT_EQ(lib->check_file_type(c.path), c.format != nullptr);
        // check_file_type_ex writes the format name only when a format claims the path. Otherwise
        // the string keeps "untouched".
        EXPECT_EQ(lib->check_file_type_ex(c.path, format), c.format != nullptr);
        EXPECT_EQ(format, c.format ? c.format : "untouched");
        if (!c.format) {
            // The two-argument check_file_type throws "Unsupported file type" instead of returning
            // false.
            EXPECT_EQ(vov_test::what_of([&] { lib->check_file_type(c.path, format); }),
                      "Unsupported file type");
        }
    }
}

// SetUp makes a folder whose name holds non-ASCII letters. It saves the same 40 x 24 ramp into it
// once as tiff and once as vav.
class DoraravovozFiles : public Doraravovoz {
protected:
    void SetUp() override {
        _doraravovoz::instance();
        m_folder_path = std::filesystem::path(m_folder.path()) / "Fotos größer";
        std::filesystem::create_directory(m_folder_path);
        const auto image = vov_test::ramp_internal(40, 24);
        vov_test::save_image(*image, path("ramp.tif"), "tiff");
        vov_test::save_image(*image, path("ramp.vav"), "vav");
    }
    std::string path(const char* name) const { return (m_folder_path / name).string(); }
    // QString::fromStdString reads the bytes as UTF-8.
    QString qpath(const char* name) const { return QString::fromStdString(path(name)); }

    vov_test::TempFolder m_folder;
    std::filesystem::path m_folder_path;
};

TEST_F(DoraravovozFiles, ReadsSizesAndMetadataOfFilesNamedOutsideAscii) {
    auto* lib = _doraravovoz::instance();
    for (const char* name : {"ramp.tif", "ramp.vav"}) {
        SCOPED_TRACE(name);
        int w = 0, h = 0;
        lib->get_image_dimension(qpath(name), w, h);
        EXPECT_EQ(w, 40);
        EXPECT_EQ(h, 24);
        vov::image::_generic_image_meta* meta = nullptr;
        lib->get_image_metadata(qpath(name), &meta);
        // The caller owns the returned metadata, so the unique_ptr frees it even if the checks
        // below fail.
        const std::unique_ptr<vov::image::_generic_image_meta> owned(meta);
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta->get_width(), 40);
    }
    int w = -1, h = -1;
    // A missing file throws and leaves w at -1. The .txt suffix is refused by its suffix with
    // "Unsupported file type".
    EXPECT_ANY_THROW(lib->get_image_dimension(qpath("missing.tif"), w, h));
    EXPECT_EQ(w, -1);
    EXPECT_EQ(vov_test::what_of([&] { lib->get_image_dimension(qpath("ramp.txt"), w, h); }),
              "Unsupported file type");
}

TEST_F(DoraravovozFiles, ShowsTheEmbeddedThumbnail) {
    auto* lib = _doraravovoz::instance();
    _bitmap_image_rgb32* thumbnail = nullptr;
    lib->get_thumbnail(qpath("ramp.vav"), &thumbnail);
    const std::unique_ptr<_bitmap_image_rgb32> owned(thumbnail);
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_GT(thumbnail->width(), 0);
    EXPECT_EQ(thumbnail->get_color_type(), _bitmap_image_rgb32::COLOR_BGR);
    // The ramp grows brighter to the right.
    unsigned char l[3], r[3];
    thumbnail->get_rgb(0, 0, l[0], l[1], l[2]);
    thumbnail->get_rgb(thumbnail->width() - 1, 0, r[0], r[1], r[2]);
    // Index 1 is the middle channel, which is green in both RGB and BGR order. It must be higher
    // at the right edge than at the left.
    EXPECT_GT(int(r[1]), int(l[1]));

    _bitmap_image_rgb32* none = nullptr;
    // The tiff copy carries no thumbnail. The call throws, and the out-pointer stays null.
    EXPECT_EQ(vov_test::what_of([&] { lib->get_thumbnail(qpath("ramp.tif"), &none); }),
              "Non-existent meta tag 'Thumbnail' requested");
    EXPECT_EQ(none, nullptr);
}

}  // namespace
