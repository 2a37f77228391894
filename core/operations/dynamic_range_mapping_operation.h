#pragma once
// The dynamic-range mapping that may follow a merge to HDR: one library step
// chosen by the mapping type, run with the transformation's own defaults.
//
//   type  step              operation type
//   1     "wand-contrast"   OT_DYNAMIC_RANGE_MAPPING_FAST
//   2     "3wand-contrast"  OT_DYNAMIC_RANGE_MAPPING_OPTIMAL
//   3     "3wand-shl"       OT_DYNAMIC_RANGE_MAPPING_QUALITY
//
// The step can also be chosen by its operation type (the right column).
// Any other type (0 is "no mapping", OT_NONE or an operation type outside
// the table) gives a step without a transformation name and the type
// OT_NONE: callers test for it and skip the mapping; run anyway, the
// transform driver refuses it ("Transformation not found") and the image
// stays as it was.
//
//   dynamicRangeMappingOperation step(2);
//   dynamicRangeMappingOperation same(_operation_type::OT_DYNAMIC_RANGE_MAPPING_OPTIMAL);
//   _operation_ui op(step, step.get_type());

#include "core/records/operation_lib.h"
#include "core/records/operation_type.h"

class dynamicRangeMappingOperation : public _operation_lib {
public:
    // 0 none, 1 fast, 2 optimal, 3 quality.
    using dynamic_range_type = int;

    using e_operation_type = vov::ui::common_types::_operation_type::e_operation_type;

    explicit dynamicRangeMappingOperation(const dynamic_range_type& type);
    explicit dynamicRangeMappingOperation(const e_operation_type& type);
    ~dynamicRangeMappingOperation() override;

    e_operation_type get_type() const;

private:
    e_operation_type m_type;
};
