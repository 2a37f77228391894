/*
 * Reads and translates the recipe before changing any member, so a throw there leaves the
 * operation as it was. It then sets the recipe text and description and rebuilds the steps through
 * a fresh item manager.
 */
#include "core/recipes/recipe_operation.h"

#include "core/recipes/recipe.h"
#include "core/recipes/recipe_item_manager.h"
#include "core/recipes/recipe_translator.h"

recipeOperation::recipeOperation() : _operation_ui(e_operation_type::OT_RECIPE) {}

recipeOperation::~recipeOperation() = default;

void recipeOperation::setParams(QObject* parent, int width, int height, const QString& file) {
    const vov::image::_recipe recipe = vov::image::_recipe::readfile(file);
    const QString version = recipe.get_version();
    const QVector<vov::image::_recipe_item_type> items = vov::image::r_translate(recipe);

    QString joined;
    for (const auto& item : items) {
        // The separator goes only between sources: "A" and "B" give "A/B".
        if (!joined.isEmpty()) joined += '/';
        joined += item.source;
    }
    setRecipe(QStringLiteral("Recipe (") + joined + ')');
    m_description = QStringLiteral("Recipe - ") + recipe.get_name();
    m_steps.clear();

    _recipe_item_manager manager;
    manager.parse_recipe(parent, items, width, height, version);
    // Steps are copied only after parse_recipe returns, so a fitting failure leaves m_steps empty
    // after the clear above.
    for (const _operation_lib& step : manager.get_recipe_items()) m_steps.append(step);
}

// Returns the _operation_ui part of this object by value.
_operation_ui recipeOperation::get_operations() const { return *this; }
