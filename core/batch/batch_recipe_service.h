#pragma once
// What the editor needs of the recipes, as a replaceable service: how many
// steps a recipe file translates into, the batch processor's run of one
// recipe over a list of images, and the default recipe the Recipe action
// applies to the document.
//
//   const auto& recipes = _batch_recipe_service::current();
//   int steps = recipes.count_steps(path);   // throws for an unusable recipe
//
// Tests install a double that answers at once:
//
//   _batch_recipe_service::install(&fake);   // not owned
//   _batch_recipe_service::install(nullptr); // the standard service again
//
// The standard service reads and translates recipe files (core/recipes/recipe.h,
// core/recipes/recipe_translator.h) and builds the Recipe operation
// (core/recipes/recipe_operation.h); its process runs the batch processor it is
// given (core/batch/batch_processor.h), and its default recipe is the recipe folder's
// current one (core/recipes/recipe_folder.h).

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/batch/batch_processor.h"
#include "core/records/operation_ui.h"
#include "vivirovar/config_params.h"

class _batch_recipe_service {
public:
    virtual ~_batch_recipe_service();

    // The number of steps the recipe at `recipePath` runs per image (at least
    // one per recipe line); throws
    // std::exception when it cannot be read or translated.
    virtual int count_steps(const QString& recipePath) const = 0;

    // Applies the recipe to every image (unless the progress singleton is
    // aborted) and writes the results into `outputFolder` with `processor`,
    // the one of the whole run, which keeps the run from writing over its
    // own results; each image that fails appends one record and the next one
    // is processed.
    virtual void process(_batch_processor& processor, const QStringList& images, const QString& recipePath,
                         const QString& outputFolder, bool autoNumber,
                         const vov::configuration::_config_params& save,
                         QList<_batch_processor::errorBatchProcessor>& errors) const = 0;

    // The path of the recipe the Recipe action applies ("Settings/Recipe",
    // the built-in Fast recipe when that file is gone).
    virtual QString default_recipe() const;
    // The recipe at `recipePath` as one operation of type Recipe, its steps
    // fitted to an image of the given size; throws std::exception when the
    // recipe cannot be read or translated.
    virtual _operation_ui recipe_operation(QObject* parent, int width, int height,
                                           const QString& recipePath) const;

    static const _batch_recipe_service& current();
    static void install(const _batch_recipe_service* service);
};
