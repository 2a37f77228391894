#pragma once
// The command line "-preset_merge <presets file> [<folder>]": merges the
// presets of another file into the user's presets without opening a window.
// With a folder, the user's presets file becomes
// <folder>/REV Arozezor/presets/presets.xml from then on.
//
//   if (isPresetMerge(args)) return runPresetMerge(args);   // 0 or -1

#include <QStringList>

// args[0] is the program; the switch must be args[1] (any case), followed by
// at least the presets file.
bool isPresetMerge(const QStringList& args);

// 0 when the merged presets were saved; -1 when the source file cannot be
// read or the save fails (the user's presets are then left as they were).
int runPresetMerge(const QStringList& args);
