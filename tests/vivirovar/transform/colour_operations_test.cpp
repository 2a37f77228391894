// What the chroma, hue, equalizer, bleaching and pipette transformations
// share: the mask given by the caller reaches the algorithm, and results do
// not depend on the number of threads.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include "vivirovar/color.h"
#include "vivirovar/transform/transform_test_support.h"
#include "vivirovar/transformbase/transform_driver.h"

namespace {

using vov::configuration::_config_params;
using vov::image::_internal_image;
using vov::image::_raster_channel;

struct Run {
    const char* name;
    std::vector<std::pair<const char*, float>> values;
};

const Run kRuns[] = {
    {"chroma", {{"gain", 1.8f}}},
    {"color-equalizer", {{"gain1", 0.5f}, {"gain4", 2.f}}},
    {"hue", {{"angle", 40.f}}},
    {"bleaching-absolute", {{"white", -0.2f}}},
    {"bleaching-baverage", {{"white", 30.f}}},
    {"bleaching-relative", {{"white", 0.7f}}},
    {"white-pipette", {{"B", 0.3f}}},
    {"gray-pipette", {{"B", 0.3f}}},
    {"black-pipette", {{"B", 0.6f}}},
};

_config_params params_of(const Run& run) {
    _config_params params;
    for (const auto& [key, value] : run.values) params.set_float(std::string(run.name) + "." + key, value);
    return params;
}

// Linear brightness and chromaticity of pixel i, which a masked-out pixel
// keeps up to the rounding of a pass through DEF.
std::vector<float> colour_of(const _internal_image& image, int i) {
    const vov::color::_b2B to_B(image.get_B0());
    return {to_B(image.channelb().data()[i]), image.channele().data()[i],
            image.channelf().data()[i]};
}

class ColourOperations : public testing::Test {
protected:
    void SetUp() override { vov_test::start_transformations(); }
};

TEST_F(ColourOperations, MaskedOutPixelsKeepTheirColour) {
    const int w = 9;
    const int h = 6;
    _raster_channel<float> mask(w, h);
    for (int i = 0; i < w * h; ++i) mask.data()[i] = i % 2 ? 1.f : 0.f;
    const vov::transformation::_transform_driver driver;
    for (const auto& run : kRuns) {
        SCOPED_TRACE(run.name);
        auto params = params_of(run);
        params.set_pointer(std::string(run.name) + ".mask", &mask);
        auto masked = vov_test::make_image(w, h);
        auto unmasked = vov_test::copy_image(*masked);
        const auto before = vov_test::copy_image(*masked);
        driver.run(run.name, *masked, params, vov::g_task_controller_dummy);
        driver.run(run.name, *unmasked, params_of(run), vov::g_task_controller_dummy);
        int changed = 0;
        for (int i = 0; i < w * h; ++i) {
            SCOPED_TRACE(i);
            const auto now = colour_of(*masked, i);
            const auto full = colour_of(*unmasked, i);
            const auto was = colour_of(*before, i);
            // Black has no chromaticity to keep; the masked mean of
            // "bleaching-baverage" counts only the pixels under the mask.
            const int components = was[0] > 0.f ? 3 : 1;
            for (int k = 0; k < components; ++k) {
                changed += std::fabs(full[k] - was[k]) > 1e-3f;
                if (i % 2 && std::string(run.name) == "bleaching-baverage") continue;
                const auto& expected = i % 2 ? full : was;
                EXPECT_NEAR(now[k], expected[k], 2e-4f * (1.f + std::fabs(expected[k]))) << k;
            }
        }
        EXPECT_GT(changed, 0);
    }
}

TEST_F(ColourOperations, ResultsDoNotDependOnTheThreadCount) {
    const vov::transformation::_transform_driver driver;
    for (const auto& run : kRuns) {
        // The mean's double sum is joined in the scheduler's order.
        if (std::string(run.name) == "bleaching-baverage") continue;
        SCOPED_TRACE(run.name);
        auto one = vov_test::make_image(97, 61, 0.3f);
        auto many = vov_test::copy_image(*one);
        const auto params = params_of(run);
        tbb::task_arena(1).execute(
            [&] { driver.run(run.name, *one, params, vov::g_task_controller_dummy); });
        tbb::task_arena(8).execute(
            [&] { driver.run(run.name, *many, params, vov::g_task_controller_dummy); });
        EXPECT_TRUE(vov_test::same_image(*one, *many));
    }
}

}  // namespace
