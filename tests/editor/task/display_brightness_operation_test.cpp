// The display brightness task: the exposure of a bright point, its limits,
// and a run that renders again and swallows a cancel.

#include "task/display_brightness_operation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "core/display/bitmap_image_rgb32.h"
#include "core/facade/doraravovoz.h"
#include "editor/support/editing_fixture.h"
#include "vivirovar/color.h"

namespace {

class DisplayBrightness : public vov_test::EditingTest {
protected:
    // A state whose every pixel has linear brightness B (B0 = 1).
    std::unique_ptr<_historic_image> uniform(float B) {
        // A 5×5 single-plane image; `_B2b(1.f)` turns linear brightness B into the stored value
        // with B0 = 1, and all 25 pixels get it.
        vov::image::_internal_image image(new vov::image::_internal_image_meta(5, 5, 1.f));
        const float b = vov::color::_B2b(1.f)(B);
        for (int i = 0; i < 25; ++i) image.channelb().data()[i] = b;
        return vov_test::state_of(image);
    }

    // The centre pixel (2,2) is measured at `set_params`; the EV is read without running the task.
    float ev_of(float B) {
        auto state = uniform(B);
        displayBrightnessOperation task;
        task.set_params(state.get(), QPoint(2, 2), 1);
        return task.getEV();
    }

    _image_converter& converter() { return *_doraravovoz::instance()->getImageConverter(); }
};

TEST_F(DisplayBrightness, ABrightPointIsMadeTheMonitorsWhite) {
    const float white = _doraravovoz::instance()->get_monitor_brightness();
    ASSERT_GT(white, 0.f);
    struct Case {
        const char* name;
        float B;
        float ev;
    };
    // The expected EV is log2(white / B): white/4 gives 2 and white×4 gives −2. For white×1e-12
    // that formula gives about 39.9, so the expected 20 shows the result is capped at 20.
    const Case cases[] = {
        {"as bright as the white", white, 0.f},
        {"a quarter as bright", white / 4.f, 2.f},
        {"four times as bright", white * 4.f, -2.f},
        {"next to black", white * 1e-12f, 20.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(ev_of(c.B), c.ev, 1e-5f);
    }
}

TEST_F(DisplayBrightness, APointWithoutLightKeepsTheExposure) {
    // A zero brightness, or a point outside the 5×5 image, leaves the converter's current
    // highlight of 1.5 as the answer.
    converter().set_highlight(1.5f);
    EXPECT_EQ(ev_of(0.f), 1.5f);
    // A point outside the image measures nothing either.
    auto state = uniform(1.f);
    displayBrightnessOperation task;
    task.set_params(state.get(), QPoint(100, 100), 1);
    EXPECT_EQ(task.getEV(), 1.5f);
}

TEST_F(DisplayBrightness, RunsRenderAgainAndACancelLeavesNoError) {
    auto a = uniform(0.2f);
    auto b = uniform(0.3f);
    // Only `a` loses its display pixels; the run must render it again at the new highlight. The
    // null entry in the list is passed through without an error.
    a->get_rgb_image()->release_pixels();
    displayBrightnessOperation task;
    task.set_params({a.get(), nullptr, b.get()}, 1.f);
    task.run();
    EXPECT_FALSE(task.hasError());
    EXPECT_EQ(converter().get_highlight(), 1.f);
    EXPECT_NE(a->get_rgb_image()->rgba(), nullptr);
    EXPECT_EQ(a->get_rgb_image()->highlight(), 1.f);

    b->get_rgb_image()->release_pixels();
    displayBrightnessOperation cancelled;
    cancelled.set_params({b.get()}, -2.f);
    // Aborting before the run: the converter still takes −2, but `b`, whose pixels were released,
    // is not rendered, and the cancel sets no error.
    _progress_reporter::get()->abort();
    cancelled.run();
    EXPECT_FALSE(cancelled.hasError());
    EXPECT_EQ(converter().get_highlight(), -2.f);
    EXPECT_EQ(b->get_rgb_image()->rgba(), nullptr);  // kept its old display image
}

}  // namespace
