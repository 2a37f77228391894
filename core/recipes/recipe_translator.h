#pragma once
// The recipe translator: turns the lines of a recipe into commands for the
// library's transformations, by the translation table of the newest version
// that is not newer than the recipe (core/recipes/recipe_tables.h).
//
//   recipe line            Brightness(0.5EV)/Resize(50, 40, %)
//   items                  {"Brightness", "brightness brightness.EV 0.5", "Brightness(0.5EV)"}
//                          {"Resize", "resize resize.width 50 resize.height 40 percent %", ...}
//
// A command is the transformation's name, then for each filled key a blank,
// the key, a blank and the value. A value keeps only the argument's decimal
// digits, "." and "-", and a "%" in first place: units, signs and the degree
// sign are dropped ("1e-05" becomes "1-05"). Every path that interprets
// recipe texts comes through here.

#include <QString>
#include <QVector>

namespace vov::image {

class _recipe;

// One translated operation.
struct _recipe_item_type {
    QString name;     // the display name, the text before "("
    QString command;  // the transformation's name with its keys and values
    QString source;   // the translated text, unchanged
};

// One item per "/"-separated part of every line, in order. Throws
// std::runtime_error "Unsupported recipe version" (every table is newer than
// the recipe), "Unknown operation name" (a part names nothing of the table,
// an empty part included) or "Parenthesis not closed"; nothing partial.
QVector<_recipe_item_type> r_translate(const _recipe& recipe);

}  // namespace vov::image
