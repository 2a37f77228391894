/*
 * Builds the chooser QPresetManager takes: a lambda that asks the current file-dialog seam for an
 * open or a save path and returns the seam's answer without any change.
 */
#include "ui/presets_file_chooser.h"

#include "ui/file_dialog_seam.h"

QPresetManager::fileChooser presetsFileChooser() {
    return [](bool open, const QString& caption, const QString& start, const QString& filter) {
        const _file_dialog_seam& dialogs = _file_dialog_seam::current();
        return open ? dialogs.get_open_file_name(nullptr, caption, start, filter)
                    : dialogs.get_save_file_name(nullptr, caption, start, filter, QString());
    };
}
