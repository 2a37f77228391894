#pragma once
// The first cell of a presets manager row: the operation's name and icon,
// carrying the preset the row stands for (of type 0 until set).

#include <QTableWidgetItem>

#include "core/presets/preset_item.h"

class QPresetTableItem : public QTableWidgetItem {
public:
    explicit QPresetTableItem(const QString& text);

    _preset_item getPreset() const { return m_preset; }
    void setPreset(const _preset_item& preset) { m_preset = preset; }

private:
    _preset_item m_preset;
};
