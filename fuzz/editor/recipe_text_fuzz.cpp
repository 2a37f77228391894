// Reads arbitrary bytes as a recipe file and translates its lines: every
// failure must be one of the translator's errors, and every item's source
// must be a part of the recipe's lines.
//   ./build-fuzz/fuzz/recipe_text_fuzz -max_total_time=300

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <QByteArray>
#include <QString>

#include "core/recipes/recipe.h"
#include "core/recipes/recipe_translator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const vov::image::_recipe recipe = vov::image::_recipe::parse(bytes, "fuzz");
    const QString joined = recipe.get_recipe_operations();
    try {
        for (const auto& item : vov::image::r_translate(recipe)) {
            if (!joined.contains(item.source)) std::abort();
            if (!item.source.startsWith(item.name)) std::abort();
        }
    } catch (const std::runtime_error& e) {
        const char* what = e.what();
        if (std::strcmp(what, "Unsupported recipe version") != 0 && std::strcmp(what, "Unknown operation name") != 0 &&
            std::strcmp(what, "Parenthesis not closed") != 0)
            std::abort();
    }
    return 0;
}
