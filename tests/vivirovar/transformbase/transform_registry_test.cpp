// The registry as a whole: every transformation in its place of the
// registration order, and every one of them running with its defaults.

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/transform/transform_test_support.h"
#include "vivirovar/transformbase/transform_driver.h"
#include "vivirovar/transformbase/transform_itf.h"

namespace {

using vov::configuration::_config_node;
using vov::transformation::_transform_driver;

// The whole registry, in registration order.
const std::vector<std::string> kRegistry = {
    "bleaching-absolute", "bleaching-baverage", "bleaching-relative", "brightness",
    "chroma",             "color-equalizer",    "hue",                "color-correction",
    "contrast",           "crop",               "gamut-clip",         "gamut-mapping",
    "keypoints",          "local-contrast",     "2local-contrast",    "3local-contrast",
    "nr-brightness",      "nr-chromatic",       "nr-dark",            "none",
    "white-pipette",      "gray-pipette",       "black-pipette",      "resize",
    "rotate",             "rotcw",              "rotccw",             "shadow-highlight",
    "2shadow-highlight",  "3shadow-highlight",  "shadow-highlight2",  "2shadow-highlight2",
    "3shadow-highlight2", "toning",             "wand-contrast",      "2wand-contrast",
    "3wand-contrast",     "wand-highlights",    "wand-shl",           "2wand-shl",
    "3wand-shl",          "wb-bradford",        "wb-locus"};

// Fixture comparing the pool against kRegistry; the dynamic_cast filter leaves out pool members
// that are not _transform_transform_itf.
class TransformRegistry : public testing::Test {
protected:
    void SetUp() override { vov_test::start_transformations(); }

    // The names of the registered transformations, in registration order
    // (pool members that are no transformation left out).
    std::vector<std::string> registered() const {
        std::vector<std::string> names;
        for (const auto* member : driver.pool()->members())
            if (dynamic_cast<const vov::transformation::_transform_transform_itf*>(member))
                names.push_back(member->get_schema().name());
        return names;
    }

    // Lists the table names that do not appear among the registered ones, in table order.
    std::vector<std::string> missing() const {
        const auto names = registered();
        std::vector<std::string> absent;
        for (const auto& name : kRegistry)
            if (std::find(names.begin(), names.end(), name) == names.end()) absent.push_back(name);
        return absent;
    }

    const _transform_driver driver;
};

// Each registered name is searched for only after the previous match, so the registered order must
// be a subsequence of kRegistry. A name that is unknown or comes too early ends the search at
// end().
TEST_F(TransformRegistry, RegisteredNamesKeepTheRegistrationOrder) {
    auto next = kRegistry.begin();
    for (const auto& name : registered()) {
        const auto at = std::find(next, kRegistry.end(), name);
        ASSERT_NE(at, kRegistry.end()) << "'" << name << "' is out of order or unknown";
        next = at + 1;
    }
}

TEST_F(TransformRegistry, HoldsEveryTransformationOfTheTable) {
    EXPECT_EQ(missing(), std::vector<std::string>{}) << "not registered";
    // With nothing missing, full equality also rules out extra or repeated transformations.
    EXPECT_EQ(registered(), kRegistry);
    const _config_node schema = driver.get_schema();
    for (const auto& name : kRegistry) EXPECT_NO_THROW(schema.get_subnode(name)) << name;
    // nr-dark's Bmon default text is the same 1.41637 as white-pipette's.
    EXPECT_EQ(schema.get_subnode("nr-dark").get_param("Bmon").default_text, L"1.41637");
}

TEST_F(TransformRegistry, EveryTransformationRunsWithItsDefaults) {
    // The one whose default is a refusal: the sampled brightness must be given.
    const std::map<std::string, std::string> refused = {
        {"black-pipette", "Assertion 'B > 0.0f'"}};
    for (const auto& name : registered()) {
        SCOPED_TRACE(name);
        // Large enough for the keypoints analysis, small enough to be quick.
        auto image = vov_test::make_image(100, 100);
        // error stays empty unless the run throws.
        std::string error;
        testing::internal::CaptureStdout();  // "keypoints" prints its steps
        try {
            driver.run(name, *image, vov::configuration::_config_params(),
                       vov::g_task_controller_dummy);
        } catch (const std::exception& e) {
            error = e.what();
        }
        // The captured output is discarded; capturing only keeps it out of the test log.
        testing::internal::GetCapturedStdout();
        const auto expected = refused.find(name);
        EXPECT_EQ(error, expected == refused.end() ? "" : expected->second);
        // Width and height must stay at least 1 after any crop, resize or rotation.
        EXPECT_GE(image->get_width(), 1);
        EXPECT_GE(image->get_height(), 1);
        // Every sample of all three planes must be a number, even after a refused run.
        for (int i = 0; i < image->get_width() * image->get_height(); ++i) {
            ASSERT_FALSE(std::isnan(image->channelb().data()[i])) << i;
            ASSERT_FALSE(std::isnan(image->channele().data()[i])) << i;
            ASSERT_FALSE(std::isnan(image->channelf().data()[i])) << i;
        }
    }
}

}  // namespace
