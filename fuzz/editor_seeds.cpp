// The seeds of the fuzz targets over the editor's texts: recipes, operation
// texts of the operations history, presets files and the update check's
// answers (see seed_files.h).

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <zlib.h>

#include "seed_files.h"

namespace vov_fuzz {

namespace fs = std::filesystem;

namespace {

// Recipe lines in the forms the operation dialogs write them, one entry of
// every translation table among them.
const char* const kRecipeLines[] = {
    "Brightness(0.500EV)/Contrast(1.200)/Local Contrast(1.800, 2.500%, 1)",
    "Brightness(0.000EV)/Contrast(1.000)/Local Contrast 2(1.500, 5.000%, 3)",
    "Shadow Highlight(-2.000EV, 0.800, 1.250, 5.000%, 1)",
    "Shadow Highlight 2(-1.500EV, 0.600, 1.400, 3.000%, 2)",
    "Noise Elimination Brightness(3.000pix, 1.000)/Noise Elimination Color(3.000pix, 32.000)",
    "Sharpness 2(1.000, 0.300pix)",
    "Veiling Glare(-2.47EV, 40%)",
    "Crop(100, 50, 700, 550, 800, 600)",
    "Resize(50, 50, %)",
    "Resize(1500, 1000, px)",
    "Tint(20.000%, 30.000\xC2\xB0)",
    "Saturation(1.500, 0.250, 1.000, 2.125, 4.750, 0.500)/Hue(-35\xC2\xB0)",
    "White Balance ZUZ(10.000, 45.000, 20.000, 200.000)",
    "White Balance Standard(5.000, 90.000, 15.000, 30.000)",
    "Color Tuning(20.000, 30.000, 25.000, 40.000, 10.000, 200.000, 12.000, 190.000, 0, 0, 0, 0)",
    "Free Rotate(12.500\xC2\xB0)/Rotate CW/Rotate CCW",
    "Whiteness(0.800)/BlackPt(0.010, 0.000, 0.000)/BrightPt(2.000, 0.010, -0.020)/GrayPt(0.180, 0.000, 0.010)",
    "Dynamic Range Mapping Fast",
    "Dynamic Range Mapping Optimal/Dynamic Range Mapping Quality",
    "Recipe (Brightness(1.000EV)/Contrast(1.100))",
};

// Recipes whose values no dialog gives: radii of 10^14 percent and of 100
// pixels, sizes of billions of pixels.
const char* const kCraftedLines[] = {
    "Shadow Highlight 2(1, 0.4, 0.6, 100000000000000, 2)",
    "Noise Elimination Color(100, 8)",
    "Noise Elimination Brightness(100pix, 1)",
    "Sharpness 2(2, 100000pix)",
    "Local Contrast(2, 100000000000000%, 0)/Local Contrast 2(2, 100000000000000%, 3)",
    "Resize(2000000000, 2000000000, %)/Crop(0, 0, 2000000000, 2000000000, 1, 1)",
    "Resize(150001, 0, px)",
    "Resize(0, 2000000000, %)",
};

// One recipe file: its version text and its operation lines, which point to string literals.
struct _recipe_file {
    const char* version;
    std::vector<const char*> lines;
};

// Builds the file text line by line: for version "2.12.0" and the line "Resize(400, 400, %)" it
// gives "version: 2.12.0\noperations: \nResize(400, 400, %)\n".
std::string recipe_file(const _recipe_file& r) {
    std::string text = std::string("version: ") + r.version + "\noperations: \n";
    for (const char* line : r.lines) text += std::string(line) + '\n';
    return text;
}

// Every line in a recipe of the newest version, each alone and all together,
// and the old versions' forms.
std::vector<std::string> recipe_files(bool with_crafted) {
    // Twenty single-line files come first, then the file with all twenty lines, two older
    // versions, and a file without a version line. The eight crafted files follow only when asked
    // for, giving 24 or 32 seeds.
    std::vector<std::string> files;
    _recipe_file all{"2.15.29.4487", {}};
    for (const char* line : kRecipeLines) {
        files.push_back(recipe_file({"2.15.29.4487", {line}}));
        all.lines.push_back(line);
    }
    files.push_back(recipe_file(all));
    files.push_back(recipe_file({"2.11.0", {"Saturation(1.500)", "Shadow Highlight(-2.000EV, 0.800, 1.250, 5.000%, 1)"}}));
    files.push_back(recipe_file({"2.0.0", {"Noise Elimination(1, 2, 3)", "Resize(600, 800, px)", "Dynamic Range Mapping"}}));
    // No version line and CRLF line ends, for the parser's handling of both.
    files.push_back("operations: \r\nBrightness(1EV)\r\n");
    if (with_crafted)
        for (const char* line : kCraftedLines) files.push_back(recipe_file({"2.15.29.4487", {line}}));
    return files;
}

// Names the seeds seed0, seed1 and so on in the order given, and puts the same prefix before each
// file.
void put_all(const fs::path& folder, const std::string& prefix, const std::vector<std::string>& files) {
    int n = 0;
    for (const std::string& file : files) write_seed(folder / ("seed" + std::to_string(n++)), prefix + file);
}

// Two bytes, low byte first, as recipe_steps_fuzz reads its size. For example, 4000 (0x0FA0)
// becomes 0xA0 then 0x0F.
std::string u16(unsigned v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }

}  // namespace

void recipe_text_seeds(const fs::path& folder) { put_all(folder, "", recipe_files(true)); }

void recipe_steps_seeds(const fs::path& folder) {
    // A target of 4000 by 3000 pixels for every recipe.
    put_all(folder, u16(4000) + u16(3000), recipe_files(true));
    // Zero width and height, so the fitting of a percent resize meets an empty target.
    write_seed(folder / "zero_target", u16(0) + u16(0) + recipe_file({"2.12.0", {"Resize(400, 400, %)"}}));
}

void recipe_image_seeds(const fs::path& folder) {
    // A picture of 40 x 30 pixels (the target takes 1 + each byte modulo 48).
    put_all(folder, std::string{39, 29}, recipe_files(true));
}

// The first byte picks the decimals as its value modulo 10, so the seeds cycle through 0 to 9
// decimals in turn.
void history_text_seeds(const fs::path& folder) {
    std::vector<std::string> texts;
    for (const char* line : kRecipeLines) texts.emplace_back(line);
    // An exponent form, a negative zero-like value and an integer too long for 64 bits, for the
    // rewriting of numbers.
    texts.emplace_back("Brightness(1e-05EV)/Contrast(-0.000001)/Hue(12345678901234567890\xC2\xB0)");
    int n = 0;
    for (const std::string& text : texts) {
        write_seed(folder / ("seed" + std::to_string(n)), char(n % 10) + text);
        ++n;
    }
}

void presets_file_seeds(const fs::path& folder) {
    struct _preset {
        const char* name;
        const char* description;
        const char* kind;
        const char* version;
        std::map<std::string, std::string> params;
    };
    // Parameters are kept in a std::map, so they are written and checksummed in name order.
    const _preset kPresets[] = {
        {"Tint", "Warm", "user", "2.15.29.4487", {{"chroma", "20"}, {"hue", "45"}}},
        {"Brightness/Contrast", "Punch", "recent", "2.15.29.4487",
         {{"EV", "0.5"}, {"gamma", "1.8"}, {"keep_local_contrast", "false"}, {"operation_type", "3local-contrast"},
          {"power", "1.2"}, {"radius_float", "2.5"}, {"reduce_halo_slider", "2"}}},
        {"Noise Elimination", "Night", "const", "2.12.0",
         {{"nr-brightness", "enable"}, {"nr-chromatic", "enable"}, {"radius_br", "3"}, {"radius_chr", "3"},
          {"sigma_br", "1"}, {"sigma_chr", "32"}}},
        {"Sharpness", "Fine \xC3\xA9tched", "user", "2.15.29.4487",
         {{"gamma", "1.5"}, {"radius", "0.3"}, {"type", "3local-contrast"}}},
    };
    std::string file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<operations>\n";
    for (const _preset& p : kPresets) {
        // The checksum (CRC-32) of the version and the values by name, all
        // ASCII here.
        std::string checked = p.version;
        // The checked text is the version followed by each value in name order. For Tint it is
        // "2.15.29.4487" then "20" (chroma) then "45" (hue).
        for (const auto& [name, value] : p.params) checked += value;
        const auto crc = crc32(0, reinterpret_cast<const Bytef*>(checked.data()), uInt(checked.size()));
        char data[16];
        // Lower-case hex without leading zeros; at most 8 digits for a 32-bit checksum, so 16
        // bytes leave room.
        std::snprintf(data, sizeof data, "%lx", static_cast<unsigned long>(crc));
        file += std::string("    <operation description=\"") + p.description + "\" kind=\"" + p.kind + "\" name=\"" +
                p.name + "\" version=\"" + p.version + "\" data=\"" + data + "\">\n";
        for (const auto& [name, value] : p.params)
            file += "        <param name=\"" + name + "\" value=\"" + value + "\"/>\n";
        file += "    </operation>\n";
    }
    file += "</operations>\n";
    write_seed(folder / "presets.xml", file);
    // An empty operations element, then a file with a DOCTYPE, a comment, named entities and a
    // character reference, which the plain scan and Qt's reader must treat alike.
    write_seed(folder / "empty.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<operations/>\n");
    write_seed(folder / "entities.xml",
               "<?xml version=\"1.0\"?>\n<!DOCTYPE operations>\n<operations><operation name=\"Tint\" "
               "description=\"a &amp; b &#x263A;\" kind=\"user\" version=\"1\" data=\"0\"><!-- note -->"
               "<param name=\"hue\" value=\"&lt;45&gt;\"/></operation></operations>\n");
}

void update_version_seeds(const fs::path& folder) {
    // A newer version, the same version with a url and a closing tag, the element without a
    // version after another element that has one, and a page with no such element.
    const char* const kAnswers[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<versions>\n  <ZUZStudio version=\"2.16.0.5000\"/>\n</versions>\n",
        "<ZUZStudio version=\"2.15.29.4487\" url=\"download\"></ZUZStudio>",
        "<?xml version=\"1.0\"?><root><other version=\"9\"/><ZUZStudio/></root>",
        "<html><body>Not found</body></html>",
    };
    int n = 0;
    for (const char* answer : kAnswers) {
        // Whole, and in pieces of 7 bytes.
        write_seed(folder / ("seed" + std::to_string(n++)), char(255) + std::string(answer));
        write_seed(folder / ("seed" + std::to_string(n++)), char(6) + std::string(answer));
    }
}

}  // namespace vov_fuzz
