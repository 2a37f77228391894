/*
 * Merges another presets file into the user's presets from the command line. The source is read
 * first, and the path may change next. The user's list then gains the source's new presets and is
 * saved.
 */
#include "core/presets/preset_merge.h"

#include "core/presets/q_preset_manager.h"

bool isPresetMerge(const QStringList& args) {
    return args.size() > 2 && args[1].compare(QStringLiteral("-preset_merge"), Qt::CaseInsensitive) == 0;
}

int runPresetMerge(const QStringList& args) {
    QPresetManager source;
    if (!source.openPresets(args[2])) return -1;
    // setPresetsPath stores the path in the settings, so getPresetsPath, and with it savePresets,
    // uses the new file.
    if (args.size() == 4) QPresetManager::setPresetsPath(args[3] + QStringLiteral("/REV Arozezor/presets/presets.xml"));
    QPresetManager user;
    user.openPresets();  // a missing or unreadable file leaves the list empty
    user.merge(source.getPresets());
    return user.savePresets() ? 0 : -1;
}
