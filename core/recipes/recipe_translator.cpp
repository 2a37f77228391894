/*
 * Chooses a table by the recipe's version, splits each line at "/", looks up the text before "("
 * in that table and writes each argument, reduced to its numeric characters, after its matching
 * key. Items are collected locally, so a throw returns nothing.
 */
#include "core/recipes/recipe_translator.h"

#include <QStringList>

#include <stdexcept>

#include "core/recipes/recipe.h"
#include "core/recipes/recipe_tables.h"
#include "core/recipes/version_helper.h"

namespace vov::image {

namespace {

// The arguments between the parentheses: split at ",", a comma at the very
// end adding no empty argument.
QStringList split_arguments(const QString& text) {
    // An empty argument text, as in "()", gives no arguments rather than one empty one.
    if (text.isEmpty()) return {};
    QStringList arguments = text.split(',', Qt::KeepEmptyParts);
    // Only one trailing comma is dropped: "1,2," gives "1","2", but "1,," gives "1","".
    if (text.endsWith(',')) arguments.removeLast();
    return arguments;
}

QString reduce(const QString& argument) {
    const QString trimmed = argument.trimmed();
    QString value;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        // A "%" is kept only in first place: "50%" gives "50", "%" gives "%", "-0.5EV" gives
        // "-0.5".
        if (c.isDigit() || c == '.' || c == '-' || (c == '%' && i == 0)) value += c;
    }
    return value;
}

QString parse_operation(const QString& text, const recipe_table& table, QString& name) {
    const qsizetype open = text.indexOf('(');
    const QString display = open < 0 ? text : text.left(open);
    const auto entry = table.constFind(display);
    if (entry == table.cend()) throw std::runtime_error("Unknown operation name");
    name = display;
    QString command = entry->get_name();
    if (open < 0) return command;

    const qsizetype close = text.indexOf(')');
    if (close < 0) throw std::runtime_error("Parenthesis not closed");
    // A ")" before the "(" leaves no argument text; what follows the ")" is ignored.
    const QString inside = close > open ? text.mid(open + 1, close - open - 1) : QString();
    const QStringList arguments = split_arguments(inside);
    const QVector<QString> keys = entry->get_parameters_order();
    // Arguments beyond the keys are dropped, keys beyond the arguments are left out, and an empty
    // argument still writes its key with an empty value.
    for (qsizetype i = 0; i < keys.size() && i < arguments.size(); ++i)
        command += ' ' + keys[i] + ' ' + reduce(arguments[i]);
    return command;
}

const recipe_table& table_for(const QString& version) {
    const auto& tables = recipe_tables();
    // Walks the tables from the last key in map order back to the first and takes the first one
    // for which compareVersion is not negative; the map orders its keys by string comparison,
    // which for these three keys matches version order.
    for (auto it = tables.cend(); it != tables.cbegin();) {
        --it;
        if (versionHelper::compareVersion(it.key(), version) >= 0) return it.value();
    }
    throw std::runtime_error("Unsupported recipe version");
}

}  // namespace

QVector<_recipe_item_type> r_translate(const _recipe& recipe) {
    const recipe_table& table = table_for(recipe.get_version());
    QVector<_recipe_item_type> items;
    for (const QString& line : recipe.get_operations()) {
        for (const QString& part : line.split('/', Qt::KeepEmptyParts)) {
            _recipe_item_type item;
            item.command = parse_operation(part, table, item.name);
            item.source = part;
            items.push_back(item);
        }
    }
    return items;
}

}  // namespace vov::image
