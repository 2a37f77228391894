/*
 * Extends _recent_files for images. A fixed set of hidden actions is created up front, then filled
 * from the path list stored in QSettings whenever that list changes. Each action carries its full
 * path as data and triggers the owner's slot.
 */
#include "ui/window/recent_files_images.h"

#include <algorithm>

#include <QAction>
#include <QFileInfo>
#include <QSettings>

namespace {
// Longest path text shown in an entry before it is cut.
constexpr int kLongestShown = 60;
}

_recent_files_images::_recent_files_images(QObject* parent, int maximum, const QString& key)
    : _recent_files(parent, maximum, key) {}

void _recent_files_images::createRecentFileActions(QObject* owner) {
    // Exactly m_max actions, all hidden until updateRecentFileActions fills them.
    for (int i = 0; i < m_max; ++i) {
        auto* action = new QAction(this);
        action->setVisible(false);
        connect(action, SIGNAL(triggered()), owner, SLOT(_open_recent_file_slot()));
        m_actions.append(action);
    }
}

void _recent_files_images::addRecentFile(const QString& path) {
    {
        // This QSettings is destroyed at the closing brace, so the list is written before the
        // update reads it through a new QSettings.
        QSettings settings;
        putFirst(settings, path);
    }  // written here, before the entries read the list again
    updateRecentFileActions();
}

QString _recent_files_images::strippedName(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // The length test uses the absolute path, but the cut uses the path as given: for a
    // 75-character path the entry shows its first 60 characters and "...", 63 in all.
    if (absolute.size() > kLongestShown) return QString("%1...").arg(path.left(kLongestShown));
    return absolute;
}

void _recent_files_images::updateRecentFileActions() {
    const QStringList files = QSettings().value(m_key).toStringList();
    // The entries shown are the smallest of the stored list, the maximum and the actions made; for
    // example, 3 stored paths with a maximum of 8 show 3.
    const int shown = std::min<int>(std::min<qsizetype>(files.size(), m_max), m_actions.size());
    for (int i = 0; i < shown; ++i) {
        // The leading "&1", "&2" and so on make the digit the entry's keyboard mnemonic.
        m_actions[i]->setText(QString("&%1 %2").arg(i + 1).arg(strippedName(files[i])));
        m_actions[i]->setData(files[i]);
        m_actions[i]->setVisible(true);
    }
    showEntries(shown);
}

void _recent_files_images::setEnableMenu(bool enable) {
    for (QAction* action : m_actions) action->setEnabled(enable);
}
