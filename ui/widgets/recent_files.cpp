/*
 * Fills a derived list's menu with its entry actions and a trailing separator, keeps the stored
 * path list most-recent-first within the maximum, and hides the entries past the stored count.
 */
#include "ui/widgets/recent_files.h"

#include <QAction>
#include <QMenu>

_recent_files::_recent_files(QObject* parent, int maximum, const QString& key)
    : QObject(parent), m_max(maximum), m_key(key) {}

_recent_files::~_recent_files() { qDeleteAll(m_actions); }

void _recent_files::createRecentMenu(QMenu* menu) {
    createRecentFileActions(parent());
    for (QAction* action : m_actions) menu->addAction(action);
    m_separator = menu->addSeparator();
    updateRecentFileActions();
}

// Example with maximum 3: stored [a, b, c] and path c give [c, a, b], which is written; path a
// gives [a, b, c] again, so nothing is written.
void _recent_files::putFirst(QSettings& settings, const QString& path) const {
    const QStringList stored = settings.value(m_key).toStringList();
    QStringList files = stored;
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > m_max) files.removeLast();
    if (files != stored) settings.setValue(m_key, files);
}

void _recent_files::showEntries(int shown) {
    for (int i = shown; i < m_actions.size(); ++i) m_actions[i]->setVisible(false);
    if (m_separator) m_separator->setVisible(shown > 0);
}
