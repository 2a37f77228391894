/*
 * Builds one translation table per version. 2.0.0 is built from scratch, and each later table
 * starts as a copy of the one before with only its changed or new names overwritten, so a name not
 * redefined carries forward unchanged. Each entry pairs a transformation name with keys in the
 * order the dialog writes its arguments; the translator pairs the nth argument with the nth key.
 * The tables are built once and handed out read-only.
 */
#include "core/recipes/recipe_tables.h"

namespace vov::image {

namespace {

// Used by steps that take no arguments; if a recipe gives one anyway, it is written under an empty
// key.
const QVector<QString> kOneEmptyKey{QString()};

// The halo slider key of a transformation: its name, a ".", then kHaloSliderKey.
QString halo(const char* transformation) {
    return QString("%1.%2").arg(transformation, recipe_keys::halo_slider);
}

recipe_table table_2_0_0() {
    recipe_table t;
    t["Local Contrast"] = {"local-contrast",
                           {"local-contrast.gamma", "local-contrast.radius", halo("local-contrast")}};
    t["Local Contrast 2"] = {
        "3local-contrast",
        {"3local-contrast.gamma", "3local-contrast.radius", halo("3local-contrast")}};
    // In 2.0.0 the order is shadow, highlight, radius, Binvariant; 2.11.0 moves Binvariant first
    // and adds the halo slider.
    t["Shadow Highlight"] = {"shadow-highlight",
                             {"shadow-highlight.shadow", "shadow-highlight.highlight", "shadow-highlight.radius",
                              "shadow-highlight.Binvariant"}};
    t["Shadow Highlight 2"] = {"3shadow-highlight",
                               {"3shadow-highlight.shadow", "3shadow-highlight.highlight",
                                "3shadow-highlight.radius", "3shadow-highlight.Binvariant"}};
    t["Whiteness"] = {"bleaching-baverage", {"bleaching-baverage.white"}};
    t["Brightness"] = {"brightness", {"brightness.EV"}};
    t["Saturation"] = {"chroma", {"chroma.gain"}};
    t["Contrast"] = {"contrast", {"contrast.gamma"}};
    // The four edges, then the size of the recorded image, which the crop rule uses to scale the
    // edges to the target.
    t["Crop"] = {"crop",
                 {"crop.left", "crop.top", "crop.right", "crop.bottom", recipe_keys::width, recipe_keys::height}};
    t["Hue"] = {"hue", {"hue.angle"}};
    t["none"] = {"none", kOneEmptyKey};
    // "nr.channe" is spelled so in the recipes of that version.
    t["Noise Elimination"] = {"nr", {"nr.channe", "nr.sigma", "nr.radius"}};
    // Height comes first in 2.0.0: "Resize(50, 40, %)" means height 50 and width 40 here, the
    // reverse of 2.11.0 on.
    t["Resize"] = {"resize", {"resize.height", "resize.width", recipe_keys::percent}};
    t["Free Rotate"] = {"rotate", {"rotate.angle"}};
    t["Rotate CCW"] = {"rotccw", kOneEmptyKey};
    t["Rotate CW"] = {"rotcw", kOneEmptyKey};
    // The same transformation as "Local Contrast 2" but without a halo key; the fitting rules tell
    // the two apart by that key.
    t["Sharpness 2"] = {"3local-contrast", {"3local-contrast.gamma", "3local-contrast.radius"}};
    t["Tint"] = {"toning", {"toning.e", "toning.f"}};
    // Two display names map to one command.
    t["Magic Wand"] = {"2wand-1", kOneEmptyKey};
    t["Auto Adjustment"] = {"2wand-1", kOneEmptyKey};
    t["BlackPt"] = {"black-pipette", {"black-pipette.B", "black-pipette.e", "black-pipette.f"}};
    t["BrightPt"] = {"white-pipette", {"white-pipette.B", "white-pipette.e", "white-pipette.f"}};
    t["GrayPt"] = {"gray-pipette", {"gray-pipette.B", "gray-pipette.e", "gray-pipette.f"}};
    t["Noise Elimination Chromatic"] = {"nr-chromatic", {"nr-chromatic.sigma", "nr-chromatic.radius"}};
    t["Noise Elimination Color"] = {"nr-chromatic", {"nr-chromatic.sigma", "nr-chromatic.radius"}};
    t["Noise Elimination Brightness"] = {"nr-brightness", {"nr-brightness.sigma", "nr-brightness.radius"}};
    // An entry built from the transformation name alone.
    t["Dynamic Range Mapping"] = _recipe_translator_item("3wand-sh");
    return t;
}

// Takes the 2.0.0 table by value and overwrites only the entries whose meaning changed in 2.11.0.
recipe_table table_2_11_0(recipe_table t) {
    t["Shadow Highlight"] = {"shadow-highlight",
                             {"shadow-highlight.Binvariant", "shadow-highlight.highlight", "shadow-highlight.shadow",
                              "shadow-highlight.radius", halo("shadow-highlight")}};
    t["Shadow Highlight 2"] = {"3shadow-highlight",
                               {"3shadow-highlight.Binvariant", "3shadow-highlight.highlight",
                                "3shadow-highlight.shadow", "3shadow-highlight.radius",
                                halo("3shadow-highlight")}};
    t["Resize"] = {"resize", {"resize.width", "resize.height", recipe_keys::percent}};
    // From 2.11.0 on, the radius comes before sigma in both noise steps.
    t["Noise Elimination Color"] = {"nr-chromatic", {"nr-chromatic.radius", "nr-chromatic.sigma"}};
    t["Noise Elimination Brightness"] = {"nr-brightness", {"nr-brightness.radius", "nr-brightness.sigma"}};
    // Shared by two display names that mean the same Bradford white balance.
    const QVector<QString> bradford{"wb-bradford.dste", "wb-bradford.dstf", "wb-bradford.srce", "wb-bradford.srcf"};
    t["White Balance"] = {"wb-bradford", bradford};
    t["White Balance Standard"] = {"wb-bradford", bradford};
    t["White Balance ZUZ"] = {"wb-locus", {"wb-locus.dste", "wb-locus.dstf", "wb-locus.srce", "wb-locus.srcf"}};
    t["Color Tuning"] = {"color-correction",
                         {"color-correction.e0", "color-correction.f0", "color-correction.e0n",
                          "color-correction.f0n", "color-correction.e1", "color-correction.f1",
                          "color-correction.e1n", "color-correction.f1n", "color-correction.e2",
                          "color-correction.f2", "color-correction.e2n", "color-correction.f2n"}};
    // "Dynamic Range Mapping" moves from "3wand-sh" to the same command as the fast variant.
    t["Dynamic Range Mapping"] = _recipe_translator_item("wand-contrast");
    t["Dynamic Range Mapping Fast"] = _recipe_translator_item("wand-contrast");
    t["Dynamic Range Mapping Optimal"] = _recipe_translator_item("3wand-contrast");
    t["Dynamic Range Mapping Quality"] = _recipe_translator_item("3wand-shl");
    // Both keys are for the recipe only; the glare rule turns them into a white level.
    t["Veiling Glare"] = {"bleaching-absolute", {recipe_keys::glare_ev, recipe_keys::glare_amount}};
    return t;
}

// Only Saturation changes: one chroma gain becomes six color-equalizer gains, and every other
// entry is inherited from 2.11.0.
recipe_table table_2_12_0(recipe_table t) {
    t["Saturation"] = {"color-equalizer",
                       {"color-equalizer.gain0", "color-equalizer.gain1", "color-equalizer.gain2",
                        "color-equalizer.gain3", "color-equalizer.gain4", "color-equalizer.gain5"}};
    return t;
}

// The order matters: each later table is built from the earlier one stored just before it.
QMap<QString, recipe_table> build() {
    QMap<QString, recipe_table> tables;
    tables["2.0.0"] = table_2_0_0();
    tables["2.11.0"] = table_2_11_0(tables["2.0.0"]);
    tables["2.12.0"] = table_2_12_0(tables["2.11.0"]);
    return tables;
}

}  // namespace

const QMap<QString, recipe_table>& recipe_tables() {
    // A function-local static is initialised once on the first call; concurrent first callers wait
    // for it to finish.
    static const QMap<QString, recipe_table> tables = build();
    return tables;
}

}  // namespace vov::image
