#pragma once
// One "Merge to HDR" request: which exposures to merge (one custom series, or
// many groups in a batch), whether to align them, which white balance and
// dynamic-range mapping to take, and where batch results go. An operation of
// type 26 whose one step "mergetohdr" carries the choices to the merge
// processing.
//
// The step refers to this object's lists and save configuration by address
// ("files", "save_configuration"): the object that built the step must stay
// alive and unchanged until the merge has finished. Copies carry the same
// addresses.

#include <QFileInfo>
#include <QList>
#include <QString>

#include "core/records/operation_ui.h"
#include "vivirovar/config_params.h"

class mergeHDROperation : public _operation_ui {
public:
    // 0 none, 1 fast, 2 optimal, 3 quality.
    using dynamic_range_type = int;

    mergeHDROperation();
    ~mergeHDROperation() override;

    bool isBatchMerge() const;
    // 0 default, 1 as shot, 2 manual.
    int getWBType() const;
    dynamic_range_type getDynamicRangeType() const;
    QString getCustomFileName() const;
    QList<QString> getOutputFileNames();

    // Rebuilds the one "mergetohdr" step and the description.
    void _convert_params();

    dynamic_range_type m_dynamic_range = 0;
    bool m_align = false;
    int m_wb_type = 0;
    bool m_batch = false;
    QList<QFileInfo> m_files;
    QList<QList<QFileInfo>> m_groups;
    QList<QString> m_output_names;
    QString m_custom_file_name;
    vov::configuration::_config_params m_save_configuration;
    QString m_output_folder;
};
