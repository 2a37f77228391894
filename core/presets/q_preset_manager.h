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

#include <functional>

#include <QList>
#include <QString>

#include "core/presets/preset_item.h"

class QPresetManager {
public:
    using e_operation_type = _preset_item::e_operation_type;
    // Asks the user for a file: an open dialog when `open`, else a save
    // dialog; the chosen path, or empty when cancelled.
    using fileChooser = std::function<QString(bool open, const QString& caption, const QString& start,
                                              const QString& filter)>;

    QPresetManager() = default;
    virtual ~QPresetManager() = default;

    void clear() { m_presets.clear(); }

    // The presets file path; its folder is created when missing.
    static QString getPresetsPath();
    static void setPresetsPath(const QString& path);
    // Lets the user choose the presets file of the whole editor, starting in
    // the current one's folder; false, changing nothing, when cancelled.
    static bool choosePresetsPath(bool open, const fileChooser& choose);
    // The same question without making the answer the presets file; empty
    // when cancelled.
    static QString askPresetsPath(bool open, const fileChooser& choose);

    // Replace the list with the valid presets of a file; false, with the list
    // unchanged, when the file cannot be opened, is larger than 64 MiB or is
    // no well-formed XML.
    bool openPresets(const QString& path);
    bool openPresets() { return openPresets(getPresetsPath()); }
    // Writes the whole list to the presets path; false when that fails.
    bool savePresets() const;
    // The same on a thread of its own (background_file_jobs.h): returns at
    // once, and a failure is not reported. Opening and saving presets wait
    // for it first.
    void savePresetsLater() const;

    QList<_preset_item> getPresets() const { return m_presets; }
    // Copies of the presets of a kind, a type, or both, in list order.
    QList<_preset_item> getPresets(enumPresetKindType kind) const;
    QList<_preset_item> getPresets(const e_operation_type& type) const;
    QList<_preset_item> getPresets(const e_operation_type& type, enumPresetKindType kind) const;

    // Edits keyed by (type, description), compared exactly; none saves.
    // Appends a copy; false, changing nothing, when the key is taken.
    bool insertPresetItem(const _preset_item& item);
    // Overwrites the first preset with the key (all fields); false when none.
    bool updatePresetItem(const _preset_item& item);
    // Removes the first preset with the key; false when none.
    bool removePresetItem(const _preset_item& item);

    // Appends the given presets whose kind, name and description no preset of
    // the list (as it was before) has.
    void merge(const QList<_preset_item>& presets);

private:
    template <class Keep>
    QList<_preset_item> select(Keep keep) const;
    qsizetype find(const _preset_item& item) const;

    QList<_preset_item> m_presets;
};
