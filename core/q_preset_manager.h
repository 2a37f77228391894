#pragma once
// A list of presets read from and written to the presets file, an XML file
// per user whose path lives in the setting "Settings/Presets" (by default
// "REV Arozezor/presets/presets.xml" under the Documents folder):
//
//   <operations>
//       <operation description="Warm" kind="user" name="Tint" version="..." data="crc">
//           <param name="chroma" value="20"/>
//       </operation>
//   </operations>
//
// There is no long-lived manager: each user makes one, opens the file, edits
// its own copy and saves it back; the last one to save wins. An entry whose
// checksum or operation name does not match is dropped on reading.

#include <QList>
#include <QString>

#include "core/preset_item.h"

class QPresetManager {
public:
    QPresetManager() = default;
    virtual ~QPresetManager() = default;

    void clear() { m_presets.clear(); }

    // The presets file path; its folder is created when missing.
    static QString getPresetsPath();
    static void setPresetsPath(const QString& path);

    // Replace the list with the valid presets of a file; false, with the list
    // unchanged, when the file cannot be opened, is larger than 64 MiB or is
    // no well-formed XML.
    bool openPresets(const QString& path);
    bool openPresets() { return openPresets(getPresetsPath()); }
    // Writes the whole list to the presets path; false when that fails.
    bool savePresets() const;

    QList<_preset_item> getPresets() const { return m_presets; }

    // Appends the given presets whose kind, name and description no preset of
    // the list (as it was before) has.
    void merge(const QList<_preset_item>& presets);

private:
    QList<_preset_item> m_presets;
};
