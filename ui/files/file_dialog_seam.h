#pragma once
// The modal open-file dialog as a replaceable service.
//
// Code that asks the user for a file calls
// _file_dialog_seam::current().get_open_file_name(...) instead of
// QFileDialog directly; the default shows QFileDialog::getOpenFileName, and
// tests install a double that records the arguments and answers at once:
//
//   _file_dialog_seam::install(&recorder);   // not owned
//   ...
//   _file_dialog_seam::install(nullptr);     // QFileDialog again

#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;

class _file_dialog_seam {
public:
    virtual ~_file_dialog_seam();

    // The chosen path, or empty when the user cancels.
    virtual QString get_open_file_name(QWidget* parent, const QString& caption,
                                       const QString& dir, const QString& filter) const = 0;
    // The same with one entry of `filter` preselected (empty: the first);
    // by default the preselection is dropped.
    virtual QString get_open_file_name_preselected(QWidget* parent, const QString& caption,
                                                   const QString& dir, const QString& filter,
                                                   const QString& preselected) const;

    // The modal save-file dialog with `filter`'s entry `selected` chosen
    // (empty: the first); the chosen path, with `selected` made the entry the
    // user left chosen, or empty when cancelled. By default nothing is chosen.
    virtual QString get_save_file_name(QWidget* parent, const QString& caption,
                                       const QString& proposed, const QString& filter,
                                       QString& selected) const;

    // The modal folder chooser (Qt's own widget dialog, folders only,
    // symbolic links left unresolved) starting at `dir`; the chosen folder,
    // or empty when cancelled. By default nothing is chosen.
    virtual QString get_existing_directory(QWidget* parent, const QString& caption, const QString& dir) const;

    // The modal choice of several existing files (Qt's own widget dialog)
    // with `filter`'s entry `preselected` chosen; a non-empty `state` (from
    // an earlier accepted run) is restored before the dialog shows, and on
    // acceptance `state` is replaced by the dialog's new one. The chosen
    // paths, names typed that the chosen filter hides included
    // (chosenFiles), or none when cancelled. By default nothing is chosen.
    virtual QStringList get_open_file_names(QWidget* parent, const QString& caption, const QString& filter,
                                            const QString& preselected, QByteArray& state) const;

    // The modal choice of several existing files starting in `dir`, with
    // `filter`'s entry `preselected` chosen and the filters' patterns hidden
    // (Qt's own widget dialog); the chosen paths, names typed that the chosen
    // filter hides included (chosenFiles), or none when cancelled. By
    // default nothing is chosen.
    virtual QStringList get_open_file_names_in(QWidget* parent, const QString& caption, const QString& dir,
                                               const QString& filter, const QString& preselected) const;
    // The installed dialog, or QFileDialog's when none is installed.
    static const _file_dialog_seam& current();
    // Installs dialog (kept by the caller); null restores QFileDialog's.
    static void install(const _file_dialog_seam* dialog);
};
