/*
 * Builds the chooser that QPresetManager takes: a lambda that asks the file-dialog seam for an
 * open or a save path, and passes a save path through savePathWithExtension with the same filter.
 */
#include "ui/presets/presets_file_chooser.h"

#include "ui/files/file_dialog_seam.h"
#include "ui/files/save_path_extension.h"

QPresetManager::fileChooser presetsFileChooser() {
    return [](bool open, const QString& caption, const QString& start, const QString& filter) {
        // The seam is looked up on each call, not when the chooser is built, so a seam made
        // current later is the one used.
        const _file_dialog_seam& dialogs = _file_dialog_seam::current();
        if (open) return dialogs.get_open_file_name(nullptr, caption, start, filter);
        QString selected;
        return savePathWithExtension(nullptr, caption,
                                     dialogs.get_save_file_name(nullptr, caption, start, filter, selected), filter);
    };
}
