/*
 * Defines a value type that pairs a transformation name with an ordered list of parameter keys.
 * Copies are member-wise, both getters return copies, and push_back appends at the end, so keys
 * keep the order in which a recipe's arguments fill them.
 */
#include "core/recipes/recipe_translator_item.h"

_recipe_translator_item::_recipe_translator_item() = default;

_recipe_translator_item::_recipe_translator_item(const QString& name) : m_name(name) {}

_recipe_translator_item::_recipe_translator_item(const QString& name, const QVector<QString>& order)
    : m_order(order), m_name(name) {}

_recipe_translator_item::_recipe_translator_item(const _recipe_translator_item& other) = default;

_recipe_translator_item& _recipe_translator_item::operator=(const _recipe_translator_item& other) = default;

_recipe_translator_item::~_recipe_translator_item() = default;

QString _recipe_translator_item::get_name() const { return m_name; }

void _recipe_translator_item::set_name(const QString& name) { m_name = name; }

QVector<QString> _recipe_translator_item::get_parameters_order() const { return m_order; }

void _recipe_translator_item::push_back(const QString& key) { m_order.push_back(key); }

// Resets the item to the state the default constructor builds, so it can be refilled with set_name
// and push_back.
void _recipe_translator_item::clear() {
    m_name.clear();
    m_order.clear();
}
