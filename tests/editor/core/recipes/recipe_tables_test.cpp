// The recipe translation tables: what each version's operation names mean.

#include <QStringList>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/facade/doraravovoz.h"
#include "core/recipes/recipe_tables.h"
#include "vivirovar/transformbase/transform_driver.h"

namespace {

using vov::image::recipe_tables;

// Returns one version's table from the shared map. The check is EXPECT, not ASSERT, and the find()
// result is dereferenced either way, so callers pass only a version the map holds, as the first
// test confirms for all three.
const vov::image::recipe_table& table(const char* version) {
    const auto& tables = recipe_tables();
    EXPECT_TRUE(tables.contains(version)) << version;
    return *tables.find(version);
}

// The map holds exactly three versions, listed by keys() in this order; 2.0.0 has 27 names and the
// later two 35 each. The second call must return the same object, compared by address, so every
// caller shares one map.
TEST(RecipeTables, ThreeVersionsAreBuiltOnce) {
    const auto& first = recipe_tables();
    EXPECT_EQ(first.keys(), QStringList({"2.0.0", "2.11.0", "2.12.0"}));
    EXPECT_EQ(table("2.0.0").size(), 27);
    EXPECT_EQ(table("2.11.0").size(), 35);
    EXPECT_EQ(table("2.12.0").size(), 35);
    EXPECT_EQ(&recipe_tables(), &first);
    EXPECT_EQ(recipe_tables().keys(), first.keys());
}

// One expectation about a version's table: the display name maps to the core transformation name
// and to the exact, ordered list of parameter keys.
struct entryCase {
    const char* version;
    const char* display;
    const char* core;            // nullptr: no such entry
    QVector<QString> keys;
};

// Lookups are exact: lowercase "brightness" and "Brightness " with a trailing space both miss. Key
// order is per version and per name: "Noise Elimination Color" lists sigma first in 2.0.0 and
// radius first later, "Noise Elimination Chromatic" keeps sigma first, and "Resize" puts height
// before width only in 2.0.0. "Rotate CW" holds one empty key, and some names, such as "Veiling
// Glare", are absent from 2.0.0.
const entryCase kEntries[] = {
    {"2.12.0", "brightness", nullptr, {}},
    {"2.12.0", "Brightness ", nullptr, {}},
    {"2.0.0", "Brightness", "brightness", {"brightness.EV"}},
    {"2.0.0", "Saturation", "chroma", {"chroma.gain"}},
    {"2.11.0", "Saturation", "chroma", {"chroma.gain"}},
    {"2.12.0", "Saturation", "color-equalizer",
     {"color-equalizer.gain0", "color-equalizer.gain1", "color-equalizer.gain2", "color-equalizer.gain3",
      "color-equalizer.gain4", "color-equalizer.gain5"}},
    {"2.0.0", "Noise Elimination Color", "nr-chromatic", {"nr-chromatic.sigma", "nr-chromatic.radius"}},
    {"2.11.0", "Noise Elimination Color", "nr-chromatic", {"nr-chromatic.radius", "nr-chromatic.sigma"}},
    {"2.12.0", "Noise Elimination Color", "nr-chromatic", {"nr-chromatic.radius", "nr-chromatic.sigma"}},
    {"2.0.0", "Noise Elimination Chromatic", "nr-chromatic", {"nr-chromatic.sigma", "nr-chromatic.radius"}},
    {"2.12.0", "Noise Elimination Chromatic", "nr-chromatic", {"nr-chromatic.sigma", "nr-chromatic.radius"}},
    {"2.0.0", "Resize", "resize", {"resize.height", "resize.width", "percent"}},
    {"2.11.0", "Resize", "resize", {"resize.width", "resize.height", "percent"}},
    {"2.0.0", "Rotate CW", "rotcw", {""}},
    {"2.0.0", "Dynamic Range Mapping", "3wand-sh", {}},
    {"2.11.0", "Dynamic Range Mapping", "wand-contrast", {}},
    {"2.0.0", "White Balance ZUZ", nullptr, {}},
    {"2.0.0", "Veiling Glare", nullptr, {}},
    {"2.0.0", "Dynamic Range Mapping Fast", nullptr, {}},
    {"2.12.0", "Dynamic Range Mapping Quality", "3wand-shl", {}},
    {"2.12.0", "Sharpness 2", "3local-contrast", {"3local-contrast.gamma", "3local-contrast.radius"}},
    {"2.11.0", "Shadow Highlight 2", "3shadow-highlight",
     {"3shadow-highlight.Binvariant", "3shadow-highlight.highlight", "3shadow-highlight.shadow",
      "3shadow-highlight.radius", "3shadow-highlight.reduce_halo_slider"}},
};

TEST(RecipeTables, NamesMatchExactlyAndFillTheirVersionsKeys) {
    for (const auto& c : kEntries) {
        SCOPED_TRACE(std::string(c.version) + " '" + c.display + "'");
        const auto& t = table(c.version);
        if (!c.core) {
            EXPECT_FALSE(t.contains(c.display));
            continue;
        }
        // ASSERT ends the whole test at the first missing name, so t[c.display] is never reached
        // for a name the table lacks.
        ASSERT_TRUE(t.contains(c.display));
        EXPECT_EQ(t[c.display].get_name(), c.core);
        // Compared as whole vectors, so both the keys and their order must match.
        EXPECT_EQ(t[c.display].get_parameters_order(), c.keys);
    }
}

// Every dotted key names a parameter its transformation declares, but for
// the recipe-only keys and the three names no transformation is registered
// under.
TEST(RecipeTables, KeysAreTheTransformationsDeclaredParameters) {
    // Must run before get_schema() on the next line so that the schema's subnodes include the
    // registered transformations.
    _doraravovoz::instance();  // registers the transformations
    const auto schema = vov::transformation::_transform_driver().get_schema();
    // Entries whose core name is in this set are skipped without any schema lookup.
    const std::set<QString> unregistered{"2wand-1", "nr", "3wand-sh"};
    for (auto version = recipe_tables().cbegin(); version != recipe_tables().cend(); ++version) {
        for (auto entry = version->cbegin(); entry != version->cend(); ++entry) {
            SCOPED_TRACE((version.key() + " " + entry.key()).toStdString());
            const QString core = entry->get_name();
            if (unregistered.count(core)) continue;
            const auto node = schema.get_subnodes().find(core.toStdString());
            // Stops the test at the first core name that has no schema node.
            ASSERT_NE(node, schema.get_subnodes().end());
            for (const QString& key : entry->get_parameters_order()) {
                namespace keys = vov::image::recipe_keys;
                // section('.', 1) is the text after the first dot, so "resize.width" gives
                // "width". Skipped here: keys with no dot ("percent", the empty key of Rotate CW),
                // keys whose part after the dot equals halo_slider, and the two glare keys.
                if (!key.contains('.') || key.section('.', 1) == keys::halo_slider || key == keys::glare_ev ||
                    key == keys::glare_amount)
                    continue;
                // Example: "chroma.gain" under core "chroma" passes only if the key starts with
                // "chroma." and the "chroma" node declares a parameter "gain".
                EXPECT_TRUE(key.startsWith(core + '.')) << key.toStdString();
                EXPECT_TRUE(node->second->get_params().count(key.section('.', 1).toStdString())) << key.toStdString();
            }
        }
    }
}

}  // namespace
