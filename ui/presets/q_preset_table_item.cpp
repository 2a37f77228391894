/*
 * Creates the cell with its text and a placeholder preset of operation type 0 until setPreset
 * replaces it.
 */
#include "ui/presets/q_preset_table_item.h"

QPresetTableItem::QPresetTableItem(const QString& text)
    : QTableWidgetItem(text), m_preset(_preset_item::e_operation_type(0)) {}
