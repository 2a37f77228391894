// Reads arbitrary bytes as a target size (two 16-bit numbers) and a recipe
// file, translates it and fits its steps to that size: a recipe may fail
// only with an exception, never crash or hang.
//   ./build-fuzz/fuzz/recipe_steps_fuzz -max_total_time=300 -timeout=5

#include <cstddef>
#include <cstdint>
#include <exception>

#include <QByteArray>
#include <QCoreApplication>

#include "core/recipes/recipe.h"
#include "core/recipes/recipe_item_manager.h"
#include "core/recipes/recipe_translator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "recipe_steps_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    if (size < 4) return 0;
    const int width = data[0] | data[1] << 8;
    const int height = data[2] | data[3] << 8;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4));
    const vov::image::_recipe recipe = vov::image::_recipe::parse(bytes, "fuzz");
    try {
        _recipe_item_manager steps;
        steps.parse_recipe(nullptr, vov::image::r_translate(recipe), width, height, recipe.get_version());
    } catch (const std::exception&) {
        // Refused recipes are the expected outcome of most inputs.
    }
    return 0;
}
