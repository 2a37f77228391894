#pragma once
// Builds the library steps of a translated recipe, each fitted to the target
// image (core/recipes/recipe_item.h) and stamped with the recipe's version:
//
//   _recipe_item_manager steps;
//   steps.parse_recipe(window, vov::image::r_translate(recipe), 4000, 3000, recipe.get_version());
//   QVector<_operation_lib> built = steps.get_recipe_items();
//
// A command's pieces after the name pair up as key and value; a key in last
// place without a value is dropped. The first failing step ends the call,
// the steps built before it stay.

#include <QObject>
#include <QString>
#include <QVector>

#include "core/records/operation_lib.h"
#include "core/recipes/recipe_translator.h"

class _recipe_item_manager {
public:
    _recipe_item_manager();
    virtual ~_recipe_item_manager();

    void parse_recipe(QObject* parent, const QVector<vov::image::_recipe_item_type>& items, int width, int height,
                      const QString& version);

    QVector<_operation_lib> get_recipe_items() const;

private:
    QVector<_operation_lib> m_steps;
};
