/*
 * Tests cQuad, the rectangle type that the view tools use for selections. The tests cover its
 * edge-exclusive hit test and its right and bottom edges, and show that emptiness depends on the
 * width alone. They also check that every setter emits changeQuadParams with a field index, while
 * copying, assigning and emptyQuad emit nothing.
 */
#include <vector>

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "editor/gl/quad_fixture.h"
#include "ui/view/c_quad.h"

using editor_test::makeQuad;

// The quad spans 10 to 15 on both axes, and pointInQuad is strict on every side. Only coordinates
// 11 to 14 count as inside, so points on x 10, x 15 (= right()), y 10 or y 15 are outside.
TEST(CQuad, PointInsideExcludesTheEdges) {
    const cQuad q = makeQuad(10, 10, 5, 5);
    struct Case { QPoint p; bool inside; };
    const Case cases[] = {
        {{10, 12}, false}, {{15, 12}, false}, {{11, 12}, true},
        {{14, 14}, true},  {{12, 10}, false}, {{12, 15}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x() << "," << c.p.y());
        EXPECT_EQ(q.pointInQuad(c.p), c.inside);
    }
    EXPECT_EQ(q.right(), 15);
    EXPECT_EQ(q.bottom(), 15);
}

TEST(CQuad, EmptyLooksAtTheWidthOnly) {
    EXPECT_TRUE(makeQuad(3, 4, 0, 7).isEmpty());
    EXPECT_FALSE(makeQuad(3, 4, 7, 0).isEmpty());
}

TEST(CQuad, EverySetterSignalsItsFieldEvenWhenUnchanged) {
    cQuad q = makeQuad(1, 2, 3, 4);
    QSignalSpy spy(&q, &cQuad::changeQuadParams);
    q.setWidth(3);
    q.setHeight(9);
    q.setX(1);
    q.setY(5);
    ASSERT_EQ(spy.size(), 4);
    // The spy's first argument names the field: 0 width, 1 height, 2 x, 3 y. setWidth(3) and
    // setX(1) repeat the current values and still emit.
    const std::vector<int> which = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(spy.at(i).at(0).toInt(), which[i]);
}

TEST(CQuad, CopiesAndEmptyingAreQuiet) {
    QObject owner;
    cQuad q(&owner);
    q.setX(5);
    q.setWidth(6);
    QSignalSpy spy(&q, &cQuad::changeQuadParams);
    const cQuad copy(q);
    // The copy takes the geometry but not the QObject parent.
    EXPECT_EQ(copy.parent(), nullptr);
    EXPECT_TRUE(copy == q);
    cQuad other;
    other = q;
    EXPECT_TRUE(other == q);
    q.emptyQuad();
    EXPECT_EQ(spy.size(), 0);
    // emptyQuad resets all four values to zero without emitting.
    EXPECT_TRUE(q == makeQuad(0, 0, 0, 0));
    EXPECT_FALSE(copy == q);
}
