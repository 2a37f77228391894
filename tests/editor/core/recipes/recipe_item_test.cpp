// Recipe steps fitted to the target image and to their recipe's version.

#include <QString>

#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "core/facade/doraravovoz.h"
#include "core/recipes/recipe_item.h"
#include "core/recipes/recipe.h"
#include "core/recipes/recipe_item_manager.h"
#include "core/recipes/recipe_translator.h"
#include "vivirovar/color.h"

namespace {

using vov::configuration::_config_params;
using Params = std::map<std::string, std::wstring>;

// Builds one step from a driver name and text values, each value set as a string. The step is
// stamped with a recipe version, 2.12.0 unless given, which decides how version-dependent steps
// are fitted.
_operation_lib makeStep(const char* name, const Params& values, const char* version = "2.12.0") {
    _config_params params;
    for (const auto& [key, value] : values) params.set_string(key, value);
    _operation_lib step(name, params);
    step.setRecipeVersion(version);
    return step;
}

// The step is taken by value, so fitting changes only this copy. Tests can therefore compare the
// result with the caller's untouched step to show that a step passed unchanged. A fresh
// _recipe_item with no owner fits the copy to width x height.
_config_params adapt(_operation_lib step, int width, int height) {
    _recipe_item().convert(nullptr, step, width, height);
    return step.get_parameters();
}

// The adapted step of one command, as parse_recipe builds it.
_config_params adaptCommand(const QString& command, const QString& version, int width, int height) {
    // parse_recipe reads the command as one recipe line of the given version and fits it to the
    // target size. at(0) throws if no step came out.
    _recipe_item_manager manager;
    manager.parse_recipe(nullptr, {{"x", command, "x"}}, width, height, version);
    return manager.get_recipe_items().at(0).get_parameters();
}

// Gives the text of the exception that parsing and fitting throw, or "adapted" when nothing was
// thrown, so a test can compare error texts directly.
std::string failure(const QString& command, const QString& version = "2.12.0", int width = 100, int height = 100) {
    try {
        adaptCommand(command, version, width, height);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "adapted";
}

struct cropCase {
    const char* name;
    int recorded[6];  // left, top, right, bottom, width, height
    int width, height;
    // The crop after fitting: left, top, right, bottom.
    int expected[4];
};

// The crop is scaled by target over recorded size on each axis. In "halved", 400 / 800 = 0.5 takes
// left 100 to 50 and right 700 to 350, and 300 / 600 takes top 50 to 25. In "clamped", -10 becomes
// 0, and 900 x 0.5 = 450 is held to the target's 400. A recorded width of 0 leaves the crop as
// written. A 0 x 0 target gives all zeros, and values near the int limit still end inside the
// target.
const cropCase kCrops[] = {
    {"halved", {100, 50, 700, 550, 800, 600}, 400, 300, {50, 25, 350, 275}},
    {"same size", {100, 50, 700, 550, 800, 600}, 800, 600, {100, 50, 700, 550}},
    {"no recorded width", {100, 50, 700, 550, 0, 600}, 400, 300, {100, 50, 700, 550}},
    {"collapsed", {0, 0, 1, 1, 1000, 1000}, 100, 100, {0, 0, 1, 1}},
    {"clamped", {-10, -10, 900, 900, 800, 600}, 400, 300, {0, 0, 400, 300}},
    {"huge values", {0, 0, 2000000000, 2000000000, 1, 1}, 3000, 2000, {0, 0, 3000, 2000}},
    {"zero target", {100, 50, 700, 550, 800, 600}, 0, 0, {0, 0, 0, 0}},
};

TEST(RecipeItem, CropScalesFromTheRecordedSize) {
    for (const auto& c : kCrops) {
        SCOPED_TRACE(c.name);
        const auto& r = c.recorded;
        const auto p = adapt(makeStep("crop", {{"crop.left", std::to_wstring(r[0])},
                                               {"crop.top", std::to_wstring(r[1])},
                                               {"crop.right", std::to_wstring(r[2])},
                                               {"crop.bottom", std::to_wstring(r[3])},
                                               {"width", std::to_wstring(r[4])},
                                               {"height", std::to_wstring(r[5])}}),
                             c.width, c.height);
        EXPECT_EQ(p.get_int("crop.left"), c.expected[0]);
        EXPECT_EQ(p.get_int("crop.top"), c.expected[1]);
        EXPECT_EQ(p.get_int("crop.right"), c.expected[2]);
        EXPECT_EQ(p.get_int("crop.bottom"), c.expected[3]);
        // The recorded size itself stays as written; only the four crop sides are rewritten.
        EXPECT_EQ(p.get_int("width"), r[4]);
    }
}

struct resizeCase {
    const char* name;
    const wchar_t* w;
    const wchar_t* h;
    // "%" reads the sides as percent of the target; an empty unit reads them as pixels.
    const wchar_t* unit;
    int width, height;
    int expectedW, expectedH;
};

// In "four times, landscape", 400 % of 1000 x 800 would be 4000 x 3200. The longer side is held to
// three times the target, 3000, and the other side is scaled by the same 0.75 to 2400. In "no
// width", 480 % of 3000 is 14400, held to 3 x 3000 = 9000. In "no height, far too wide", 150001
// pixels is held to 3 x 41 = 123.
const resizeCase kResizes[] = {
    {"half", L"50", L"50", L"%", 4000, 3000, 2000, 1500},
    {"four times, landscape", L"400", L"400", L"%", 1000, 800, 3000, 2400},
    {"four times, portrait", L"400", L"400", L"%", 800, 1000, 2400, 3000},
    {"too wide", L"5000", L"1000", L"", 1000, 1000, 1000, 1000},
    {"too high", L"1000", L"5000", L"", 1000, 1000, 1000, 1000},
    {"pixels", L"640", L"480", L"", 4000, 3000, 640, 480},
    // A side of 0 or less keeps the image's; the other is still taken in
    // percent and held to three times the target (no dialog writes a 0).
    {"no width", L"0", L"480", L"%", 4000, 3000, 0, 9000},
    {"no width, half the height", L"0", L"50", L"%", 4000, 3000, 0, 1500},
    {"negative width, far too high", L"-1", L"5000", L"", 1000, 1000, -1, 3000},
    {"no height, far too wide", L"150001", L"0", L"", 41, 31, 123, 0},
    {"no width, far too high", L"0", L"5000", L"%", 1000, 1000, 0, 3000},
    {"huge percent", L"2000000000", L"2000000000", L"%", 30000, 20000, 90000, 60000},
    {"zero target", L"50", L"50", L"%", 0, 0, 0, 0},
    {"zero target pixels", L"640", L"480", L"", 0, 0, 0, 0},
};

TEST(RecipeItem, ResizeTakesPercentAndStaysWithinThreeTimesTheTarget) {
    for (const auto& c : kResizes) {
        SCOPED_TRACE(c.name);
        const auto p = adapt(makeStep("resize", {{"resize.width", c.w}, {"resize.height", c.h}, {"percent", c.unit}}),
                             c.width, c.height);
        EXPECT_EQ(p.get_int("resize.width"), c.expectedW);
        EXPECT_EQ(p.get_int("resize.height"), c.expectedH);
    }
}

// The library's own conversion, once the facade has started the library.
float toE(float b, float c, float h) {
    _doraravovoz::instance();
    return vov::color::_vav(vov::color::_bch(b, c, h), -1.f).values[1];
}

TEST(RecipeItem, ToningFollowsTheRecipesVersion) {
    // 45 degrees in radians, the hue that toning.f 45 stands for.
    const float h = static_cast<float>(45 * std::numbers::pi / 180);
    // Recipes from 2.11 up to 2.12 read toning.e through the factor written here before
    // conversion. From 2.12 on, the recorded 20 is 20 % chroma, 0.2. Before 2.11 the value passes
    // unchanged as 20.
    const float e211 = toE(1.f, static_cast<float>(20 * 89.0 / 100 * std::numbers::pi / 180), h);
    const float e212 = toE(1.f, 0.2f, h);
    struct toningCase {
        const char* version;
        float e;
    };
    // "2.12", with two parts, is expected to be fitted like 2.12.0. The four-part "2.15.29.4487"
    // is expected to be fitted like the later versions.
    const toningCase kCases[] = {{"2.10.3", 20.f}, {"2.11.0", e211}, {"2.11.9", e211},
                                 {"2.12.0", e212}, {"2.15.29.4487", e212}, {"2.12", e212}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.version);
        const auto p = adapt(makeStep("toning", {{"toning.e", L"20"}, {"toning.f", L"45"}}, c.version), 10, 10);
        EXPECT_FLOAT_EQ(p.get_float("toning.e"), c.e);
    }
}

TEST(RecipeItem, LocalContrastTurnsPercentIntoPixels) {
    struct localCase {
        const char* name;
        const char* step;
        const wchar_t* radius;
        const wchar_t* slider;
        const wchar_t* gamma;
        int width, height;
        int pixels;
        // Written only when the halo slider is not 0. It depends on the slider, and at slider 3 on
        // the gamma too.
        float threshold;  // < 0: none written
        // The gridradius written with the threshold. It follows the slider: 1 gives 5, 2 gives 7,
        // 3 gives 10.
        float grid;
    };
    // The radius is a percent of the shorter side. 0.2 % of 800 is 1.6, which gives 1 without halo
    // reduction and is raised to 10 with it. "huge radius" is held to 12 % of 800 = 96. "tiny
    // radius" is raised to 0.1 % of 8000 = 8. On 64 x 64, 12 % is 7.68, which the halo minimum
    // lifts to 10. A 0 x 0 target with halo also gives that minimum.
    const localCase kCases[] = {
        {"5 % of 3000, in single precision", "local-contrast", L"5", L"0", L"1.5", 4000, 3000, 149, -1, 0},
        {"minimum with halo", "local-contrast", L"0.2", L"2", L"1.5", 1000, 800, 10, 0.2f, 7},
        {"no minimum without halo", "local-contrast", L"0.2", L"0", L"1.5", 1000, 800, 1, -1, 0},
        {"quality, just below 40", "local-contrast", L"5", L"3", L"1.8", 1000, 800, 39, 0.1f / 1.99f, 10},
        {"quality at gamma 1.5", "local-contrast", L"5", L"3", L"1.5", 1000, 800, 39, 0.1f, 10},
        {"optimal at gamma 3", "local-contrast", L"5", L"2", L"3", 1000, 800, 39, 0.1f, 7},
        {"fast", "local-contrast", L"5", L"1", L"9", 1000, 800, 39, 1, 5},
        {"halo-reduced step", "3local-contrast", L"2.5", L"2", L"1.5", 1200, 1000, 24, 0.2f, 7},
        // The percent is held to the dialog's 0.1 .. 12 first.
        {"huge radius", "local-contrast", L"1e30", L"0", L"1.5", 1000, 800, 96, -1, 0},
        {"huge radius with halo", "3local-contrast", L"100000000000000", L"2", L"1.5", 64, 64, 10, 0.2f, 7},
        {"tiny radius", "local-contrast", L"0.0001", L"0", L"1.5", 10000, 8000, 8, -1, 0},
        {"zero target", "local-contrast", L"5", L"2", L"1.5", 0, 0, 10, 0.2f, 7},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string n = c.step;
        const auto p = adapt(makeStep(c.step, {{n + ".radius", c.radius}, {n + ".reduce_halo_slider", c.slider},
                                                {n + ".gamma", c.gamma}}),
                             c.width, c.height);
        EXPECT_EQ(p.get_int(n + ".radius"), c.pixels);
        // Fitting leaves no "name" key behind in the parameters.
        EXPECT_FALSE(p.count("name"));
        EXPECT_EQ(p.get_string(n + ".reduce_halo_slider"), c.slider);
        // count is compared as 0 or 1, so a threshold must be written exactly when the case
        // expects one.
        EXPECT_EQ(p.count(n + ".maskthreshold"), c.threshold >= 0 ? 1u : 0u);
        if (c.threshold < 0) continue;
        EXPECT_FLOAT_EQ(p.get_float(n + ".maskthreshold"), c.threshold);
        EXPECT_FLOAT_EQ(p.get_float(n + ".gridradius"), c.grid);
    }
    // Sharpness records pixels and no slider: it passes unchanged.
    const auto sharp =
        makeStep("3local-contrast", {{"3local-contrast.radius", L"3"}, {"3local-contrast.gamma", L"1.5"}});
    // adapt fits a copy, so sharp still holds the recorded parameters to compare against.
    EXPECT_EQ(adapt(sharp, 1000, 800), sharp.get_parameters());
}

// Every other recipe value that becomes a size or a loop bound is held to
// what its dialog takes, so that a recipe from elsewhere cannot make a step
// work for hours; values inside stay as they were written.
TEST(RecipeItem, PixelRadiiAreHeldToTheirDialogsRanges) {
    struct radiusCase {
        const char* name;
        const char* step;
        const wchar_t* radius;
        // The version defaults to 2.12.0, so only the shadow rows that name an older one are
        // fitted as old recipes.
        float expected;  // NaN: the text stays as it was
        const char* version = "2.12.0";
    };
    // NaN marks rows whose text must come back unchanged. Such a row is checked by text, not by
    // number, so "2.50" must not be rewritten to "2.5".
    const float kAsWritten = std::numeric_limits<float>::quiet_NaN();
    // Each radius outside its dialog's range is held to the nearest end. Colour noise stops at 5,
    // and brightness noise has 1 as its least value, which covers 0.2 and -4. Sharpness runs from
    // 0.1 to 5. Old shadows stop at 12 % of the shorter side 800, which is 96, and have 0 as their
    // least value. Empty text is not a number and is kept.
    const radiusCase kCases[] = {
        {"colour noise of 100 pixels", "nr-chromatic", L"100", 5.f},
        {"colour noise inside", "nr-chromatic", L"2.50", kAsWritten},
        {"brightness noise below", "nr-brightness", L"0.2", 1.f},
        {"brightness noise negative", "nr-brightness", L"-4", 1.f},
        {"brightness noise, not a number", "nr-brightness", L"", kAsWritten},
        {"sharpness of 50 pixels", "3local-contrast", L"50", 5.f},
        {"sharpness below", "3local-contrast", L"0.01", 0.1f},
        {"sharpness at its least", "3local-contrast", L"0.1", kAsWritten},
        // Shadows and highlights before 2.11 record pixels: at most 12 % of
        // the shorter side.
        {"old shadows of 1000 pixels", "shadow-highlight", L"1000", 96.f, "2.10.0"},
        {"old halo-reduced shadows, huge", "3shadow-highlight", L"1e30", 96.f, "2.10.0"},
        {"old shadows negative", "shadow-highlight", L"-3", 0.f, "2.10.0"},
        {"old shadows inside", "3shadow-highlight", L"96", kAsWritten, "2.10.0"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string key = std::string(c.step) + ".radius";
        const auto p = adapt(makeStep(c.step, {{key, c.radius}}, c.version), 1000, 800);
        // isnan is needed here because NaN never compares equal, even to itself.
        if (std::isnan(c.expected)) {
            EXPECT_EQ(p.get_string(key), c.radius);
        } else {
            EXPECT_FLOAT_EQ(p.get_float(key), c.expected);
        }
    }
    // Shadows and highlights take the percent of the dialog, 0.1 .. 12.
    const QString huge = QString::fromLatin1("3shadow-highlight 3shadow-highlight.Binvariant 1 "
                                             "3shadow-highlight.highlight 0.4 3shadow-highlight.shadow 0.6 "
                                             "3shadow-highlight.radius 100000000000000");
    // On 64 x 64, the most the dialog allows is 12 % of 64 = 7.68, which is written as 7.
    EXPECT_FLOAT_EQ(adaptCommand(huge, "2.12.0", 64, 64).get_float("3shadow-highlight.radius"), 7.f);
    QString tiny = huge;
    tiny.replace("100000000000000", "0.0001");
    // On 10000 x 8000, the least, 0.1 % of 8000, is 8.
    EXPECT_FLOAT_EQ(adaptCommand(tiny, "2.12.0", 10000, 8000).get_float("3shadow-highlight.radius"), 8.f);
}

// Recipes record the contrast power only: the step turns around the pivot
// the dialog gives it.
TEST(RecipeItem, ContrastTurnsAroundTheDialogsPivot) {
    // With only the gamma recorded, a Binvariant pivot is added and the gamma text is kept as
    // written.
    auto p = adaptCommand("contrast contrast.gamma 1.2", "2.12.0", 10, 10);
    EXPECT_FLOAT_EQ(p.get_float("contrast.Binvariant"), 0.25494695f);
    EXPECT_EQ(p.get_string("contrast.gamma"), L"1.2");
    // A pivot already in the step is kept.
    p = adapt(makeStep("contrast", {{"contrast.gamma", L"1.2"}, {"contrast.Binvariant", L"0.5"}}), 10, 10);
    EXPECT_EQ(p.get_string("contrast.Binvariant"), L"0.5");
}

TEST(RecipeItem, VeilingGlareBecomesAWhiteLevel) {
    const float white = _doraravovoz::instance()->get_monitor_brightness();
    const Params evAndAmount{{"bleaching-absolute.ev", L"1"}, {"bleaching-absolute.amount", L"50"}};
    // An ev with an amount becomes a white level equal to the monitor brightness, and both ev and
    // amount are removed.
    auto p = adapt(makeStep("bleaching-absolute", evAndAmount), 10, 10);
    EXPECT_FLOAT_EQ(p.get_float("bleaching-absolute.white"), white);
    EXPECT_FALSE(p.count("bleaching-absolute.ev"));
    EXPECT_FALSE(p.count("bleaching-absolute.amount"));

    p = adapt(makeStep("bleaching-absolute", {{"bleaching-absolute.ev", L"0.25"}}), 10, 10);
    // An ev alone becomes a white of the same value. Comparing the whole parameter set shows that
    // nothing else is left.
    EXPECT_EQ(p, makeStep("bleaching-absolute", {{"bleaching-absolute.white", L"0.25"}}).get_parameters());

    const auto none = makeStep("bleaching-absolute", {{"bleaching-absolute.white", L"3"}});
    // A step that already holds a white passes unchanged.
    EXPECT_EQ(adapt(none, 10, 10), none.get_parameters());
}

// e and f of a chroma in percent and a hue in degrees.
std::pair<float, float> ef(float chroma, float degrees) {
    // Brings the hue into 0 .. 2 pi. For example, -400 degrees is -6.98 radians; fmod gives
    // -0.698, and adding 2 pi gives 5.585, which is 320 degrees.
    float h = std::fmod(static_cast<float>(degrees * std::numbers::pi / 180), 6.2831855f);
    if (h < 0) h += 6.2831855f;
    _doraravovoz::instance();
    // Brightness 0 and chroma in percent over 100 are converted, and e and f are taken from
    // values[1] and values[2].
    const vov::color::_vav v(vov::color::_bch(0.f, chroma / 100.f, h), -1.f);
    return {v.values[1], v.values[2]};
}

TEST(RecipeItem, ColourTuningExchangesTargetAndSource) {
    // Each e/f pair and its n pair swap places while also being converted. Pair 0's e0n/f0n (20 %,
    // 90 degrees) becomes e0/f0, and e0/f0 (10 %, 30 degrees) becomes e0n/f0n. A hue of -400
    // degrees in pair 2 is brought into range the same way ef does it.
    const auto p = adaptCommand(
        "color-correction color-correction.e0 10 color-correction.f0 30 "
        "color-correction.e0n 20 color-correction.f0n 90 "
        "color-correction.e1 0 color-correction.f1 0 color-correction.e1n 0 color-correction.f1n 0 "
        "color-correction.e2 5 color-correction.f2 -400 color-correction.e2n 5 color-correction.f2n 720",
        "2.12.0", 10, 10);
    const auto source0 = ef(20, 90), target0 = ef(10, 30), target2 = ef(5, -400);
    EXPECT_FLOAT_EQ(p.get_float("color-correction.e0"), source0.first);
    EXPECT_FLOAT_EQ(p.get_float("color-correction.f0"), source0.second);
    EXPECT_FLOAT_EQ(p.get_float("color-correction.e0n"), target0.first);
    EXPECT_FLOAT_EQ(p.get_float("color-correction.f0n"), target0.second);
    EXPECT_FLOAT_EQ(p.get_float("color-correction.e2n"), target2.first);
    EXPECT_FLOAT_EQ(p.get_float("color-correction.f2n"), target2.second);

    // One tuning pair, its separator written after it: the fifth value is empty.
    const auto one = vov::image::r_translate(
        vov::image::_recipe("r", "2.12.0", {QString::fromUtf8("Color Tuning(10%, 30°, 20%, 90°, )")}));
    EXPECT_EQ(failure(one.at(0).command), "Not float value");
}

TEST(RecipeItem, WhiteBalanceTakesChromaAndHueOfEitherColour) {
    for (const char* name : {"wb-bradford", "wb-locus"}) {
        SCOPED_TRACE(name);
        const std::string n = name;
        // A hue of 10^10 degrees is brought into range in one step.
        const auto p = adaptCommand(QString("%1 %1.dste 10 %1.dstf 45 %1.srce 30 %1.srcf 10000000000").arg(name),
                                    "2.12.0", 10, 10);
        EXPECT_FALSE(p.count("name"));
        EXPECT_FLOAT_EQ(p.get_float(n + ".dste"), ef(10, 45).first);
        EXPECT_FLOAT_EQ(p.get_float(n + ".dstf"), ef(10, 45).second);
        EXPECT_FLOAT_EQ(p.get_float(n + ".srce"), ef(30, 1e10f).first);
        // Only finiteness is required of the source f at this hue.
        EXPECT_TRUE(std::isfinite(p.get_float(n + ".srcf")));
    }
}

TEST(RecipeItem, NamesMatchRegardlessOfCaseAndOthersPassUnchanged) {
    // "CROP" in upper case is fitted as crop: 700 at a scale of 400 / 800 gives 350.
    const auto p = adaptCommand("CROP crop.left 100 crop.top 50 crop.right 700 crop.bottom 550 width 800 height 600",
                                "2.12.0", 400, 300);
    EXPECT_EQ(p.get_int("crop.right"), 350);

    // A 2.10 shadow radius inside its range passes unchanged.
    const auto old = makeStep("shadow-highlight", {{"shadow-highlight.radius", L"5"}}, "2.10.0");
    EXPECT_EQ(adapt(old, 100, 100), old.get_parameters());
    // A driver with no fitting rule keeps even a value that is not a number.
    const auto other = makeStep("brightness", {{"brightness.EV", L"x"}});
    EXPECT_EQ(adapt(other, 100, 100), other.get_parameters());
}

TEST(RecipeItem, MissingOrBadValuesFailWithTheParameterSetsError) {
    struct failureCase {
        const char* command;
        const char* error;
    };
    // A value that is missing, or the end of the command before it, fails with the parameter set's
    // own message. A slider of 1.5 fails because the slider is read as an integer.
    const failureCase kCases[] = {
        {"resize resize.width 50 resize.height", "Parameter resize.height was not set"},
        {"resize resize.width 50 resize.height 40", "Parameter percent was not set"},
        {"crop crop.left 1 width 10 height 10", "Parameter crop.top was not set"},
        {"toning toning.e 1", "Parameter toning.f was not set"},
        {"local-contrast local-contrast.radius 5 local-contrast.gamma 2",
         "Parameter local-contrast.reduce_halo_slider was not set"},
        {"local-contrast local-contrast.radius 5 local-contrast.gamma 2 local-contrast.reduce_halo_slider 1.5",
         "Not integer value"},
        {"shadow-highlight shadow-highlight.radius 5", "Parameter shadow-highlight.Binvariant was not set"},
        {"wb-locus wb-locus.dste 1", "Parameter wb-locus.dstf was not set"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(failure(c.command), c.error);
    }
}

TEST(RecipeItemManager, StepsCarryTheRecipesVersionAndStopAtTheFirstFailure) {
    _recipe_item_manager manager;
    // The double space in "rotcw  90" puts 90 under the empty key. Every step is stamped with the
    // recipe's version.
    manager.parse_recipe(nullptr, {{"B", "brightness brightness.EV 1", "B"}, {"R", "rotcw  90", "R"}}, 10, 10, "2.0.0");
    const auto steps = manager.get_recipe_items();
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps[0].get_name_driver(), "brightness");
    EXPECT_EQ(steps[0].getRecipeVersion(), "2.0.0");
    EXPECT_EQ(steps[0].get_parameters().get_string("brightness.EV"), L"1");
    EXPECT_EQ(steps[1].get_parameters().get_string(""), L"90");

    // The crop line lacks its values, so parsing throws before the brightness line.
    EXPECT_THROW(
        manager.parse_recipe(nullptr, {{"C", "crop width 10", "C"}, {"B", "brightness", "B"}}, 10, 10, "2.12.0"),
        std::exception);
    // After the throw, the manager still holds the two steps of the earlier parse.
    EXPECT_EQ(manager.get_recipe_items().size(), 2);
}

}  // namespace
