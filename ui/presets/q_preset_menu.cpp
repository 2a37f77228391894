/*
 * Builds an operation's Presets menu from a QPresetManager copy of the presets file, and turns
 * each triggered action into a signal to the parent dialog according to the action's integer data.
 * createMenu must run first, because it sets the operation type and reads the file that buildMenu
 * lays out. Adding a named or a recent preset reads the file again through reloadManager, inserts
 * the preset into that copy and writes it back.
 */
#include "ui/presets/q_preset_menu.h"

#include "ui/presets/add_preset_dlg.h"
#include "ui/dialogs/custom_message_box.h"
#include "ui/dialogs/modal_runner.h"

QPresetMenu::QPresetMenu(QWidget* parent) : QMenu(parent), m_modal(&modalRunner::standard()) {
    // These connections are string-based, so a parent without slots of these names is only found
    // out at run time, where the connection fails and the signal reaches nothing.
    connect(this, SIGNAL(presetApply(_preset_item)), parent, SLOT(presetApply(_preset_item)));
    connect(this, SIGNAL(presetCreate(_preset_item&)), parent, SLOT(presetCreate(_preset_item&)));
    connect(this, SIGNAL(presetDefault()), parent, SLOT(presetDefault()));
    connect(this, &QMenu::triggered, this, &QPresetMenu::menuClicked);
}

QPresetMenu::~QPresetMenu() = default;

void QPresetMenu::createMenu(const e_operation_type& type) {
    m_type = type;
    m_manager.clear();
    m_manager.openPresets();  // an unreadable file leaves the manager empty
    buildMenu();
}

void QPresetMenu::buildMenu() {
    for (QAction* action : actions()) {
        removeAction(action);
        // Only actions this menu owns are deleted; an action added from elsewhere is just taken
        // out of the menu.
        if (action->parent() == this) action->deleteLater();
    }
    m_listed.clear();

    m_addAction = QMenu::addAction(tr("Add preset"));
    m_addAction->setData(ADD);
    addSeparator();
    QMenu::addAction(tr("Default"))->setData(DEFAULT);

    const QList<_preset_item> recent = m_manager.getPresets(m_type, PKT_RECENT);
    if (!recent.isEmpty()) {
        QMenu::addAction(tr("Recent"))->setData(RECENT);
        // Only the first recent preset the manager returns for the operation backs the Recent
        // entry.
        m_recent = recent.front();
    }
    // Listed presets are numbered from 4 in m_listed's order. With two constant presets and one
    // user preset, the constants get 4 and 5 and the user preset gets 6.
    int next = FIRST_LISTED;
    for (const enumPresetKindType kind : {PKT_CONST, PKT_USER}) {
        for (const _preset_item& item : m_manager.getPresets(m_type, kind)) {
            QMenu::addAction(item.get_description())->setData(next++);
            m_listed.append(item);
        }
    }
}

void QPresetMenu::menuClicked(QAction* action) {
    if (!action) return;
    const int data = action->data().toInt();
    switch (data) {
    case ADD:
        addNamedPreset();
        return;
    case DEFAULT:
        emit presetDefault();
        return;
    case RECENT:
        emit presetApply(m_recent);
        return;
    default:
        // The bounds check makes data outside 4 to 3 + size trigger nothing, for example 0 from an
        // action whose data is empty.
        if (data >= FIRST_LISTED && data - FIRST_LISTED < m_listed.size()) emit presetApply(m_listed[data - FIRST_LISTED]);
        return;
    }
}

void QPresetMenu::addNamedPreset() {
    addPresetDlg prompt(parentWidget());
    if (m_modal->exec(prompt) != QDialog::Accepted) return;
    const QString name = prompt.getPresetName();
    _preset_item preset(m_type);
    preset.set_kind(PKT_USER);
    preset.set_description(name);
    emit presetCreate(preset);
    // The file is read again just before the insert, so the duplicate test sees presets saved
    // since the menu was built.
    reloadManager();
    // A false result is taken to mean the name is already in use, which leads to the warning
    // below.
    if (m_manager.insertPresetItem(preset)) {
        // The list just written is the file's: the menu is built from it
        // without reading the file again. A file that cannot be written
        // fails silently, and the menu then shows what the file holds.
        if (m_manager.savePresets())
            buildMenu();
        else
            createMenu(m_type);
        return;
    }
    CustomMessageBox warning(QMessageBox::Warning, tr("Warning"), tr("Preset named %1 already exists").arg(name),
                             QMessageBox::Ok, this, Qt::Dialog);
    m_modal->exec(warning);
}

void QPresetMenu::saveRecentPreset() {
    _preset_item preset(m_type);
    emit presetCreate(preset);
    preset.set_kind(PKT_RECENT);
    reloadManager();
    // When updatePresetItem finds nothing to update, the preset is inserted instead.
    if (!m_manager.updatePresetItem(preset)) m_manager.insertPresetItem(preset);
    m_manager.savePresetsLater();  // the OK does not wait for the disk; a failure is silent
}

void QPresetMenu::reloadManager() {
    QPresetManager current;
    // The copy is replaced only when the read succeeds, so a failed read keeps the previous list
    // rather than an empty one.
    if (current.openPresets()) m_manager = current;
}

void QPresetMenu::setEnableAddItem(bool enabled) {
    if (m_addAction) m_addAction->setEnabled(enabled);
}

void QPresetMenu::RemoveAddItemMenu() {
    // The action is not deleted, and m_addAction still points to it, so setEnableAddItem keeps
    // working on it.
    if (m_addAction) removeAction(m_addAction);
}
