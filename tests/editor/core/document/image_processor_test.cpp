// The image processor: operations run on a copy of the source, failures and
// cancels leave no result, manual white balance redevelops the raw bitmap,
// states save through the output driver.

#include "core/document/image_processor.h"

#include <QObject>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "core/document/historic_image.h"
#include "editor/support/editing_fixture.h"
#include "editor/support/saved_images.h"
#include "support/error_text.h"
#include "support/synthetic_dng.h"
#include "support/temp_folder.h"
#include "core/display/bitmap_image_rgb32.h"
#include "vivirovar/iobase/input_driver.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/zorerror.h"

namespace {

using vov::configuration::_config_params;
using e_type = _operation_ui::e_operation_type;

// Reports once, at its end.
_operation_ui brightness(float ev) {
    // Exercises _image_processor. process_operation runs an _operation_ui on a source state and
    // passes a new _historic_image back through an out pointer, which stays null on a failure, on
    // a cancel, or when manual white balance has no scaled copy to develop. create_image opens
    // files and save_image writes states. Operations are built from an _operation_lib name and
    // _config_params keys. The helpers' notes say brightness reports progress once and contrast
    // row by row, and the two cancel tests use them accordingly. The raw fixture writes a
    // synthetic DNG and redevelops it with manual white balance.
    _config_params params;
    params.set_float("brightness.EV", ev);
    return _operation_ui(_operation_lib("brightness", params), e_type::OT_BRIGHTNESS_CONTRAST);
}

// Reports row by row.
_operation_ui contrast(float gamma) {
    _config_params params;
    params.set_float("contrast.gamma", gamma);
    return _operation_ui(_operation_lib("contrast", params), e_type::OT_BRIGHTNESS_CONTRAST);
}

class ImageProcessor : public vov_test::EditingTest {
protected:
    // The result of applying op to m_source, or null.
    std::unique_ptr<_historic_image> apply(const _operation_ui& op) {
        _historic_image* result = nullptr;
        // The result comes back through the out pointer and is handed straight to a unique_ptr, so
        // a null result gives an empty pointer.
        m_processor->process_operation(m_source.get(), &result, op);
        return std::unique_ptr<_historic_image>(result);
    }

