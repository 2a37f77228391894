/*
 * Checks the transform driver end to end. It finds a transformation only by its exact name, and
 * refuses any other name before logging, reporting or touching the image. A run first logs one
 * line holding the whole parameter set in key order, then hands the transformation only the
 * entries under its own name and a dot. The driver's schema mirrors the pool members' own schemas,
 * the pool keeps its registration order, and a second init is refused without changing the pool.
 * The fixture installs a recording logger in SetUp and unregisters it in TearDown.
 */
#include "vivirovar/transformbase/transform_driver.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/recording_controller.h"
#include "vivirovar/transform/init.h"
#include "vivirovar/transform/transform_test_support.h"
#include "vivirovar/transformbase/transform_itf.h"
#include "vivirovar/utils/logger.h"
#include "vivirovar/utils/logger_test_support.h"

namespace {

using vov::configuration::_config_node;
using vov::configuration::_config_params;
using vov::transformation::_transform_driver;
using vov_test::RecordingController;

// Installs a recording logger for the life of the test.
class TransformDriver : public testing::Test {
protected:
    void SetUp() override {
        vov_test::start_transformations();
        // The fixture keeps this pointer so that tests can read the recorded lines after each run.
        logger = new vov_test::RecordingLogger;
        vov::utils::logger::register_logger(logger);
    }
    void TearDown() override { vov::utils::logger::unregister_logger(); }

    vov_test::RecordingLogger* logger = nullptr;
    const _transform_driver driver;
};

TEST_F(TransformDriver, UnknownNamesAreRefusedBeforeAnythingHappens) {
    // None of these is an exact registered name: a wrong case, the empty string, a parameter key,
    // a trailing space, and the driver's own schema name.
    const char* names[] = {"Brightness", "", "brightness.EV", "brightness ", "transform"};
    _config_params params;
    params.set_float("brightness.EV", 1.f);
    for (const char* name : names) {
        SCOPED_TRACE(std::string("'") + name + "'");
        auto image = vov_test::make_image(5, 3);
        const auto before = vov_test::copy_image(*image);
        RecordingController ctl;
        const auto e = vov_test::error_of<vov::_brxerror_logic>(
            [&] { driver.run(name, *image, params, ctl); });
        EXPECT_EQ(e.what, "Transformation not found");
        // The refusal carries an empty why text.
        EXPECT_EQ(e.why, "");
        EXPECT_EQ(e.where.rfind("zuzivu/vivirovar/transformbase/transform_driver, ", 0), 0u)
            << e.where;
        // Lookup fails before the run is logged or any progress is reported.
        EXPECT_TRUE(logger->lines.empty());
        EXPECT_TRUE(ctl.reports.empty());
        EXPECT_TRUE(vov_test::same_image(*image, *before));
    }
}

TEST_F(TransformDriver, NoneReportsOnceAndChangesNothing) {
    _config_params params;
    // Entries for none itself are logged but change nothing.
    params.set_float("none.EV", 3.f);
    params.set_float("brightness.EV", 1.f);
    auto image = vov_test::make_image(4, 4);
    const auto before = vov_test::copy_image(*image);
    RecordingController ctl;
    driver.run("none", *image, params, ctl);
    EXPECT_EQ(ctl.reports, std::vector<float>{1.f});
    EXPECT_TRUE(vov_test::same_image(*image, *before));
    // The log lists entries sorted by key, not in the order they were set, so brightness.EV comes
    // before none.EV.
    EXPECT_EQ(logger->lines, std::vector<std::string>{"transform (none) brightness.EV 1 none.EV 3"});
}

TEST_F(TransformDriver, LogsTheWholeSetAndHandsOnOnlyItsOwnEntries) {
    _config_params params;
    params.set_float("brightness.EV", 1.f);
    params.set_float("contrast.gamma", 2.f);
    auto image = vov_test::make_image(6, 2, 0.25f);
    const auto before = vov_test::copy_image(*image);
    RecordingController ctl;
    driver.run("brightness", *image, params, ctl);
    EXPECT_EQ(logger->lines,
              std::vector<std::string>{"transform (brightness) brightness.EV 1 contrast.gamma 2"});
    // The exposure doubled through B0 alone; contrast.gamma did not reach it.
    EXPECT_EQ(image->get_B0(), 0.5f);
    EXPECT_TRUE(vov_test::same_plane(image->channelb(), before->channelb()));
    EXPECT_TRUE(vov_test::same_plane(image->channele(), before->channele()));
    EXPECT_TRUE(vov_test::same_plane(image->channelf(), before->channelf()));
    EXPECT_EQ(ctl.reports, std::vector<float>{1.f});
}

// Only an entry whose key is exactly brightness.EV reaches the transformation, and its text counts
// only when nothing follows the number; leading spaces are accepted. Ignored entries leave B0 at
// 0.5, while an accepted 1 doubles it to 1.
TEST_F(TransformDriver, OnlyWholeNumbersUnderTheOwnPrefixCount) {
    struct Case {
        const char* key;
        const wchar_t* value;
        float B0;
    };
    const Case cases[] = {
        {"brightness.EV", L"1", 1.f},       {"brightness.EV", L"  1", 1.f},
        {"brightness.EV", L"1x", 0.5f},     {"brightness.EV", L"1 ", 0.5f},
        {"EV", L"1", 0.5f},                 {"brightness.ev", L"1", 0.5f},
        {"brightnessEV", L"1", 0.5f},       {"brightness.EV.x", L"1", 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key));
        _config_params params;
        params.set_string(c.key, c.value);
        auto image = vov_test::make_image(3, 3, 0.5f);
        driver.run("brightness", *image, params, vov::g_task_controller_dummy);
        EXPECT_EQ(image->get_B0(), c.B0);
    }
}

