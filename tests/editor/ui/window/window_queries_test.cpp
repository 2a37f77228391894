// What the main window answers its dialogs and its views, apart from the
// window: the pipette radius, the view's background per theme and the
// query types called by name.

#include <cmath>

#include <QMetaObject>
#include <QObject>
#include <gtest/gtest.h>

#include "editor/support/editing_fixture.h"
#include "ui/view/tools/pipette_radius.h"
#include "ui/dialogs/query_types.h"
#include "ui/view/view_background.h"
#include "vivirovar/meta/meta_adapter_int.h"

namespace {

TEST(PipetteRadius, GrowsAsTheViewShrinks) {
    struct Case {
        double scale;
        int radius;
    };
    const Case kCases[] = {{4.0, 1},  {1.0, 1},  {0.75, 2}, {0.5, 2},      {0.25, 3},
                           {0.1, 6},  {0.0, 1},  {-1.0, 1}, {std::nan(""), 1}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(pipetteRadius(c.scale), c.radius);
    }
}

TEST(ViewBackground, FollowsTheTheme) {
    struct Case {
        int theme;
        QColor colour;
    };
    // Themes 0 and 1 have their own colours; theme 2 and the out-of-range -1 both get the same mid
    // grey.
    const Case kCases[] = {{0, QColor(62, 60, 59, 255)},
                           {1, QColor(210, 211, 212, 255)},
                           {2, QColor(128, 128, 128, 255)},
                           {-1, QColor(128, 128, 128, 255)}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.theme);
        EXPECT_EQ(viewBackground(c.theme), c.colour);
    }
}

// A window that answers the two queries whose types need registering.
class queryWindow : public QObject {
    Q_OBJECT
public:
    _historic_image* state = nullptr;
    _meta_collection history;

public slots:
    _historic_image* getOriginalImage() { return state; }
    _meta_collection getOperationsHistory() { return history; }
};

class QueryTypes : public vov_test::EditingTest {};

TEST_F(QueryTypes, DialogsReadTheDocumentBySlotName) {
    // Called twice to show that registering the types again does no harm.
    registerQueryTypes();
    registerQueryTypes();
    auto state = vov_test::state_of(*vov_test::tagged_ramp(4, 2));
    queryWindow window;
    window.state = state.get();
    // A tag in the history makes the comparison below fail if the copy came back empty.
    window.history.put_tag("2026-01-02 03:04:05", vov::image::_meta_tag_write_int::create_tag(7));

    _historic_image* image = nullptr;
    // With a direct connection the slot runs at once in this thread, so the return argument is
    // filled before invokeMethod returns; a false result means the slot or its return type was not
    // found.
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "getOriginalImage", Qt::DirectConnection,
                                          Q_RETURN_ARG(_historic_image*, image)));
    EXPECT_EQ(image, state.get());

    _meta_collection copy;
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "getOperationsHistory", Qt::DirectConnection,
                                          Q_RETURN_ARG(_meta_collection, copy)));
    EXPECT_EQ(copy, window.history);
    // Looking the types up by their spelled names works only once registerQueryTypes has
    // registered them under those names.
    EXPECT_EQ(QMetaType::fromName("_meta_collection"), QMetaType::fromType<_meta_collection>());
    EXPECT_EQ(QMetaType::fromName("_historic_image*"), QMetaType::fromType<_historic_image*>());
}

}  // namespace

#include "window_queries_test.moc"
