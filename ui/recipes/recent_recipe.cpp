/*
 * Keeps the Recipe menu, which lists built-in recipes, then recent files stored in QSettings under
 * m_key, then Create, Load and Clear. All checkable entries share one QActionGroup, and picking
 * one stores it as the current recipe and emits recipeChanged. createRecentFileActions must run
 * before updateRecentFileActions, which fills the recent slots from settings and checks the
 * current recipe again. addRecentFile, writeRecipe, loadRecipe and clearList all end in that
 * refresh.
 */
#include "ui/recipes/recent_recipe.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QSettings>
#include <QWidget>

#include <algorithm>
#include <exception>

#include "core/recipes/recipe.h"
#include "core/recipes/recipe_folder.h"
#include "core/recipes/recipe_translator.h"
#include "ui/files/file_dialog_seam.h"
#include "ui/window/main_window_prompts.h"
#include "ui/dialogs/modal_runner.h"
#include "ui/recipes/recipe_create_dlg.h"
#include "ui/files/save_path_extension.h"

_recent_recipe::_recent_recipe(QObject* parent, int maximum, const QString& key)
    : _recent_files(parent, maximum, key), m_group(new QActionGroup(this)), m_modal(&modalRunner::standard()) {
    connect(m_group, &QActionGroup::triggered, this, &_recent_recipe::menuTriggered);
}

_recent_recipe::~_recent_recipe() = default;

// The parent serves as the window for dialogs; a parent that is not a widget gives nullptr.
QWidget* _recent_recipe::window() const { return qobject_cast<QWidget*>(parent()); }

void _recent_recipe::tellError(const QString& text) const {
    _main_window_prompts::current().tell(window(), QMessageBox::Critical, tr("Error"), text);
}

QAction* _recent_recipe::createRecentActions(const QString& text) {
    auto* action = new QAction(text, this);
    action->setCheckable(true);
    action->setChecked(false);
    action->setVisible(false);
    // Before the group's triggered(): the choice is stored, then announced.
    connect(action, &QAction::triggered, this, &_recent_recipe::recipeRecentAction);
    m_group->addAction(action);
    m_actions.append(action);
    return action;
}

void _recent_recipe::createRecentFileActions(QObject*) {
    // Built-in entries come first and are visible from the start; each one's recipe file is
    // created here so that it exists before it can be picked.
    for (const _recipe_folder::builtIn& recipe : _recipe_folder::builtIns()) {
        QAction* action = createRecentActions(tr(recipe.text));
        action->setVisible(true);
        const QString path = getRecipePath(QString::fromLatin1(recipe.file));
        action->setData(path);
        createDefaultRecipe(path);
    }
    // Makes m_max hidden slots for recent files. updateRecentFileActions finds them from index
    // kFirstRecent of m_actions, which lands on them only when that constant equals the number of
    // built-ins.
    for (int i = 0; i < m_max; ++i) createRecentActions(QString());

    // The separator and the three commands stay outside the group, so checking and menuTriggered
    // never reach them; of these, setEnableMenu changes only m_create.
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    m_actions.append(separator);
    m_create = new QAction(tr("Create &Recipe..."), this);
    connect(m_create, &QAction::triggered, this, &_recent_recipe::createRecipe);
    m_actions.append(m_create);
    auto* load = new QAction(tr("&Load Recipe..."), this);
    connect(load, &QAction::triggered, this, &_recent_recipe::loadRecipe);
    m_actions.append(load);
    m_clear = new QAction(tr("&Clear List"), this);
    connect(m_clear, &QAction::triggered, this, &_recent_recipe::clearList);
    m_actions.append(m_clear);
}

void _recent_recipe::updateRecentFileActions() {
    // The current recipe's fallback refreshes the menu again: once is enough.
    if (m_updating || m_actions.size() < kFirstRecent + m_max) return;
    m_updating = true;
    const QStringList list = QSettings().value(m_key).toStringList();
    // At most m_max stored paths are shown: with 7 stored and m_max at 5, only the first 5 get
    // slots.
    const int shown = std::min(int(list.size()), m_max);
    for (int i = 0; i < shown; ++i) {
        QAction* action = m_actions[kFirstRecent + i];
        action->setText(QString("%1").arg(strippedName(list[i])));
        action->setData(list[i]);
        action->setVisible(true);
    }
    // getDefaultRecipe may call this method again when it falls back; m_updating makes that inner
    // call return at once.
    const QString current = getDefaultRecipe();
    for (QAction* action : m_group->actions()) {
        // Paths are compared without regard to case. Each match also emits recipeChanged through
        // menuTriggered, so a refresh announces the current recipe.
        if (action->data().toString().compare(current, Qt::CaseInsensitive) == 0) {
            action->setChecked(true);
            menuTriggered(action);
        } else {
            action->setChecked(false);
        }
    }
    // Slots past the stored list are hidden, so entries that a shorter list no longer holds stop
    // showing.
    for (int i = kFirstRecent + shown; i < kFirstRecent + m_max; ++i) m_actions[i]->setVisible(false);
    enableClearMenu();
    m_updating = false;
}