    std::unique_ptr<vov::image::_internal_image> m_original = vov_test::tagged_ramp(16, 8);
    // m_source is built from m_original, so m_original must stay declared above it to be
    // initialised first.
    std::unique_ptr<_historic_image> m_source = vov_test::state_of(*m_original);
    std::unique_ptr<_image_processor> m_processor{_image_processor::create()};
};

TEST_F(ImageProcessor, AppliesTheStepsToACopyThatKeepsTheMetadata) {
    const auto result = apply(brightness(1.f));
    ASSERT_NE(result, nullptr);
    vov_test::expect_same_image(*m_source->get_internal_image(), *m_original);
    const auto& out = *result->get_internal_image();
    // Exact float equality is possible here because doubling a float is exact.
    EXPECT_EQ(out.get_B0(), m_original->get_B0() * 2.f);  // twice the light
    EXPECT_EQ(out.get_meta().get_format_blocks(), m_original->get_meta().get_format_blocks());
    EXPECT_EQ(out.get_meta().count("DPI"), 1u);
    EXPECT_EQ(result->get_rgb_image()->width(), 16);
}

TEST_F(ImageProcessor, NoStepsGiveACopyWithAFreshDisplayImage) {
    // Dropping the source's display pixels shows that even a copy with no steps gets its own
    // display image built anew.
    m_source->get_rgb_image()->release_pixels();
    const auto result = apply(_operation_ui(e_type::OT_NONE));
    ASSERT_NE(result, nullptr);
    vov_test::expect_same_image(*result->get_internal_image(), *m_original);
    EXPECT_NE(result->get_rgb_image()->rgba(), nullptr);
}

TEST_F(ImageProcessor, AFailedStepLeavesNoResultAndTheSourceUntouched) {
    _historic_image* result = nullptr;
    // what_of yields "no error" when nothing is thrown, so a different text means the unknown
    // transformation raised an error.
    EXPECT_NE(vov_test::what_of([&] {
                  m_processor->process_operation(
                      m_source.get(), &result,
                      _operation_ui(_operation_lib("no-such-transformation"), e_type::OT_NONE));
              }),
              "no error");
    EXPECT_EQ(result, nullptr);
    vov_test::expect_same_image(*m_source->get_internal_image(), *m_original);
}

TEST_F(ImageProcessor, CancellingDuringAStepIsTheCancellationError) {
    const auto connection = vov_test::cancel_at_first_percentage();
    _historic_image* result = nullptr;
    EXPECT_THROW(m_processor->process_operation(m_source.get(), &result, contrast(1.5f)),
                 vov::_brxerror_cancelled);
    // The connection is removed so the abort it triggers cannot reach later runs.
    QObject::disconnect(connection);
    EXPECT_EQ(result, nullptr);
}

TEST_F(ImageProcessor, CancellingAfterTheLastReportGivesNoResultAndNoError) {
    _progress_reporter* reporter = _progress_reporter::get();
    // The highest percentage a full run reaches before its display image is
    // rebuilt.
    int last = 0;
    {
        const auto watch =
            QObject::connect(reporter, qOverload<int>(&_progress_reporter::report_progress),
                             [&](int percent) { last = percent; });
        // A single task makes the reported percentages those of this one run.
        reporter->set_task_count(1);
        const auto run = apply(brightness(1.f));
        QObject::disconnect(watch);
        ASSERT_NE(run, nullptr);
    }
    ASSERT_GT(last, 0);
    // The steps report last with 1 of 3 shares done; a cancel there lands
    // after the last report.
    const auto connection = QObject::connect(
        reporter, qOverload<int>(&_progress_reporter::report_progress), [&](int percent) {
            // The steps report last at 1 of 3 shares, which is 100/3 rounded down to 33, so
            // aborting there lands after the final step report.
            if (percent == 33) reporter->abort();
        });
    // reset clears the earlier run's state before the run that is aborted.
    reporter->reset();
    std::unique_ptr<_historic_image> result;
    EXPECT_NO_THROW(result = apply(brightness(1.f)));
    QObject::disconnect(connection);
    EXPECT_TRUE(reporter->is_aborted());
    // An abort after the last report is honoured quietly: no exception and no result.
    EXPECT_EQ(result, nullptr);
}

TEST_F(ImageProcessor, SavesAStateThatReadsBack) {
    vov_test::TempFolder folder;
    for (const char* format : {"vav", "tiff"}) {
        SCOPED_TRACE(format);
        const std::string path = folder.path() + "/out." + format;
        // Each format goes through the output driver, and reading the file back checks the size
        // survived.
        m_processor->save_image(m_source.get(), vov_test::output_params(path, format));
        std::unique_ptr<_historic_image> back(_historic_image::create(
            QString::fromStdString(path), vov::ui::common_types::WB_DEFAULT));
        EXPECT_EQ(back->get_internal_image()->get_width(), 16);
        EXPECT_EQ(back->get_internal_image()->get_height(), 8);
    }
}

class ImageProcessorRaw : public vov_test::EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        // The default shot develops to a width of 64, the full width checked below.
        const std::string bytes = vov_test::synthetic_dng({});
        m_path = QString::fromStdString(m_folder.path() + "/shot.dng");
        std::ofstream(m_path.toStdString(), std::ios::binary)
            .write(bytes.data(), std::streamsize(bytes.size()));
    }

    std::unique_ptr<_historic_image> apply(const _historic_image& source, float recovery) {
        _config_params params;
        params.set_float("wb.srce", 0.02f);
        params.set_float("wb.srcf", -0.01f);
        params.set_float("highlight_recovery", recovery);
        _historic_image* result = nullptr;
        m_processor->process_operation(
            &source, &result,
            _operation_ui(_operation_lib("wb", params), e_type::OT_WHITE_BALANCE_MANUAL));
        return std::unique_ptr<_historic_image>(result);
    }

    vov_test::TempFolder m_folder;
    QString m_path;
    std::unique_ptr<_image_processor> m_processor{_image_processor::create()};
};

TEST_F(ImageProcessorRaw, ManualWhiteBalanceRedevelopsTheKeptBitmap) {
    // A 32×32 desktop scales the 64×48 shot to 32 wide, which the first redevelopment keeps.
    std::unique_ptr<_historic_image> state(
        m_processor->create_image(m_path, vov::ui::common_types::WB_MANUAL, QSize(32, 32)));
    const auto scaled = apply(*state, 0.f);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->get_internal_image()->get_width(), 32);
    EXPECT_TRUE(scaled->get_params().empty());
    // The redeveloped state carries neither params nor a raw bitmap, so it cannot itself be
    // redeveloped.
    EXPECT_THROW(scaled->get_raw_image(), vov::_brxerror_logic);

    auto params = state->get_params();
    // With use_original_raw_image set, development starts from the kept raw bitmap at its full 64
    // width instead of the screen-size copy.
    params.set_bool("use_original_raw_image", true);
    state->set_params(params);
    const auto full = apply(*state, 1.f);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->get_internal_image()->get_width(), 64);

    // Without the screen-size copy nothing is made, and nothing fails.
    state->set_params(_config_params());
    // With empty params there is no scaled bitmap to develop; the out pointer stays null and no
    // error is thrown.
    EXPECT_EQ(apply(*state, 0.f), nullptr);
}

TEST_F(ImageProcessorRaw, AStateWithoutRawBitmapCannotBeRedeveloped) {
    std::unique_ptr<_historic_image> state(
        m_processor->create_image(m_path, vov::ui::common_types::WB_AS_SHOT));
    // An as-shot opening keeps no raw bitmap, so a manual white balance on it fails the raw bitmap
    // assertion.
    EXPECT_EQ(vov_test::what_of([&] { apply(*state, 0.f); }), "Assertion 'm_raw_image.get() != 0'");
}

}  // namespace
