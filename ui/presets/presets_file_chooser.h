#pragma once
// The presets file chooser of QPresetManager::choosePresetsPath through the
// editor's file-dialog seam (Qt's own dialogs, no parent window); a file to
// save into gets the presets' extension when it was typed without it:
//
//   if (QPresetManager::choosePresetsPath(true, presetsFileChooser())) reload();

#include "core/presets/q_preset_manager.h"

QPresetManager::fileChooser presetsFileChooser();
