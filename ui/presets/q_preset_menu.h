#pragma once
// The Presets drop-down of an operation dialog: "Add preset", "Default",
// "Recent" (once the operation's dialog was confirmed with OK) and the
// operation's constant and then user presets, each by its description.
//
// The menu talks to its parent dialog through three signals connected at
// construction to the parent's slots of the same names (the parent must have
// them): presetApply(const _preset_item&), presetCreate(_preset_item&) (the
// parent fills the preset's parameters before the emit returns) and
// presetDefault(). It keeps its own copy of the presets file, taken when the
// menu is built; before it writes, it reads the file again, so presets that
// another editor process saved meanwhile are kept.
//
// Each action's data says what it does: 1 add, 2 default, 3 recent, 4 + i
// the i-th listed preset.

#include <QList>
#include <QMenu>

#include "core/presets/q_preset_manager.h"

class modalRunner;

class QPresetMenu : public QMenu {
    Q_OBJECT

public:
    using e_operation_type = _preset_item::e_operation_type;

    explicit QPresetMenu(QWidget* parent);
    ~QPresetMenu() override;

    // (Re)builds the menu for the operation from the presets file.
    void createMenu(const e_operation_type& type);
    // Stores the parent's current values as the operation's recent preset.
    void saveRecentPreset();
    void setEnableAddItem(bool enabled);
    // Takes "Add preset" out of the menu until the next createMenu.
    void RemoveAddItemMenu();

    e_operation_type type() const { return m_type; }
    const QList<_preset_item>& listedPresets() const { return m_listed; }
    QAction* addAction() const { return m_addAction; }
    // How the name prompt and the warning run (QDialog::exec by default).
    void setModalRunner(modalRunner& runner) { m_modal = &runner; }

public slots:
    void menuClicked(QAction* action);

signals:
    void presetApply(const _preset_item& preset);
    void presetCreate(_preset_item& preset);
    void presetDefault();

private:
    enum actionData { ADD = 1, DEFAULT = 2, RECENT = 3, FIRST_LISTED = 4 };
    void addNamedPreset();
    // Replaces the entries with those of the operation's presets in the
    // manager. The action being triggered may be among the old ones (a
    // preset was just added), so they go once control is back in the event
    // loop.
    void buildMenu();
    // The presets file as it is now; the list of the last rebuild when the
    // file cannot be read.
    void reloadManager();

    QPresetManager m_manager;
    e_operation_type m_type = e_operation_type::OT_NONE;
    QList<_preset_item> m_listed;
    _preset_item m_recent{e_operation_type::OT_NONE};
    QAction* m_addAction = nullptr;
    modalRunner* m_modal;
};
