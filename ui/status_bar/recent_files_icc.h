#pragma once
// The recently used monitor profiles of the status bar's profile menu.
//
// The list lives under "ICC Profiles/ICCProfilesList" and the current choice
// under "Settings/ICC Profile", both through _cms_profile. Entries show the
// profile's base name, are checkable in one exclusive group (the current
// profile is checked) and trigger the owner's color_profile_slot(). The
// display's default profile keeps its place at the end of the list; every
// other profile enters at the front.

#include "ui/widgets/recent_files.h"

class QActionGroup;

class _recent_files_icc : public _recent_files {
    Q_OBJECT
public:
    _recent_files_icc(QObject* parent, int maximum);

    // The default monitor profile, when the stored list is empty.
    void addDefRecentFile();

    QActionGroup* group() const { return m_group; }

public slots:
    // Stores the list and the path as the current profile, updates the
    // menu and emits colorspaceChanged().
    void addRecentFile(const QString& path) override;
    QString strippedName(const QString& path) override;
    void updateRecentFileActions() override;
    void createRecentFileActions(QObject* owner) override;
    // Leaves only the default profile, which becomes the current one.
    void _clear_list_slot();

signals:
    void colorspaceChanged();

private:
    QActionGroup* m_group;
};
