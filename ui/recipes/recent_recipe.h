#pragma once
// The Recipe menu's model: the three built-in recipes, the recently used
// recipe files (newest first, under the list's settings key), Create, Load
// and Clear. One recipe is current ("Settings/Recipe"), checked in the menu
// and announced with recipeChanged(path); the window's Recipe action applies
// it. The recipe folder and its built-in files are _recipe_folder's.
//
//   auto* recipes = new _recent_recipe(window, 10, "Recipe/recentRecipeList");
//   recipes->createRecentFileActions(recipes);
//   menu->addActions(recipes->actions());
//   recipes->updateRecentFileActions();
//
// A recipe file that cannot be written, or that Load Recipe cannot read or
// translate, is told in a critical box "Error"; the menu stays usable.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include "ui/widgets/recent_files.h"

class QAction;
class QActionGroup;
class QWidget;
class modalRunner;

class _recent_recipe : public _recent_files {
    Q_OBJECT
public:
    // The menu lists the built-ins at indexes 0 to 2, the recent slots after.
    static constexpr int kFirstRecent = 3;

    _recent_recipe(QObject* parent, int maximum, const QString& key);
    ~_recent_recipe() override;

    // A checkable, unchecked, hidden recipe action with `text`, in the group
    // and appended to the actions.
    QAction* createRecentActions(const QString& text);
    // The folder followed by name; makes the folder when missing.
    QString getRecipePath(const QString& name);
    // Writes the built-in recipe at `path` when missing; false (after telling
    // the user) when it cannot be written.
    bool createDefaultRecipe(const QString& path);
    // The current recipe; the Fast recipe (stored and checked) when the
    // stored one is gone.
    QString getDefaultRecipe();
    // The built-in recipes, then the recent list.
    QStringList getRecentRecipes();
    // Asks for a file name (".recipe" added when typed without it) and
    // writes the operations there as a recipe that becomes current; false
    // when cancelled or not written (the user is told). A recipe too large
    // to be read back is told before any name is asked for.
    bool writeRecipe(const QVector<QString>& operations);
    // The recipe entries follow `enable`; Create needs `canCreate` too.
    void setEnableMenu(bool enable, bool canCreate);
    // Clear is enabled exactly when a recent entry shows.
    void enableClearMenu();

    QAction* createAction() const { return m_create; }
    QAction* clearAction() const { return m_clear; }

    // How the creation dialog is run (QDialog::exec() by default).
    void setModalRunner(modalRunner& runner) { m_modal = &runner; }

public slots:
    void addRecentFile(const QString& path) override;
    QString strippedName(const QString& path) override;
    void updateRecentFileActions() override;
    void createRecentFileActions(QObject* owner) override;

    void createRecipe();
    void loadRecipe();
    void clearList();
    void recipeRecentAction();
    void menuTriggered(QAction* action);

signals:
    void recipeChanged(const QString& path);

private:
    QWidget* window() const;
    void tellError(const QString& text) const;

    QActionGroup* m_group;
    QAction* m_create = nullptr;
    QAction* m_clear = nullptr;
    modalRunner* m_modal;
    bool m_updating = false;           // inside updateRecentFileActions
    bool m_write_error_told = false;   // a built-in recipe could not be written
};
