#pragma once
// The Open File dialog behind the main window's Open action: the filters of
// the editor's open formats, the last chosen format's filter preselected, and
// for camera raw files the question of how to develop their white balance.
//
//   _open_dialog_helper::last_type = settings "Settings/lastFileType";
//   _open_dialog_helper helper;
//   helper.setOpenPath(folder);
//   QString path;
//   if (helper.open(path)) openImage(path, helper.get_wb_type());
//   settings "Settings/lastFileType" = _open_dialog_helper::last_type;
//
// The dialog and the white-balance question run through their seams
// (_file_dialog_seam, _wb_type_chooser_seam).

#include <QString>
#include <QStringList>

class _open_dialog_helper {
public:
    // The format type (e_vov_file_type) of the last file chosen in any open();
    // it selects the preselected filter. 10 (no type) at first.
    static int last_type;

    _open_dialog_helper();
    virtual ~_open_dialog_helper();

    void setCaption(const QString& caption);
    void setOpenPath(const QString& folder);

    // Runs the dialog; true when a file was chosen and, for a camera raw
    // file, a white balance too. `path` receives the chosen file (null when
    // the dialog was cancelled).
    bool open(QString& path);
    // The white balance chosen for the last raw file (0 until one was).
    int get_wb_type() const;

    // Shows nothing: whether there are files to merge.
    bool open_merge(QStringList& files, const QString& folder);

private:
    int m_wb_type = 0;
    QString m_folder;
    QString m_caption;
};