void _recent_recipe::addRecentFile(const QString& path) {
    QSettings settings;
    putFirst(settings, path);
    // The path becomes current before the refresh, so the refresh finds it as the recipe to check.
    settings.setValue(_recipe_folder::kCurrentKey, path);
    updateRecentFileActions();
    emit recipeChanged(path);
}

// completeBaseName drops the folder and only the last suffix, so a.b.recipe is shown as a.b.
QString _recent_recipe::strippedName(const QString& path) { return QFileInfo(path).completeBaseName(); }

QString _recent_recipe::getRecipePath(const QString& name) { return _recipe_folder::recipePath(name); }

bool _recent_recipe::createDefaultRecipe(const QString& path) {
    try {
        _recipe_folder::createDefaultRecipe(path);
        return true;
    } catch (const std::exception& e) {
        // Told once: each built-in recipe fails alike in a folder that
        // cannot be written.
        if (!m_write_error_told) tellError(QString::fromUtf8(e.what()));
        m_write_error_told = true;
        return false;
    }
}

QString _recent_recipe::getDefaultRecipe() {
    const QString fast = _recipe_folder::fastRecipePath();
    bool fellBack = false;
    QString current;
    try {
        current = _recipe_folder::currentRecipe(&fellBack);
    } catch (const std::exception&) {
        // The Fast recipe could not be written; say so as its menu does.
        createDefaultRecipe(fast);
        current = fast;
        fellBack = true;
    }
    // A fallback changed the current recipe, so the menu is refreshed to check it. When this call
    // comes from inside a refresh, the m_updating guard makes it do nothing.
    if (fellBack) updateRecentFileActions();
    return current;
}

QStringList _recent_recipe::getRecentRecipes() { return _recipe_folder::knownRecipes(m_key); }

bool _recent_recipe::writeRecipe(const QVector<QString>& operations) {
    const vov::image::_recipe recipe(operations);
    // Said before a name is asked for: the file would not be read back.
    if (const QString problem = recipe.size_problem(); !problem.isEmpty()) {
        tellError(problem);
        return false;
    }
    const QString caption = tr("Save File");
    const QString filter = tr("Recipe files (*.recipe)");
    QString selected;
    const QString path = savePathWithExtension(
        window(), caption,
        _file_dialog_seam::current().get_save_file_name(window(), caption, getRecipePath(QString()), filter, selected),
        filter);
    // An empty path means no file was chosen, and nothing is written.
    if (path.isEmpty()) return false;
    try {
        recipe.writefile(path);
    } catch (const std::exception& e) {
        tellError(QString::fromUtf8(e.what()));
        return false;
    }
    // Only a file that was written enters the recent list and becomes current.
    addRecentFile(path);
    return true;
}

void _recent_recipe::setEnableMenu(bool enable, bool canCreate) {
    // This reaches the built-ins and the recent slots alike; Load and Clear keep their state
    // whatever enable is.
    for (QAction* action : m_group->actions()) action->setEnabled(enable);
    if (m_create) m_create->setEnabled(enable && canCreate);
}

void _recent_recipe::enableClearMenu() {
    if (!m_clear) return;
    const auto visible = std::count_if(m_group->actions().cbegin(), m_group->actions().cend(),
                                       [](const QAction* action) { return action->isVisible(); });
    // When kFirstRecent equals the number of built-ins, which are always visible, more visible
    // group actions than that means at least one recent file is shown. For example, 3 built-ins
    // and 2 recent files give 5 > 3, which enables Clear.
    m_clear->setEnabled(visible > kFirstRecent);
}

void _recent_recipe::createRecipe() {
    recipeCreateDlg dialog(window(), this);
    m_modal->exec(dialog);
}

void _recent_recipe::loadRecipe() {
    const QString path = _file_dialog_seam::current().get_open_file_name(
        window(), tr("Open File"), getRecipePath(QString()), tr("Recipe files (*.recipe);;All files (*.*)"));
    if (path.isEmpty()) return;
    try {
        // Read and translated as the Recipe action will: one that cannot be
        // is said now and does not become current.
        vov::image::r_translate(vov::image::_recipe::readfile(path));
    } catch (const std::exception& e) {
        tellError(QString::fromUtf8(e.what()));
        return;
    }
    addRecentFile(path);
}

void _recent_recipe::clearList() {
    QSettings settings;
    settings.setValue(m_key, QStringList());
    // Clearing also makes the Fast recipe current, so the refresh checks that entry if the menu
    // lists it.
    settings.setValue(_recipe_folder::kCurrentKey, _recipe_folder::fastRecipePath());
    updateRecentFileActions();
}

void _recent_recipe::recipeRecentAction() {
    // sender() is an action only when the call comes through a signal; a direct call stores
    // nothing.
    const auto* action = qobject_cast<QAction*>(sender());
    if (!action) return;
    QSettings().setValue(_recipe_folder::kCurrentKey, action->data().toString());
}

// The action's data is a path, and it is announced whether the action came from a click or from a
// refresh.
void _recent_recipe::menuTriggered(QAction* action) { emit recipeChanged(action->data().toString()); }
