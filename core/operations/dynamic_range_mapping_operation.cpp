/*
 * Turns a mapping type, given either as an integer or as an operation type, into one library step
 * by looking it up in a table of transformation names and operation types. Both constructors pass
 * the found name to the base step and keep the found operation type, which get_type returns. A
 * type missing from the table falls back to the table's first row.
 */
#include "core/operations/dynamic_range_mapping_operation.h"

#include <iterator>

#include "vivirovar/transform/Wand-contrast.h"
#include "vivirovar/transform/Wand-shl.h"

namespace {

using e_operation_type = vov::ui::common_types::_operation_type::e_operation_type;

struct Mapping {
    const char* transformation;
    e_operation_type type;
};

// Indexed by the mapping type; entry 0 stands for every type without a
// mapping.
constexpr Mapping k_mappings[] = {
    {"", e_operation_type::OT_NONE},
    {vov::transformation::_wand_contrast::m_name, e_operation_type::OT_DYNAMIC_RANGE_MAPPING_FAST},
    {vov::transformation::_wand_contrast3::m_name, e_operation_type::OT_DYNAMIC_RANGE_MAPPING_OPTIMAL},
    {vov::transformation::_wand_shl3::m_name, e_operation_type::OT_DYNAMIC_RANGE_MAPPING_QUALITY},
};

// Integers that are negative or at least the table size fall to row 0. For example, 4 or -1 give
// OT_NONE, while 2 gives row 2.
const Mapping& mapping_of(int type) {
    constexpr int count = int(std::size(k_mappings));
    return k_mappings[type > 0 && type < count ? type : 0];
}

// A linear search. OT_NONE matches row 0 itself, and an unlisted type returns row 0 as well.
const Mapping& mapping_of(e_operation_type type) {
    for (const Mapping& m : k_mappings)
        if (m.type == type) return m;
    return k_mappings[0];
}

}  // namespace

dynamicRangeMappingOperation::dynamicRangeMappingOperation(const dynamic_range_type& type)
    : _operation_lib(mapping_of(type).transformation), m_type(mapping_of(type).type) {}

dynamicRangeMappingOperation::dynamicRangeMappingOperation(const e_operation_type& type)
    : _operation_lib(mapping_of(type).transformation), m_type(mapping_of(type).type) {}

dynamicRangeMappingOperation::~dynamicRangeMappingOperation() = default;

e_operation_type dynamicRangeMappingOperation::get_type() const { return m_type; }
