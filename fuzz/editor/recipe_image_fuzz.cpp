// Applies arbitrary bytes as a recipe file to a small picture, as the Recipe
// action and batch processing do: the file is read, translated, its steps
// fitted to the picture and run on it. A recipe may fail only with an
// exception, never crash, hang or work for long: every value that becomes a
// size or a loop bound is held to what its dialog takes. The first two bytes
// choose the picture's width and height (1 to 48 pixels each).
//   ninja -C build-fuzz fuzz_seeds
//   ./build-fuzz/fuzz/recipe_image_fuzz corpus/ build-fuzz/fuzz/seeds/recipe_image_fuzz/ -timeout=10

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

#include <QByteArray>
#include <QCoreApplication>

#include "core/facade/doraravovoz.h"
#include "core/recipes/recipe.h"
#include "core/recipes/recipe_item_manager.h"
#include "core/recipes/recipe_translator.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/task_controller.h"

namespace {

constexpr int kLargestSide = 48;
// Steps run per input: a recipe of hundreds of steps is fitted in full, but
// running them all would measure repetition, not the steps.
constexpr qsizetype kStepsRun = 24;

std::unique_ptr<vov::image::_internal_image> picture(int width, int height) {
    auto image =
        std::make_unique<vov::image::_internal_image>(new vov::image::_internal_image_meta(width, height, 0.05f));
    for (int i = 0; i < width * height; ++i) {
        image->channelb().data()[i] = 0.05f + float(i % 13) * 0.3f;
        image->channele().data()[i] = float(i % 7 - 3) * 0.05f;
        image->channelf().data()[i] = float(i % 5 - 2) * 0.05f;
    }
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "recipe_image_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    if (size < 2) return 0;
    const int width = 1 + data[0] % kLargestSide;
    const int height = 1 + data[1] % kLargestSide;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    const vov::image::_recipe recipe = vov::image::_recipe::parse(bytes, "fuzz");
    const auto image = picture(width, height);
    try {
        _recipe_item_manager steps;
        steps.parse_recipe(nullptr, vov::image::r_translate(recipe), width, height, recipe.get_version());
        auto* driver = _doraravovoz::instance()->getTransformDriver();
        const auto fitted = steps.get_recipe_items();
        for (qsizetype k = 0; k < fitted.size() && k < kStepsRun; ++k)
            driver->run(fitted[k].get_name_driver(), *image, fitted[k].get_parameters(),
                        vov::g_task_controller_dummy);
    } catch (const std::exception&) {
        // Refused recipes and steps are the expected outcome of most inputs.
    }
    return 0;
}
