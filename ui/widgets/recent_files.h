#pragma once
// Base of the editor's most-recently-used menus (images, monitor profiles,
// recipes).
//
// A list owns a fixed number of menu actions, filled from a string list kept
// in the user's settings; the entries past the stored list stay hidden, and
// a separator after them shows only when there is an entry. A derived list
// says how to add a path, how a path reads in the menu and how its actions
// are made and wired:
//
//   _recent_files_images recent(window, 10, "Recent Files/recentFileList");
//   recent.createRecentMenu(fileMenu);   // once
//   recent.addRecentFile(path);          // front of the list, menu updated
//
// Entries are never checked for existence: a vanished file stays listed
// until its owner fails to open it.

#include <QList>
#include <QObject>
#include <QSettings>
#include <QString>

class QAction;
class QMenu;

class _recent_files : public QObject {
    Q_OBJECT
public:
    _recent_files(QObject* parent, int maximum, const QString& key);
    // Deletes every entry action, whoever its Qt parent is.
    ~_recent_files() override;

    // createRecentFileActions(parent()), the entries and a separator into
    // menu, then updateRecentFileActions().
    void createRecentMenu(QMenu* menu);

    int maximum() const { return m_max; }
    const QString& key() const { return m_key; }
    const QList<QAction*>& actions() const { return m_actions; }
    QAction* separator() const { return m_separator; }

public slots:
    virtual void addRecentFile(const QString& path) = 0;
    virtual QString strippedName(const QString& path) = 0;
    virtual void updateRecentFileActions() = 0;
    virtual void createRecentFileActions(QObject* owner) = 0;

protected:
    // Shows the first `shown` entries' separator, hides the rest.
    void showEntries(int shown);
    // Moves path to (or enters it at) the front of the list stored under
    // the key, dropping the oldest entries past the maximum. The settings
    // are written only when that changes the list: each write of the file
    // is synced to disk, and every edit names the document's file again.
    void putFirst(QSettings& settings, const QString& path) const;

    int m_max;
    QString m_key;
    QList<QAction*> m_actions;
    QAction* m_separator = nullptr;
};
