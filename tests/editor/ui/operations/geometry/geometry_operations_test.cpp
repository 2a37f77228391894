// The crop and the quarter turns as the editor applies them: through the
// image processor on a small image whose every pixel is numbered.

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/display/bitmap_image_rgb32.h"
#include "core/document/historic_image.h"
#include "core/document/image_processor.h"
#include "editor/support/editing_fixture.h"
#include "editor/gl/quad_fixture.h"
#include "support/error_text.h"
#include "ui/view/c_quad.h"
#include "ui/operations/geometry/crop_operation.h"
#include "ui/operations/geometry/rotate_ccw_operation.h"
#include "ui/operations/geometry/rotate_cw_operation.h"

namespace {

using e_type = _operation_ui::e_operation_type;
using editor_test::makeQuad;

// A w x h image whose b sample at (x, y) is the number y * w + x, with e and
// f set apart from b so that a plane mix-up shows.
std::unique_ptr<vov::image::_internal_image> numbered(int w, int h) {
    // The samples are stored row by row, so index i is the pixel at (i % w, i / w); in the 6 x 4
    // image, (2, 1) gets b 8, e 108 and f -108, and any move that carries b without e or f breaks
    // the sums numbers() checks.
    auto image = std::make_unique<vov::image::_internal_image>(
        new vov::image::_internal_image_meta(w, h, 0.5f));
    // Every one of the w * h samples of the three planes is written, so no sample is left to a
    // default value a test could mistake for a number.
    for (int i = 0; i < w * h; ++i) {
        image->channelb().data()[i] = float(i);
        image->channele().data()[i] = 100.f + float(i);
        image->channelf().data()[i] = -100.f - float(i);
    }
    return image;
}

// Each test builds its own processor and source states; nothing is shared between tests.
class GeometryOperations : public vov_test::EditingTest {
protected:
    // The result of applying op to `source`; null when the processor made none.
    std::unique_ptr<_historic_image> apply(const _historic_image& source, const _operation_ui& op) {
        // The result pointer starts null, so a processor that produces nothing leaves a null the
        // tests can assert on; wrapping it hands ownership of the new state to the caller.
        _historic_image* result = nullptr;
        m_processor->process_operation(&source, &result, op);
        return std::unique_ptr<_historic_image>(result);
    }

    // The numbers the b plane holds, row by row, after checking the size and
    // that e and f moved with b.
    static std::vector<int> numbers(const _historic_image& state, int w, int h) {
        // Returns the b plane as whole numbers in row order, so a transform's layout can be
        // compared against a literal table.
        const auto& image = *state.get_internal_image();
        EXPECT_EQ(image.get_width(), w);
        EXPECT_EQ(image.get_height(), h);
        std::vector<int> out;
        // On a size mismatch the loop below would index a plane of another length, so an empty
        // vector is returned and the table comparison fails instead.
        if (image.get_width() != w || image.get_height() != h) return out;
        for (int i = 0; i < w * h; ++i) {
            const float b = image.channelb().data()[i];
            // e and f are checked against this pixel's own b, not its index, so they hold for any
            // moved layout; a plane moved on its own shows up here.
            EXPECT_EQ(image.channele().data()[i], 100.f + b) << "pixel " << i;
            EXPECT_EQ(image.channelf().data()[i], -100.f - b) << "pixel " << i;
            // The samples are whole numbers far below float's exact integer limit, so the
            // conversion to int loses nothing.
            out.push_back(int(b));
        }
        return out;
    }

    // Created once per test fixture and used by every apply() call in that test.
    std::unique_ptr<_image_processor> m_processor{_image_processor::create()};
};

// The 6 x 4 source:
//    0  1  2  3  4  5
//    6  7  8  9 10 11
//   12 13 14 15 16 17
//   18 19 20 21 22 23
TEST_F(GeometryOperations, CropKeepsTheAreaOfTheQuad) {
    // x, y give the top-left pixel and w, h the size; expected is the kept area in row order, e.g.
    // the inner block 1, 1, 3, 2 keeps columns 1 to 3 of rows 1 and 2: 7, 8, 9 then 13, 14, 15.
    struct Case {
        const char* name;
        int x, y, w, h;
        std::vector<int> expected;
    };
    const Case kCases[] = {
        {"inner block", 1, 1, 3, 2, {7, 8, 9, 13, 14, 15}},
        {"top-left pixel", 0, 0, 1, 1, {0}},
        {"bottom-right corner", 4, 2, 2, 2, {16, 17, 22, 23}},
        {"last column", 5, 0, 1, 4, {5, 11, 17, 23}},
        {"whole image", 0, 0, 6, 4, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                     12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}},
    };
    // One source serves every case; each crop writes a new state, so the source keeps its 6 x 4
    // numbers throughout.
    const auto source = vov_test::state_of(*numbered(6, 4));
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh operation per case, so no area from an earlier case is carried over.
        cropOperation crop;
        crop.setParams(makeQuad(c.x, c.y, c.w, c.h));
        const auto result = apply(*source, crop);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(numbers(*result, c.w, c.h), c.expected);
        // The display image is checked too, so a crop that changed the planes but not the shown
        // image fails.
        EXPECT_EQ(result->get_rgb_image()->width(), c.w) << "the display image follows";
    }
}