TEST_F(TransformDriver, SchemaHoldsEveryTransformationsOwnSchema) {
    // The root node is the driver's own: it is named transform, has no aliases or parameters, and
    // holds one subnode per pool member.
    const _config_node schema = driver.get_schema();
    EXPECT_EQ(schema.name(), "transform");
    EXPECT_EQ(schema.description(), "Transform driver");
    EXPECT_TRUE(schema.aliases().empty());
    EXPECT_TRUE(schema.get_params().empty());
    const auto& members = driver.pool()->members();
    ASSERT_EQ(schema.get_subnodes().size(), members.size());
    for (const auto* member : members) {
        const _config_node own = member->get_schema();
        SCOPED_TRACE(own.name());
        EXPECT_TRUE(own.aliases().empty());
        // Each subnode must repeat the member's description and, for every parameter, its type,
        // default text and description.
        const _config_node& sub = schema.get_subnode(own.name());
        EXPECT_EQ(sub.description(), own.description());
        ASSERT_EQ(sub.get_params().size(), own.get_params().size());
        for (const auto& [key, desc] : own.get_params()) {
            EXPECT_EQ(sub.get_param(key).type, desc.type) << key;
            EXPECT_EQ(sub.get_param(key).default_text, desc.default_text) << key;
            EXPECT_EQ(sub.get_param(key).description, desc.description) << key;
        }
    }
    // The declared parameters of this family, as callers see them.
    struct Case {
        const char* transformation;
        const char* key;
        const wchar_t* default_text;
    };
    // A sample of declared float parameters with their default texts, checked through the driver's
    // schema.
    const Case cases[] = {
        {"brightness", "EV", L"0"}, {"contrast", "gamma", L"1"}, {"contrast", "Binvariant", L"0.4"},
        {"toning", "e", L"0"},      {"toning", "f", L"0"},
        {"bleaching-absolute", "white", L"0"}, {"bleaching-baverage", "white", L"0"},
        {"bleaching-relative", "white", L"0"}, {"chroma", "gain", L"1"},
        {"color-equalizer", "gain0", L"1"},    {"color-equalizer", "gain5", L"1"},
        {"hue", "angle", L"0"},                {"white-pipette", "Bmon", L"1.41637"},
        {"gray-pipette", "scale", L"0.18"},    {"black-pipette", "B", L"0"},
        {"color-correction", "e0", L"0"},      {"color-correction", "f4n", L"0"},
        {"wb-bradford", "srce", L"0"},         {"wb-locus", "dstf", L"0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.transformation) + "." + c.key);
        const auto& param = schema.get_subnode(c.transformation).get_param(c.key);
        EXPECT_EQ(param.type, _config_node::vt_float);
        EXPECT_EQ(param.default_text, c.default_text);
    }
    // none declares no parameters, yet NoneReportsOnceAndChangesNothing shows its entries still
    // appear in the log.
    EXPECT_TRUE(schema.get_subnode("none").get_params().empty());
    EXPECT_EQ(schema.get_subnode("none").description(), "null transformation");
}

TEST_F(TransformDriver, RegistryKeepsItsOrderAndRefusesASecondStart) {
    std::vector<std::string> names;
    for (const auto* member : driver.pool()->members()) names.push_back(member->get_schema().name());
    const std::vector<std::string> expected = {
        "bleaching-absolute", "bleaching-baverage", "bleaching-relative",
        "brightness",         "chroma",             "color-equalizer",
        "hue",                "color-correction",   "contrast",
        "crop",               "gamut-clip",         "gamut-mapping",
        "keypoints",
        "local-contrast",     "2local-contrast",    "3local-contrast",
        "nr-brightness",      "nr-chromatic",       "nr-dark",
        "none",               "white-pipette",      "gray-pipette",
        "black-pipette",      "resize",             "rotate",
        "rotcw",              "rotccw",             "shadow-highlight",
        "2shadow-highlight",  "3shadow-highlight",  "shadow-highlight2",
        "2shadow-highlight2", "3shadow-highlight2", "toning",
        "wand-contrast",      "2wand-contrast",     "3wand-contrast",
        "wand-highlights",    "wand-shl",           "2wand-shl",
        "3wand-shl",          "wb-bradford",        "wb-locus"};
    // Members registered later, such as NotATransformation below, may follow, so only the leading
    // part is compared.
    ASSERT_GE(names.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + std::ptrdiff_t(expected.size())),
              expected);

    // Calling init a second time is refused at the first name it tries to register, and the pool
    // keeps its size.
    const auto e = vov_test::error_of<vov::_brxerror_logic>([] { vov::transformation::init(); });
    EXPECT_EQ(e.what,
              "Subdriver pool: subdriver 'bleaching-absolute' conflicts with already registered or "
              "aliased one");
    EXPECT_EQ(driver.pool()->members().size(), names.size());
}

// A pool member that is not a transformation.
class NotATransformation : public vov::common_driver::_common_subdriver {
public:
    // A schema with a name but with no description and no parameters.
    _config_node get_schema() const override { return _config_node("not-a-transform", "", {}); }
};

TEST_F(TransformDriver, MembersThatAreNoTransformationAreNotFound) {
    // The static initializer registers the member only once per process, however often the test
    // runs, and the pool keeps it afterwards for every later test.
    static const bool registered = [] {
        vov::common_driver::_common_driver::register_subdriver(
            vov::transformation::get_transform_driver_id(), new NotATransformation);
        return true;
    }();
    ASSERT_TRUE(registered);
    auto image = vov_test::make_image(2, 2);
    const auto e = vov_test::error_of<vov::_brxerror_logic>([&] {
        driver.run("not-a-transform", *image, _config_params(), vov::g_task_controller_dummy);
    });
    // A pool member that is found by name but is not a transformation gets the same refusal as an
    // unknown name, and nothing is logged.
    EXPECT_EQ(e.what, "Transformation not found");
    EXPECT_TRUE(logger->lines.empty());
}

}  // namespace
