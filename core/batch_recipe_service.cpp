/*
 * Hands out the batch recipe service through one process-wide hook. current() returns a service
 * set by install(), or else a built-in one that can count a recipe's steps but throws on any
 * request to process images. The default recipe path is read from the application's settings, and
 * recipe_operation builds an operation list through recipeOperation for the given size and recipe.
 */
#include "core/batch_recipe_service.h"

#include <stdexcept>

#include <QSettings>

#include "core/recipe.h"
#include "core/recipe_operation.h"
#include "core/recipe_translator.h"

namespace {

class _recipe_files : public _batch_recipe_service {
public:
    // The step count is the number of entries the translator makes from the recipe read at
    // recipePath.
    int count_steps(const QString& recipePath) const override {
        return static_cast<int>(vov::image::r_translate(vov::image::_recipe::readfile(recipePath)).size());
    }
    void process(const QStringList&, const QString&, const QString&, bool, const vov::configuration::_config_params&,
                 QList<_batch_processor::errorBatchProcessor>&) const override {
        throw std::runtime_error("Recipe files are not supported");
    }
};

// The pointer is only stored here, never deleted; install(nullptr) makes current() fall back to
// the built-in service.
const _batch_recipe_service* g_installed = nullptr;

}  // namespace

_batch_recipe_service::~_batch_recipe_service() = default;

QString _batch_recipe_service::default_recipe() const { return QSettings().value("Settings/Recipe").toString(); }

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

void _batch_recipe_service::install(const _batch_recipe_service* service) { g_installed = service; }