TEST_F(GeometryOperations, CropOfAnAreaOutsideTheImageIsRefused) {
    struct Case {
        const char* name;
        int x, y, w, h;
    };
    // Past the right edge: 4 + 3 = 7 columns against 6; past the bottom: 3 + 2 = 5 rows against 4;
    // the other two have an empty side.
    const Case kCases[] = {
        {"empty", 0, 0, 0, 0},
        {"past the right edge", 4, 0, 3, 2},
        {"past the bottom", 0, 3, 2, 2},
        {"zero height", 1, 1, 2, 0},
    };
    const auto source = vov_test::state_of(*numbered(6, 4));
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        cropOperation crop;
        crop.setParams(makeQuad(c.x, c.y, c.w, c.h));
        _historic_image* result = nullptr;
        // The processor must fail with this exact text rather than clamp the area, must hand back
        // no state, and must leave the source at its full width.
        EXPECT_EQ(vov_test::what_of([&] { m_processor->process_operation(source.get(), &result, crop); }),
                  "Invalid crop area");
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(source->get_internal_image()->get_width(), 6);
    }
}

TEST_F(GeometryOperations, CropRecordsOneStepWithItsBoundsAndRecipe) {
    cropOperation crop;
    EXPECT_EQ(crop.get_type(), e_type::OT_CROP);
    // A crop without an area yields no step at all, which the processor then treats as no change.
    EXPECT_TRUE(crop.get_operation_list().isEmpty()) << "nothing to crop before an area is given";

    crop.setImageSize(640, 480);
    crop.setParams(makeQuad(5, 6, 7, 8));
    // Right and bottom are the far edges: 5 + 7 = 12 and 6 + 8 = 14.
    EXPECT_EQ(std::vector<int>({crop.left(), crop.top(), crop.right(), crop.bottom()}),
              std::vector<int>({5, 6, 12, 14}));
    crop.setParams(makeQuad(10, 20, 100, 200));  // the second area replaces the first
    const QList<_operation_lib> steps = crop.get_operation_list();
    ASSERT_EQ(steps.size(), 1);
    EXPECT_EQ(steps[0].get_name_driver(), "crop");
    const auto params = steps[0].get_parameters();
    // -7 is a default no expected value can equal, so a missing key fails rather than passing by
    // chance.
    EXPECT_EQ(params.get_int("crop.left", -7), 10);
    EXPECT_EQ(params.get_int("crop.top", -7), 20);
    EXPECT_EQ(params.get_int("crop.right", -7), 110);
    EXPECT_EQ(params.get_int("crop.bottom", -7), 220);
    // The image size lets a recipe scale the area to another image.
    EXPECT_EQ(crop.getRecipe(), QStringLiteral("Crop(10, 20, 110, 220, 640, 480)"));
    EXPECT_EQ(crop.get_description(), QStringLiteral("Crop"));
}

// A crop with no area still yields a result state, equal pixel for pixel to the original.
TEST_F(GeometryOperations, CropWithoutAnAreaChangesNothing) {
    const auto original = numbered(6, 4);
    const auto source = vov_test::state_of(*original);
    const auto result = apply(*source, cropOperation());
    ASSERT_NE(result, nullptr);
    vov_test::expect_same_image(*result->get_internal_image(), *original);
}

// The 3 x 2 source:
//   0 1 2
//   3 4 5
TEST_F(GeometryOperations, QuarterTurnsTurnTheRightWay) {
    // Each expected table is the 2-wide, 3-tall result in row order; clockwise, the first row is
    // the left column read bottom to top (3, 0), and counter-clockwise it is the right column read
    // top to bottom (2, 5).
    struct Case {
        const char* name;
        _operation_ui op;
        e_type type;
        const char* text;
        std::vector<int> expected;  // 2 x 3
    };
    const Case kCases[] = {
        {"clockwise", rotateCwOperation().get_operations(), e_type::OT_ROTATE_CW, "Rotate CW",
         {3, 0,  //
          4, 1,  //
          5, 2}},
        {"counter-clockwise", rotateCcwOperation().get_operations(), e_type::OT_ROTATE_CCW,
         "Rotate CCW",
         {2, 5,  //
          1, 4,  //
          0, 3}},
    };
    const auto source = vov_test::state_of(*numbered(3, 2));
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The type, recipe and description are checked before the pixels, and each turn must be a
        // single step.
        EXPECT_EQ(c.op.get_type(), c.type);
        EXPECT_EQ(c.op.getRecipe(), QString::fromLatin1(c.text));
        EXPECT_EQ(c.op.get_description(), QString::fromLatin1(c.text));
        ASSERT_EQ(c.op.get_operation_list().size(), 1);
        const auto result = apply(*source, c.op);
        ASSERT_NE(result, nullptr);
        // Width and height swap: the 3 x 2 source comes back 2 wide and 3 tall.
        EXPECT_EQ(numbers(*result, 2, 3), c.expected);
    }
}

TEST_F(GeometryOperations, ATurnAndItsOppositeGiveTheOriginalBack) {
    const auto original = numbered(3, 2);
    const auto source = vov_test::state_of(*original);
    // The second turn is applied to the first result, not to the source, so this checks the chain
    // as the editor would build it.
    const auto turned = apply(*source, rotateCwOperation().get_operations());
    ASSERT_NE(turned, nullptr);
    const auto back = apply(*turned, rotateCcwOperation().get_operations());
    ASSERT_NE(back, nullptr);
    vov_test::expect_same_image(*back->get_internal_image(), *original);
}

}  // namespace
