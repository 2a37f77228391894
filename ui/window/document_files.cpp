/*
 * Carries out the file steps of _edited_document that involve the user. The file to open is chosen
 * through _open_dialog_helper, the close questions and errors go through _main_window_prompts, and
 * Save As uses _file_dialog_seam. Every save ends in the private save(path, settings): the
 * document prepares the parameters, the window's runner runs an imageSaveTask, and only on success
 * are the saved name recorded and the savedAs callback called. The last folders and file type are
 * kept in QSettings.
 */
#include "ui/window/document_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include "core/document/edited_document.h"
#include "core/files/supported_file_formats.h"
#include "task/image_save_task.h"
#include "ui/files/file_dialog_seam.h"
#include "ui/files/save_path_extension.h"
#include "ui/window/main_window_prompts.h"
#include "ui/files/open_dialog_helper.h"

using vov::ui::common_types::e_wb_type;

namespace {

// Translates under the MainWindow context, so these strings share the window's translations.
QString tr(const char* text) { return QCoreApplication::translate("MainWindow", text); }

QString picturesFolder() { return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation); }

}  // namespace

documentFiles::documentFiles(_edited_document& document, QWidget& parent, runner run,
                             std::function<void(const QString&)> savedAs)
    : m_document(document), m_parent(parent), m_run(std::move(run)), m_savedAs(std::move(savedAs)) {}

bool documentFiles::chooseToOpen(QString& path, e_wb_type& wb) const {
    QSettings settings;
    const QString folder =
        QDir::toNativeSeparators(settings.value("Settings/lastOpenImgDir", picturesFolder()).toString());
    // The dialog's remembered type is a static member. It is seeded here from the settings and
    // written back after the dialog, whether or not a file was chosen.
    _open_dialog_helper::last_type = settings.value("Settings/lastFileType", int(FT_NO_TYPE)).toInt();
    _open_dialog_helper helper;
    helper.setOpenPath(folder);
    const bool chosen = helper.open(path);
    if (chosen) wb = e_wb_type(helper.get_wb_type());
    QSettings().setValue("Settings/lastFileType", _open_dialog_helper::last_type);
    return chosen;
}

bool documentFiles::mayClose(bool balancing) {
    const _main_window_prompts& prompts = _main_window_prompts::current();
    // During a manual white balance no save is offered, and only Yes allows the close.
    if (balancing)
        return prompts.ask(&m_parent, tr("Information"), tr("Would you like to cancel and close the image?"),
                           QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    if (!m_document.isModified()) return true;
    const auto answer = prompts.ask(&m_parent, tr("Information"), tr("Would you like to save changes before closing?"),
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Yes allows the close only if the save succeeds; Cancel or a dismissed box gives false.
    if (answer == QMessageBox::Yes) return save();
    return answer == QMessageBox::No;
}

bool documentFiles::save() {
    // A document never saved goes to Save As for a name and format. A saved one without stored
    // save parameters gets an error box and is not written.
    if (m_document.savedFileName().isEmpty()) return saveAs();
    if (!m_document.saveParameters().empty()) return save(m_document.currentFileName());
    _main_window_prompts::current().tell(&m_parent, QMessageBox::Critical, QCoreApplication::applicationName(),
                                         tr("Can't save image"));
    // Nothing was saved: closing must not go on as if it had been.
    return false;
}

QString documentFiles::vavFileName(const QString& path) { return QFileInfo(path).baseName() + ".vav"; }

bool documentFiles::saveAs() {
    _supported_file_formats formats(FA_SAVE, FT_NONE);
    const QString folder = QSettings().value("Settings/fileDialogSaveDir", picturesFolder()).toString();
    // The proposal is the current file's base name with .vav, in the last save folder; for example
    // /photos/a.b.tif gives a.vav, because baseName stops at the first dot.
    const QString proposed = QDir(QDir(folder).absolutePath()).filePath(vavFileName(m_document.currentFileName()));
    const QString caption = tr("Save File As");
    QString filter = formats.get_filter(FT_VAV);
    QString chosen = _file_dialog_seam::current().get_save_file_name(&m_parent, caption, proposed,
                                                                     formats.get_filter(true), filter);
    // A name typed without an extension is of the format whose filter was
    // left chosen; the user is asked before a file of that name is replaced.
    if (!chosen.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
        chosen = savePathWithExtension(&m_parent, caption, chosen, filter);
    // An empty name ends Save As with nothing written.
    if (chosen.isEmpty()) return false;
    const auto type = formats.get_type(QFileInfo(chosen).suffix());
    if (type == FT_NONE) {
        QStringList endings;
        // Collects every alias of every savable format, each with a leading dot, to list in the
        // warning.
        for (const _vov_file_type& record : formats.get_file_types())
            for (const QString& alias : record.aliases) endings << "." + alias;
        _main_window_prompts::current().tell(
            &m_parent, QMessageBox::Warning, tr("Warning"),
            tr("The type of file to save cannot be told from the name \"%1\".\n"
               "End the name with one of %2.")
                .arg(QFileInfo(chosen).fileName(), endings.join(", ")));
        return false;
    }
    const QString& saved = m_document.savedFileName();
    // The earlier output options are offered again only when the new file keeps the saved file's
    // extension.
    const bool reuse = !saved.isEmpty() && QFileInfo(saved).suffix() == QFileInfo(chosen).suffix();
    vov::configuration::_config_params settings;
    // BMP needs no options dialog. Every other format asks for options, and a declined dialog ends
    // Save As.
    if (type == FT_BMP)
        settings.set_string("format", L"bmp");
    else if (!_main_window_prompts::current().output_settings(&m_parent, type, reuse, settings))
        return false;
    // The document, its format and the folder change only with a written file.
    if (!save(chosen, settings)) return false;
    QSettings().setValue("Settings/fileDialogSaveDir", QFileInfo(chosen).absolutePath());
    return true;
}

bool documentFiles::save(const QString& path) { return save(path, m_document.saveParameters()); }

bool documentFiles::save(const QString& path, const vov::configuration::_config_params& settings) {
    _historic_image* state = m_document.current();
    if (path.isEmpty() || !state) return false;
    // The document works out the parameters actually written from the path and the requested
    // settings; that same set is recorded on success.
    const vov::configuration::_config_params params = m_document.prepareSave(path, settings);
    imageSaveTask task;
    task.set_params(state, params);
    if (!m_run(&task, tr("Saving image..."))) return false;
    // This runs only after the task succeeds, so a failed write leaves the saved name and
    // parameters unchanged.
    m_document.saved(path, params);
    m_savedAs(path);
    return true;
}
