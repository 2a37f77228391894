/*
 * Holds Qt's default implementation of the file-dialog seam and the pointer that replaces it.
 * current() returns the installed object when one is set, else a function-local Qt-backed instance
 * created on first use. install only stores the pointer, so the caller keeps its object alive
 * until it installs null again. The base class's non-pure methods answer as if the user cancelled
 * or chose nothing, so a double need only override the calls it expects.
 */
#include "ui/files/file_dialog_seam.h"

#include <QFileDialog>

#include "ui/files/chosen_files.h"

namespace {

// Each method opens a modal Qt dialog and returns only once the user has closed it.
class _qt_file_dialog : public _file_dialog_seam {
public:
    QString get_open_file_name(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter) const override {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    }
    QString get_open_file_name_preselected(QWidget* parent, const QString& caption,
                                           const QString& dir, const QString& filter,
                                           const QString& preselected) const override {
        // Qt's static call takes a non-const pointer for the preselection, so it is copied; the
        // filter the user leaves chosen is not passed back.
        QString selected = preselected;
        return QFileDialog::getOpenFileName(parent, caption, dir, filter, &selected);
    }
    QString get_save_file_name(QWidget* parent, const QString& caption, const QString& proposed,
                               const QString& filter, QString& selected) const override {
        // `selected` is both the preselection going in and, after return, the filter the user left
        // chosen.
        return QFileDialog::getSaveFileName(parent, caption, proposed, filter, &selected);
    }
    QString get_existing_directory(QWidget* parent, const QString& caption, const QString& dir) const override {
        return QFileDialog::getExistingDirectory(
            parent, caption, dir,
            QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks | QFileDialog::DontUseNativeDialog);
    }
    QStringList get_open_file_names(QWidget* parent, const QString& caption, const QString& filter,
                                    const QString& preselected, QByteArray& state) const override {
        // Qt's widget dialog: its saved state restores the folder, the view
        // and the chosen filter alike.
        QFileDialog dialog(parent, caption);
        // The widget dialog is needed so that chosenFiles can find its name field and saveState
        // and restoreState act on it.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setNameFilter(filter);
        dialog.selectNameFilter(preselected);
        // The state is restored after the filter is preselected, so a filter kept in the state
        // wins over `preselected`.
        if (!state.isEmpty()) dialog.restoreState(state);
        if (dialog.exec() != QDialog::Accepted) return {};
        // The state is saved only on acceptance; a cancelled run leaves the caller's state as it
        // was.
        state = dialog.saveState();
        // With the names typed that the chosen filter hides.
        return chosenFiles(dialog);
    }
    QStringList get_open_file_names_in(QWidget* parent, const QString& caption, const QString& dir,
                                       const QString& filter, const QString& preselected) const override {
        QFileDialog dialog(parent, caption, dir);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setNameFilter(filter);
        // Unlike get_open_file_names, an empty preselection leaves Qt's own first-filter choice in
        // place.
        if (!preselected.isEmpty()) dialog.selectNameFilter(preselected);
        if (dialog.exec() != QDialog::Accepted) return {};
        // With the names typed that the chosen filter hides.
        return chosenFiles(dialog);
    }
};

// Not owned; null means the Qt-backed instance answers.
const _file_dialog_seam* g_installed = nullptr;

}  // namespace

_file_dialog_seam::~_file_dialog_seam() = default;

QString _file_dialog_seam::get_open_file_name_preselected(QWidget* parent, const QString& caption,
                                                          const QString& dir, const QString& filter,
                                                          const QString&) const {
    // The base drops the preselection and falls back to the plain call, so a double with only
    // get_open_file_name overridden also serves this call.
    return get_open_file_name(parent, caption, dir, filter);
}

QString _file_dialog_seam::get_save_file_name(QWidget*, const QString&, const QString&,
                                              const QString&, QString&) const {
    return QString();
}

QString _file_dialog_seam::get_existing_directory(QWidget*, const QString&, const QString&) const {
    return QString();
}

QStringList _file_dialog_seam::get_open_file_names(QWidget*, const QString&, const QString&, const QString&,
                                                   QByteArray&) const {
    return {};
}

QStringList _file_dialog_seam::get_open_file_names_in(QWidget*, const QString&, const QString&, const QString&,
                                                      const QString&) const {
    return {};
}

const _file_dialog_seam& _file_dialog_seam::current() {
    static const _qt_file_dialog qt;
    return g_installed ? *g_installed : qt;
}

void _file_dialog_seam::install(const _file_dialog_seam* dialog) { g_installed = dialog; }
