/*
 * Resolves paths in the recipe folder under the Documents folder, and keeps the current recipe and
 * the recent list in QSettings. currentRecipe falls back to the built-in Fast recipe, writing it
 * through createDefaultRecipe when its file is missing. knownRecipes lists the built-ins before
 * the stored recent paths.
 */
#include "core/recipes/recipe_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QVector>
#include <QtGlobal>

#include "core/files/documents_folder.h"
#include "core/recipes/recipe.h"

const char* const _recipe_folder::kCurrentKey = "Settings/Recipe";
const char* const _recipe_folder::kRecentListKey = "Recipe/recentRecipeList";

const std::array<_recipe_folder::builtIn, 3>& _recipe_folder::builtIns() {
    // Built once, on first use; the texts are only marked for translation here and stay
    // untranslated.
    static const std::array<builtIn, 3> table{{
        {"Dynamic Range Mapping Fast.recipe", QT_TRANSLATE_NOOP("_recent_recipe", "Dynamic Range Mapping Fast")},
        {"Dynamic Range Mapping Optimal.recipe",
         QT_TRANSLATE_NOOP("_recent_recipe", "Dynamic Range Mapping Optimal")},
        {"Dynamic Range Mapping Quality.recipe",
         QT_TRANSLATE_NOOP("_recent_recipe", "Dynamic Range Mapping High-Quality (slow)")},
    }};
    return table;
}

QString _recipe_folder::recipePath(const QString& name) {
    const QString folder = documentsFolder() + QStringLiteral("/recipe/");
    // Tested on each call, so every returned path has an existing folder.
    if (!QFileInfo::exists(folder)) QDir().mkpath(folder);
    return folder + name;
}

QString _recipe_folder::fastRecipePath() { return recipePath(QString::fromLatin1(builtIns().front().file)); }

void _recipe_folder::createDefaultRecipe(const QString& path) {
    if (QFileInfo::exists(path)) return;
    const QString name = QFileInfo(path).baseName();
    // The recipe's one line is its own base name: 'Dynamic Range Mapping Fast.recipe' holds
    // 'Dynamic Range Mapping Fast'.
    vov::image::_recipe(name, QVector<QString>{name}).writefile(path);
}

QString _recipe_folder::currentRecipe(bool* fellBack) {
    QSettings settings;
    // An unset key yields the Fast path itself.
    const QString current =
        QDir::fromNativeSeparators(settings.value(kCurrentKey, fastRecipePath()).toString());
    if (QFileInfo::exists(current)) return current;
    const QString fast = fastRecipePath();
    settings.setValue(kCurrentKey, fast);
    // Only ever set to true, never cleared, so the caller must start it false.
    if (fellBack) *fellBack = true;
    createDefaultRecipe(fast);
    return fast;
}

QStringList _recipe_folder::builtInPaths() {
    QStringList paths;
    for (const builtIn& recipe : builtIns()) paths << recipePath(QString::fromLatin1(recipe.file));
    return paths;
}

QStringList _recipe_folder::knownRecipes(const QString& listKey) {
    // A path in both lists appears twice.
    return builtInPaths() + QSettings().value(listKey).toStringList();
}
