// The dynamic-range mapping step that follows a merge: which transformation
// and operation type each mapping type gives, and that the step runs through
// the image processor.

#include "core/operations/dynamic_range_mapping_operation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/document/historic_image.h"
#include "core/document/image_processor.h"
#include "core/records/operation_ui.h"
#include "editor/support/editing_fixture.h"
#include "support/error_text.h"

namespace {

using e_type = _operation_ui::e_operation_type;

// Each test starts from a tagged 24 by 16 ramp, a state made from it, and a fresh processor.
class DynamicRangeMapping : public vov_test::EditingTest {
protected:
    // The mapping step applied as the main window wraps it.
    std::unique_ptr<_historic_image> apply(int type) {
        // Wraps the step in _operation_ui with its own type; process_operation stores a new state
        // in result, which the caller then owns.
        const dynamicRangeMappingOperation step(type);
        _historic_image* result = nullptr;
        m_processor->process_operation(m_source.get(), &result, _operation_ui(step, step.get_type()));
        return std::unique_ptr<_historic_image>(result);
    }

    std::unique_ptr<vov::image::_internal_image> m_original = vov_test::tagged_ramp(24, 16);
    std::unique_ptr<_historic_image> m_source = vov_test::state_of(*m_original);
    std::unique_ptr<_image_processor> m_processor{_image_processor::create()};
};

// Types 1, 2 and 3 each pick one transformation and operation type, pass no parameters, and run to
// a changed picture.
TEST_F(DynamicRangeMapping, EachTypeRunsItsTransformation) {
    struct Case {
        int type;
        const char* transformation;
        e_type operation;
        const char* name;
    };
    const Case kCases[] = {
        {1, "wand-contrast", e_type::OT_DYNAMIC_RANGE_MAPPING_FAST, "Dynamic Range Mapping Fast"},
        {2, "3wand-contrast", e_type::OT_DYNAMIC_RANGE_MAPPING_OPTIMAL, "Dynamic Range Mapping Optimal"},
        {3, "3wand-shl", e_type::OT_DYNAMIC_RANGE_MAPPING_QUALITY, "Dynamic Range Mapping Quality"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.type);
        const dynamicRangeMappingOperation step(c.type);
        EXPECT_EQ(step.get_name_driver(), c.transformation);
        EXPECT_EQ(step.get_type(), c.operation);
        EXPECT_EQ(step.get_parameters().size(), 0u) << "the transformation's own defaults";
        EXPECT_EQ(_operation_ui(step, step.get_type()).get_name(), QString::fromLatin1(c.name));

        const auto result = apply(c.type);
        ASSERT_NE(result, nullptr);
        const auto& out = *result->get_internal_image();
        ASSERT_EQ(out.get_width(), 24);
        // The b channel of the 24 by 16 result differs from the original's somewhere.
        EXPECT_NE(std::memcmp(out.channelb().data(), m_original->channelb().data(),
                              size_t(24) * 16 * sizeof(float)),
                  0)
            << "the mapping changed the picture";
    }
}

// Any type other than 1 to 3 gives an empty transformation name and OT_NONE; the processor then
// throws "Transformation not found", result stays null and the source image is unchanged.
TEST_F(DynamicRangeMapping, ATypeWithoutAMappingIsAStepThatNeverRuns) {
    for (int type : {0, -1, 4, 99}) {
        SCOPED_TRACE(type);
        const dynamicRangeMappingOperation step(type);
        EXPECT_EQ(step.get_name_driver(), "");
        EXPECT_EQ(step.get_type(), e_type::OT_NONE);
        _historic_image* result = nullptr;
        EXPECT_EQ(vov_test::what_of([&] {
                      m_processor->process_operation(m_source.get(), &result, _operation_ui(step, step.get_type()));
                  }),
                  "Transformation not found");
        EXPECT_EQ(result, nullptr);
    }
    vov_test::expect_same_image(*m_source->get_internal_image(), *m_original);
}

// Chosen by operation type: the same three steps; every other type, the
// mapping types' own numbers among them, chooses none.
TEST_F(DynamicRangeMapping, AnOperationTypeChoosesItsOwnStep) {
    struct Case {
        e_type type;
        const char* transformation;
        e_type operation;
    };
    // Here the step is built from an e_type rather than an int; the merge and edit types are
    // picked to show that no other operation type maps.
    const Case kCases[] = {
        {e_type::OT_DYNAMIC_RANGE_MAPPING_FAST, "wand-contrast", e_type::OT_DYNAMIC_RANGE_MAPPING_FAST},
        {e_type::OT_DYNAMIC_RANGE_MAPPING_OPTIMAL, "3wand-contrast", e_type::OT_DYNAMIC_RANGE_MAPPING_OPTIMAL},
        {e_type::OT_DYNAMIC_RANGE_MAPPING_QUALITY, "3wand-shl", e_type::OT_DYNAMIC_RANGE_MAPPING_QUALITY},
        {e_type::OT_NONE, "", e_type::OT_NONE},
        {e_type::OT_ROTATE_CW, "", e_type::OT_NONE},
        {e_type::OT_BRIGHTNESS_CONTRAST, "", e_type::OT_NONE},
        {e_type::OT_MERGE_TO_HDR, "", e_type::OT_NONE},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(int(c.type));
        const dynamicRangeMappingOperation step(c.type);
        EXPECT_EQ(step.get_name_driver(), c.transformation);
        EXPECT_EQ(step.get_type(), c.operation);
        // No parameters in any case, mapped or not.
        EXPECT_EQ(step.get_parameters().size(), 0u);
    }
}

}  // namespace
