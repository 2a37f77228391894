/*
 * Checks the mask handling shared by transformations. A plane passed as a pointer under name.mask
 * must have exactly the image's width and height; otherwise the run is refused before any progress
 * report or any change to the image. get_mask returns the plane only when the entry holds a
 * pointer. without_masks returns the entries other than mask ones and leaves the set it reads
 * unchanged.
 */
#include "vivirovar/transformbase/transform_mask.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/recording_controller.h"
#include "vivirovar/transform/transform_test_support.h"
#include "vivirovar/transformbase/transform_driver.h"

namespace {

using vov::configuration::_config_params;
using vov::image::_raster_channel;

TEST(TransformMask, PlaneOfAnotherSizeIsRefusedBeforeAnyChange) {
    vov_test::start_transformations();
    struct Case {
        int width;
        int height;
    };
    // The image is 6 x 4: the same number of samples in another shape is
    // refused as well.
    const Case sizes[] = {{7, 4}, {6, 3}, {4, 6}, {24, 1}, {1, 1}};
    const char* transformations[] = {"brightness", "contrast", "toning"};
    for (const char* name : transformations) {
        for (const auto& s : sizes) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(s.width) + "x" +
                         std::to_string(s.height));
            _raster_channel<float> mask(s.width, s.height);
            _config_params params;
            // Only the running transformation's mask entry is set; the other entries hold valid
            // values.
            params.set_pointer(std::string(name) + ".mask", &mask);
            params.set_float("brightness.EV", 1.f);
            params.set_float("contrast.gamma", 2.f);
            params.set_float("toning.e", 0.1f);
            auto image = vov_test::make_image(6, 4);
            const auto before = vov_test::copy_image(*image);
            vov_test::RecordingController ctl;
            const auto e = vov_test::error_of<vov::_brxerror_bad_argument>([&] {
                vov::transformation::_transform_driver().run(name, *image, params, ctl);
            });
            EXPECT_EQ(e.what, "Mask size does not match image size");
            EXPECT_EQ(e.where.rfind("zuzivu/vivirovar/transformbase/transform_mask, ", 0), 0u);
            EXPECT_TRUE(ctl.reports.empty());
            EXPECT_TRUE(vov_test::same_image(*image, *before));
        }
    }
}

TEST(TransformMask, ReadsThePlaneOrNothing) {
    auto image = vov_test::make_image(3, 2);
    _raster_channel<float> mask(3, 2);
    _config_params params;
    // Both a missing entry and a text entry give nullptr.
    EXPECT_EQ(vov::transformation::get_mask(params, *image), nullptr);
    params.set_string("mask", L"not an address");
    EXPECT_EQ(vov::transformation::get_mask(params, *image), nullptr);
    params.set_pointer("mask", &mask);
    EXPECT_EQ(vov::transformation::get_mask(params, *image), &mask);
}

TEST(TransformMask, SetsFromTextLoseEveryMask) {
    _config_params params;
    // Only mask and keys ending in .mask are dropped; masks, brightness.masked, mask.EV and
    // toningmask all stay.
    for (const char* key : {"mask", "brightness.mask", "3local-contrast.mask", "masks",
                            "brightness.masked", "brightness.EV", "mask.EV", "toningmask"})
        params.set_string(key, L"1");
    std::vector<std::string> kept;
    for (const auto& entry : vov::transformation::without_masks(params)) kept.push_back(entry.first);
    const std::vector<std::string> expected = {"brightness.EV", "brightness.masked", "mask.EV",
                                               "masks", "toningmask"};
    // The kept keys come out in sorted order.
    EXPECT_EQ(kept, expected);
    // The source set still holds all 8 entries.
    EXPECT_EQ(params.size(), 8u);
}

}  // namespace
