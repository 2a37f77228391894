/*
 * Supplies the main window's user prompts: questions, notices, output settings for a save, merging
 * and the start-up dialog. Callers reach them through current(), which returns the object last
 * passed to install() or, while none is set, a built-in default instance.
 */
#include "ui/main_window_prompts.h"

#include "core/supported_file_formats.h"
#include "ui/custom_message_box.h"
#include "ui/start_up_dlg.h"

namespace {

// Not owned here, so an installed object must outlive every call to current() made while it is
// set.
const _main_window_prompts* g_installed = nullptr;

}  // namespace

_main_window_prompts::~_main_window_prompts() = default;

QMessageBox::StandardButton _main_window_prompts::ask(QWidget* parent, const QString& title,
                                                      const QString& text,
                                                      QMessageBox::StandardButtons buttons) const {
    // Uses an information box, so every question shows the information icon.
    return QMessageBox::information(parent, title, text, buttons);
}

void _main_window_prompts::tell(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                const QString& text) const {
    CustomMessageBox box(icon, title, text, QMessageBox::NoButton, parent,
                         Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.exec();
}

bool _main_window_prompts::output_settings(QWidget*, int type, bool,
                                           vov::configuration::_config_params& params) const {
    // The formats' own settings dialogs are not part of the editor yet: a
    // save writes the format with its defaults.
    _supported_file_formats formats(FA_SAVE, FT_NONE);
    // The first save-capable format whose type matches wins; params is then reset and given only
    // that format's extension under "format". With no match, params is left untouched and false is
    // returned.
    for (const auto& record : formats.get_file_types()) {
        if (record.type == type) {
            params = vov::configuration::_config_params();
            params.set_string("format", record.ext.toStdWString());
            return true;
        }
    }
    return false;
}

void _main_window_prompts::merge(QWidget*, const QStringList&, const QStringList&) const {
    // No merge dialog yet: files handed over for a merge are not opened.
}

void _main_window_prompts::welcome(QWidget* parent) const {
    StartUpDlg dialog(parent);
    // The old-style string connections fail only at run time, so parent must provide these slots.
    QObject::connect(&dialog, SIGNAL(openImage()), parent, SLOT(openImage()));
    QObject::connect(&dialog, SIGNAL(startUpDlgStateChanged(bool)), parent, SLOT(startUpDlgStateChanged(bool)));
    dialog.exec();
}

const _main_window_prompts& _main_window_prompts::current() {
    // Built on the first call and used whenever nothing is installed.
    static const _main_window_prompts standard;
    return g_installed ? *g_installed : standard;
}

// Passing nullptr brings back the default.
void _main_window_prompts::install(const _main_window_prompts* prompts) { g_installed = prompts; }
