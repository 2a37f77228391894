/*
 * Keeps the profile menu's recent list in step with the list _cms_profile stores. addRecentFile
 * reorders and stores that list, updateRecentFileActions copies it into the pre-built checkable
 * actions, and the clear slot leaves only the default profile.
 */
#include "ui/status_bar/recent_files_icc.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>

#include "core/display/cms_profile.h"

namespace {
const char* const kProfileListKey = "ICC Profiles/ICCProfilesList";
}

_recent_files_icc::_recent_files_icc(QObject* parent, int maximum)
    : _recent_files(parent, maximum, kProfileListKey), m_group(new QActionGroup(parent)) {
    m_group->setExclusive(true);
}

// Builds m_max hidden actions up front, which updateRecentFileActions later fills and shows. The
// owner must offer a color_profile_slot() slot, since the connection is made by name.
void _recent_files_icc::createRecentFileActions(QObject* owner) {
    for (int i = 0; i < m_max; ++i) {
        auto* action = new QAction(owner);
        action->setCheckable(true);
        action->setChecked(false);
        action->setVisible(false);
        connect(action, SIGNAL(triggered()), owner, SLOT(color_profile_slot()));
        m_group->addAction(action);
        m_actions.append(action);
    }
}

void _recent_files_icc::addRecentFile(const QString& path) {
    QStringList files = _cms_profile::getMonitorProfileList();
    files.removeAll(path);
    // Take m_max 10 and ten stored entries: index 8 is removed until nine remain, then the path is
    // prepended, which gives ten again with the default still last.
    if (path.compare(_cms_profile::getDefaultMonitorProfileName(), Qt::CaseInsensitive) != 0) {
        // The last entry, normally the default profile, stays put.
        while (files.size() > m_max - 1) files.removeAt(m_max - 2);
        files.prepend(path);
    } else {
        // The default profile, matched case-insensitively, goes to the end instead of the front.
        files.append(path);
    }
    _cms_profile::setMonitorProfileList(path, files);
    updateRecentFileActions();
    emit colorspaceChanged();
}

QString _recent_files_icc::strippedName(const QString& path) { return QFileInfo(path).baseName(); }

void _recent_files_icc::updateRecentFileActions() {
    const QStringList files = _cms_profile::getMonitorProfileList();
    const QString current = _cms_profile::getCurrentMonitorProfileName();
    // Never more entries than the stored list, m_max or the built actions.
    const int shown = std::min<int>(std::min<qsizetype>(files.size(), m_max), m_actions.size());
    for (int i = 0; i < shown; ++i) {
        m_actions[i]->setText(QString("%1").arg(strippedName(files[i])));
        m_actions[i]->setData(files[i]);
        m_actions[i]->setVisible(true);
        m_actions[i]->setChecked(files[i].compare(current, Qt::CaseInsensitive) == 0);
    }
    showEntries(shown);
}

void _recent_files_icc::addDefRecentFile() {
    if (_cms_profile::getMonitorProfileList().isEmpty()) addRecentFile(_cms_profile::getDefaultMonitorProfileName());
}

void _recent_files_icc::_clear_list_slot() {
    _cms_profile::clearMonitorProfile();
    addDefRecentFile();
}
