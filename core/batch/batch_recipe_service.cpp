/*
 * Supplies the standard recipe service. It counts a recipe's steps by translating the recipe file
 * and by fitting a Recipe operation to a nominal square image, and it hands batch runs straight to
 * the processor it is given. current() returns the installed service when one is set, otherwise a
 * standard instance built on first use. install() only stores the pointer, so an installed service
 * must outlive every call that reaches it.
 */
#include "core/batch/batch_recipe_service.h"

#include <algorithm>

#include "core/recipes/recipe.h"
#include "core/recipes/recipe_folder.h"
#include "core/recipes/recipe_operation.h"
#include "core/recipes/recipe_translator.h"

namespace {

class _recipe_files : public _batch_recipe_service {
public:
    int count_steps(const QString& recipePath) const override {
        const auto items = vov::image::r_translate(vov::image::_recipe::readfile(recipePath));
        // One line may run several steps (Brightness/Contrast runs three);
        // their number does not depend on the image, so a nominal size tells.
        recipeOperation fitted;
        fitted.setParams(nullptr, kNominalSide, kNominalSide, recipePath);
        // Taking the larger of the translated line count and the fitted operation count means a
        // recipe never counts fewer steps than it has lines.
        return std::max(static_cast<int>(items.size()), static_cast<int>(fitted.get_operation_list().size()));
    }
    void process(_batch_processor& processor, const QStringList& images, const QString& recipePath,
                 const QString& outputFolder, bool autoNumber, const vov::configuration::_config_params& save,
                 QList<_batch_processor::errorBatchProcessor>& errors) const override {
        processor.processBatch(images, recipePath, outputFolder, autoNumber, save, errors);
    }

private:
    static constexpr int kNominalSide = 1024;
};

// Null means no replacement is installed. Never owned or deleted here.
const _batch_recipe_service* g_installed = nullptr;

}  // namespace

_batch_recipe_service::~_batch_recipe_service() = default;

QString _batch_recipe_service::default_recipe() const { return _recipe_folder::currentRecipe(); }

_operation_ui _batch_recipe_service::recipe_operation(QObject* parent, int width, int height,
                                                     const QString& recipePath) const {
    recipeOperation op;
    op.setParams(parent, width, height, recipePath);
    return op.get_operations();
}

const _batch_recipe_service& _batch_recipe_service::current() {
    static const _recipe_files standard;
    return g_installed ? *g_installed : standard;
}

// Passing nullptr restores the standard service. The pointer is stored without a lock.
void _batch_recipe_service::install(const _batch_recipe_service* service) { g_installed = service; }
