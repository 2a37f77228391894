// Recipe lines to commands of the library's transformations.

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "core/recipes/recipe.h"
#include "core/recipes/recipe_translator.h"

namespace {

using vov::image::_recipe;
using vov::image::r_translate;

// The one command of a one-part line, or the error's text.
std::string translate(const QString& line, const QString& version = "2.12.0") {
    // Wraps the single line in a recipe named "r" and turns every outcome into one comparable
    // string: the command, an item count when the line does not give exactly one item, or "error:
    // " plus the runtime_error's message.
    try {
        const auto items = r_translate(_recipe("r", version, {line}));
        if (items.size() != 1) return "items: " + std::to_string(items.size());
        return items[0].command.toStdString();
    } catch (const std::runtime_error& e) {
        return std::string("error: ") + e.what();
    }
}

struct commandCase {
    const char* line;
    const char* version;
    const char* command;
};

// The command is the core name followed by each key and its argument, space-separated. Units are
// dropped ("0.5EV" gives 0.5, "45°" gives 45); arguments beyond the table's keys are dropped
// (2.11.0 Saturation keeps only gain 5); an empty key still takes its value, hence "rotcw  90"; a
// name with no keys drops all arguments; text after ")" is ignored; a space before "(" makes the
// name unknown. Rows such as "1e-05", " +2,5 EV " and "Tint(,)" pin what is kept from irregular
// text.
const commandCase kCommands[] = {
    {"Brightness(0.5EV)", "2.12.0", "brightness brightness.EV 0.5"},
    {"Tint(10%, 45°)", "2.12.0", "toning toning.e 10 toning.f 45"},
    {"Sharpness 2(1.5, 3pix)", "2.12.0", "3local-contrast 3local-contrast.gamma 1.5 3local-contrast.radius 3"},
    {"Resize(50, 40, %)", "2.12.0", "resize resize.width 50 resize.height 40 percent %"},
    {"Dynamic Range Mapping Fast", "2.12.0", "wand-contrast"},
    {"Rotate CW", "2.12.0", "rotcw"},
    {"Resize(800, 600, px)", "2.12.0", "resize resize.width 800 resize.height 600 percent "},
    {"Brightness(1e-05)", "2.12.0", "brightness brightness.EV 1-05"},
    {"Brightness( +2,5 EV )", "2.12.0", "brightness brightness.EV 2"},
    {"Crop(10, 20, 30, 40)", "2.12.0", "crop crop.left 10 crop.top 20 crop.right 30 crop.bottom 40"},
    {"Rotate CW(90)", "2.12.0", "rotcw  90"},
    {"Dynamic Range Mapping(1, 2)", "2.0.0", "3wand-sh"},
    {"Saturation(5, 6, 7, 8, 9, 10)", "2.11.0", "chroma chroma.gain 5"},
    {"Saturation(5, 6, 7, 8, 9, 10)", "2.12.0",
     "color-equalizer color-equalizer.gain0 5 color-equalizer.gain1 6 color-equalizer.gain2 7 "
     "color-equalizer.gain3 8 color-equalizer.gain4 9 color-equalizer.gain5 10"},
    {"Hue(%5, 7%)", "2.12.0", "hue hue.angle %5"},
    {"Tint(,)", "2.12.0", "toning toning.e "},
    {"Tint(,,)", "2.12.0", "toning toning.e  toning.f "},
    {"Brightness()", "2.12.0", "brightness"},
    {"Brightness(1) and more", "2.12.0", "brightness brightness.EV 1"},
    {"Brightness (0.5EV)", "2.12.0", "error: Unknown operation name"},
    {"", "2.12.0", "error: Unknown operation name"},
    {"Brightness(0.5EV", "2.12.0", "error: Parenthesis not closed"},
    {"Glow(1", "2.12.0", "error: Unknown operation name"},
    {"Veiling Glare(1EV, 50%)", "2.0.0", "error: Unknown operation name"},
    {"Brightness(1)", "1.9.9", "error: Unsupported recipe version"},
};

TEST(RecipeTranslator, OperationTextsBecomeCommands) {
    for (const auto& c : kCommands) {
        SCOPED_TRACE(std::string(c.line) + " @" + c.version);
        // Converted with fromUtf8 because some lines hold "°".
        EXPECT_EQ(translate(QString::fromUtf8(c.line), c.version), c.command);
    }
}

// "Saturation" tells the tables apart: one gain up to 2.11.0, six from
// 2.12.0; "Resize" fills height first before 2.11.0.
struct versionCase {
    const char* version;
    // The table this version is expected to select.
    const char* table;  // nullptr: unsupported
};

// A version between two tables takes the older one (2.10.5 gives 2.0.0, 2.11.9 gives 2.11.0);
// anything from 2.12.0 up, four-part versions included, gives 2.12.0. "2.12" and the empty version
// also give 2.12.0; only 1.9.9, below the oldest table, is refused.
const versionCase kVersions[] = {
    {"1.9.9", nullptr},       {"2.0.0", "2.0.0"},  {"2.10.5", "2.0.0"},  {"2.11.0", "2.11.0"},
    {"2.11.9", "2.11.0"},     {"2.12.0", "2.12.0"}, {"2.15.29.4487", "2.12.0"}, {"2.12", "2.12.0"},
    {"", "2.12.0"},
};

// The translator does not report its table, so the table is told apart by output. An error passes
// through unchanged; rfind at position 0 is a starts-with test. Example for "2.11.9": Resize gives
// "resize resize.width 1 resize.height 2 ...", lacking "resize.height 1", and Saturation gives
// "chroma chroma.gain 1", which does not start with "color-equalizer", so the result is "2.11.0".
std::string tableOf(const QString& version) {
    const std::string resize = translate("Resize(1, 2, %)", version);
    if (resize.rfind("error: ", 0) == 0) return resize;
    if (resize.find("resize.height 1") != std::string::npos) return "2.0.0";
    const std::string saturation = translate("Saturation(1, 2)", version);
    return saturation.find("color-equalizer") == 0 ? "2.12.0" : "2.11.0";
}

TEST(RecipeTranslator, TheNewestTableNotNewerThanTheRecipeIsChosen) {
    for (const auto& c : kVersions) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(tableOf(c.version), c.table ? c.table : "error: Unsupported recipe version");
    }
}

// Lines split at "/" into parts, and the parts of all lines come out in order as items carrying
// the operation name, the part's own text as source, and its command: two lines here give three
// items.
TEST(RecipeTranslator, EveryPartOfEveryLineIsOneItem) {
    const auto items = r_translate(_recipe("r", "2.12.0", {"Brightness(1EV)/Contrast(2)", "Hue(10°)"}));
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].name, "Brightness");
    EXPECT_EQ(items[1].command, "contrast contrast.gamma 2");
    EXPECT_EQ(items[2].source, QString::fromUtf8("Hue(10°)"));
    EXPECT_EQ(items[2].command, "hue hue.angle 10");

    // An empty part fails the whole recipe.
    for (const char* line : {"Hue(10°)/", "/"}) {
        SCOPED_TRACE(line);
        try {
            // A trailing "/" or a lone "/" leaves an empty part; the first, valid line does not
            // rescue the call, and nothing is returned.
            r_translate(_recipe("r", "2.12.0", {"Brightness(1EV)", QString::fromUtf8(line)}));
            ADD_FAILURE() << "translated";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Unknown operation name");
        }
    }
    // With no lines, even an empty version yields no items and no error.
    EXPECT_TRUE(r_translate(_recipe("r", "", {})).isEmpty());
}

}  // namespace
