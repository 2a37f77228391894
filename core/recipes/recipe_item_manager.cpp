/*
 * For each translated item, splits its command at blanks, makes a library step named by the first
 * piece and stamped with the recipe version, pairs the remaining pieces into string parameters,
 * fits the step to the target size and appends it. m_steps is never cleared here, so repeated
 * calls add to the steps already held.
 */
#include "core/recipes/recipe_item_manager.h"

#include <QStringList>

#include "core/recipes/recipe_item.h"

_recipe_item_manager::_recipe_item_manager() = default;

_recipe_item_manager::~_recipe_item_manager() = default;

void _recipe_item_manager::parse_recipe(QObject* parent, const QVector<vov::image::_recipe_item_type>& items,
                                        int width, int height, const QString& version) {
    for (const auto& item : items) {
        // Splitting always yields at least one piece, so takeFirst always has a name to take;
        // KeepEmptyParts keeps an empty value as its own piece so keys and values stay paired.
        QStringList pieces = item.command.split(' ', Qt::KeepEmptyParts);
        _operation_lib step(pieces.takeFirst().toLatin1().toStdString());
        step.setRecipeVersion(version);
        vov::configuration::_config_params params;
        // Pieces pair as key and value: after the name, five pieces give pairs at 0 and 2, and
        // piece 4 has no value and is dropped.
        for (qsizetype i = 0; i + 1 < pieces.size(); i += 2)
            params.set_string(pieces[i].toLatin1().toStdString(), pieces[i + 1].toStdWString());
        if (!params.empty()) step.set_parameters(params);
        // Fitting comes before the append, so a step whose convert throws is not stored, and the
        // steps stored before it stay.
        _recipe_item().convert(parent, step, width, height);
        m_steps.push_back(step);
    }
}

QVector<_operation_lib> _recipe_item_manager::get_recipe_items() const { return m_steps; }
