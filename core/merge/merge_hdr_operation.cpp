/*
 * Holds the merge dialog's choices and turns them into the operation's single "mergetohdr" step
 * plus its description. The step keeps copies of the flags and numbers, but only the addresses of
 * the lists and the save configuration, so _convert_params must run again after any flag changes.
 */
#include "core/merge/merge_hdr_operation.h"

mergeHDROperation::mergeHDROperation()
    : _operation_ui(vov::ui::common_types::_operation_type::OT_MERGE_TO_HDR) {}

mergeHDROperation::~mergeHDROperation() = default;

bool mergeHDROperation::isBatchMerge() const { return m_batch; }

int mergeHDROperation::getWBType() const { return m_wb_type; }

mergeHDROperation::dynamic_range_type mergeHDROperation::getDynamicRangeType() const { return m_dynamic_range; }

QString mergeHDROperation::getCustomFileName() const { return m_custom_file_name; }

QList<QString> mergeHDROperation::getOutputFileNames() { return m_output_names; }

void mergeHDROperation::_convert_params() {
    // Clearing first keeps exactly one step, however often this is called.
    m_steps.clear();
    vov::configuration::_config_params params;
    params.set_bool("align_source_images", m_align);
    // A custom merge passes only "files", pointing at m_files. Its step therefore has no
    // "save_configuration" and no "output_folder".
    if (m_batch) {
        params.set_pointer("save_configuration", &m_save_configuration);
        params.set_pointer("files", &m_groups);
        params.set_string("output_folder", m_output_folder.toStdWString());
    } else {
        params.set_pointer("files", &m_files);
    }
    params.set_int("wb_type", m_wb_type);
    params.set_int("dynamic_range_mapping", m_dynamic_range);
    m_steps.append(_operation_lib("mergetohdr", params));

    // Index 0 is never read. For example, m_dynamic_range 2 gives "Dynamic Range Mapping Optimal",
    // while 0 or any value outside 1..3 gives "Dynamic Range Mapping " with its trailing space.
    static const char* const k_mapping_names[] = {"", "Fast", "Optimal", "Quality"};
    const bool named = m_dynamic_range >= 1 && m_dynamic_range <= 3;
    m_description = QString("Dynamic Range Mapping ") + (named ? k_mapping_names[m_dynamic_range] : "");
}
