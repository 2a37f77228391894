#pragma once
// The recipe folder under the user's Documents ("<Documents>/REV Arozezor/
// recipe/"), the three built-in recipes kept there, the current recipe
// ("Settings/Recipe") and the list of recently used recipes.
//
//   QString path = _recipe_folder::recipePath("My.recipe");   // makes the folder
//   _recipe_folder::createDefaultRecipe(path);                 // throws "Error writing recipe"
//   QString current = _recipe_folder::currentRecipe();          // the Fast recipe when gone
//
// A built-in recipe file holds its own base name as its one line; the recipe
// translator knows the three names as the dynamic-range mappings.

#include <QString>
#include <QStringList>

#include <array>

class _recipe_folder {
public:
    // A built-in recipe: its file name and its menu text (to be translated
    // in the context "_recent_recipe").
    struct builtIn {
        const char* file;
        const char* text;
    };
    static const std::array<builtIn, 3>& builtIns();

    // The settings key of the current recipe's path, and that of the recent
    // list.
    static const char* const kCurrentKey;
    static const char* const kRecentListKey;

    // The folder followed by `name` (an empty name: the folder with its
    // trailing '/'); the folder is made with its parents when missing.
    static QString recipePath(const QString& name);
    // The path of the built-in Fast recipe.
    static QString fastRecipePath();
    // Writes the built-in recipe named after the file at `path` when nothing
    // is there; std::runtime_error "Error writing recipe" when it cannot.
    static void createDefaultRecipe(const QString& path);
    // The stored current recipe; when its file is gone, the Fast recipe
    // (written when missing, may throw as above) becomes the stored one and
    // `fellBack`, when given, is set.
    static QString currentRecipe(bool* fellBack = nullptr);
    // The built-in recipes' paths in table order.
    static QStringList builtInPaths();
    // Those, then the recent list stored under `listKey`.
    static QStringList knownRecipes(const QString& listKey = QString::fromLatin1(kRecentListKey));
};
