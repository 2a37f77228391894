#pragma once
// The File menu's recently opened or saved images, newest first, stored
// under the list's settings key. An entry reads "&1 /full/path.jpg" (paths
// over 60 characters are cut to 60 and "..."), carries the full path as its
// data and triggers the owner's _open_recent_file_slot().

#include "ui/widgets/recent_files.h"

class _recent_files_images : public _recent_files {
    Q_OBJECT
public:
    _recent_files_images(QObject* parent, int maximum, const QString& key);

    // Enables or disables every entry (off while an operation dialog is up).
    void setEnableMenu(bool enable);

public slots:
    // The path moves to (or enters at) the front; the oldest entries past
    // the maximum drop.
    void addRecentFile(const QString& path) override;
    QString strippedName(const QString& path) override;
    void updateRecentFileActions() override;
    void createRecentFileActions(QObject* owner) override;
};
