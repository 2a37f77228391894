#include "ui/operations/operation_dialog_view_link.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMargins>
#include <QMetaObject>
#include <QScreen>
#include <QToolBar>

#include <algorithm>

#include "core/document/historic_image.h"
#include "ui/operations/geometry/crop_operation.h"
#include "ui/view/gl_scene.h"
#include "ui/operations/operation_base_dlg.h"
#include "ui/operations/operation_dialog_host.h"
#include "ui/view/tools/tool_crop.h"
#include "ui/view/tools/tool_free_rotate.h"
#include "ui/view/tools/tool_noise.h"

using e_type = vov::ui::common_types::_operation_type;

namespace {

const char* const kOnScreenKeeper = "onScreenKeeper";

// The available area of the screen that holds the widget's window.
QRect screenArea(const QWidget& widget) {
    const QScreen* screen = widget.window()->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen->availableGeometry();
}

// The window's frame around its inside; none before the window manager
// has framed it.
QMargins frameMargins(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect inside = window.geometry();
    return QMargins(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                    frame.bottom() - inside.bottom());
}

// The top-left corner that puts `frame` inside `area`: pulled back from
// the right and bottom edges, then from the left and top ones (a frame
// larger than the area keeps its top-left corner on the screen).
QPoint insideArea(const QRect& frame, const QRect& area) {
    int x = frame.x();
    int y = frame.y();
    if (x + frame.width() - 1 > area.right()) x = area.right() - frame.width() + 1;
    if (y + frame.height() - 1 > area.bottom()) y = area.bottom() - frame.height() + 1;
    return QPoint(std::max(x, area.left()), std::max(y, area.top()));
}

// A dialog that grows once shown (a row added, a wider text), or whose
// frame turns out larger than guessed, moves back inside the screen. Until
// the window manager has framed it, its frame is taken to be its window's.
void keepOnScreen(QWidget& dlg) {
    QMargins margins = frameMargins(dlg);
    if (margins.isNull() && dlg.parentWidget()) margins = frameMargins(*dlg.parentWidget()->window());
    const QRect frame = dlg.geometry().marginsAdded(margins);
    const QPoint inside = insideArea(frame, screenArea(dlg));
    if (inside != frame.topLeft()) dlg.move(inside);
}

class onScreenKeeper : public QObject {
public:
    explicit onScreenKeeper(QWidget* dlg) : QObject(dlg) { setObjectName(kOnScreenKeeper); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isVisible())
            keepOnScreen(*static_cast<QWidget*>(watched));
        return false;
    }
};

// Connects by signature when both ends have it: the tools talk to the
// dialogs that know them.
void connectIfBoth(const QObject* sender, const char* signal, const QObject* receiver, const char* slot) {
    if (hasMethod(sender, signal) && hasMethod(receiver, slot))
        QObject::connect(sender, QByteArray("2") + signal, receiver, QByteArray("1") + slot);
}

}  // namespace

bool hasMethod(const QObject* object, const char* signature) {
    return object->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature)) >= 0;
}

void linkHostToView(operationDialogHost& host, glScene& view) {
    glScene* v = &view;
    QObject::connect(&host, &operationDialogHost::viewToolReset, v, [v] { v->setTool(toolHand); });
    QObject::connect(&host, &operationDialogHost::viewRefit, v, [v] { v->setScale(v->getScale()); });
    QObject::connect(&host, &operationDialogHost::noisePreview, v, [v](_historic_image* result) {
        if (const _bitmap_image_rgb32* shown = _historic_image::get_rgb_image(result))
            v->getNoiseTool()->setPreviewImage(*shown);
        v->getNoiseTool()->setVisiblePreview(true);
        v->update();
    });
    QObject::connect(&host, &operationDialogHost::noisePreviewVisible, v, [v](bool visible) {
        v->getNoiseTool()->setVisiblePreview(visible);
        v->update();
    });
    // A noise preview is computed for the preview square only.
    host.setNoisePreviewOperation([v](const _operation_ui& op) {
        cropOperation crop;
        crop.setParams(v->getNoiseTool()->getPreviewArea());
        return _operation_ui(crop.get_operation_list() + op.get_operation_list(), op.get_type());
    });
}

void giveToolsTo(operationBaseDlg& dlg, glScene& view) {
    if (dlg.getType() == e_type::OT_CROP && hasMethod(&dlg, "setToolCrop(toolCrop*)"))
        QMetaObject::invokeMethod(&dlg, "setToolCrop", Qt::DirectConnection, Q_ARG(toolCrop*, view.getCropTool()));
}

void linkDialogToView(operationBaseDlg& dlg, glScene& view) {
    switch (dlg.getType()) {
    case e_type::OT_NOISE_ELIMINATION:
        connectIfBoth(view.getNoiseTool(), "operationPreview()", &dlg, "operationPreview()");
        break;
    case e_type::OT_FREE_ROTATE:
        connectIfBoth(view.getFreeRotateTool(), "changingRotateAngle(float)", &dlg, "changingRotateAngle(float)");
        connectIfBoth(&dlg, "changedRotateMode(enumFreeRotateMode)", view.getFreeRotateTool(),
                      "changedRotateMode(enumFreeRotateMode)");
        break;
    case e_type::OT_CROP:
        connectIfBoth(view.getCropTool(), "changingQuadArea(cQuad*)", &dlg, "changingQuadArea(cQuad*)");
        break;
    default:
        break;
    }
}

void placeOperationDialog(QWidget& dlg, const QToolBar& toolbar, QAction* from) {
    const QWidget* window = toolbar.window();
    const QRect area = screenArea(*window);
    // The dialog's frame is not known before it shows: the window's own is
    // the best guess, and the keeper below corrects it once shown.
    const QMargins frame = frameMargins(*window);
    const QSize size = (dlg.testAttribute(Qt::WA_Resized) ? dlg.size() : dlg.sizeHint())
                           .expandedTo(dlg.minimumSizeHint())
                           .expandedTo(dlg.minimumSize())
                           .grownBy(frame);
    const auto* main = qobject_cast<const QMainWindow*>(window);
    QPoint corner;
    if (toolbar.isVisible()) {
        const QRect button = from ? toolbar.actionGeometry(from) : QRect();
        const QRect bar(toolbar.mapToGlobal(QPoint(0, 0)), toolbar.size());
        const QPoint level = button.isEmpty() ? bar.topLeft() : toolbar.mapToGlobal(button.topLeft());
        const Qt::ToolBarArea side =
            main ? main->toolBarArea(&toolbar)
                 : (toolbar.orientation() == Qt::Vertical ? Qt::LeftToolBarArea : Qt::TopToolBarArea);
        switch (side) {
        case Qt::RightToolBarArea: corner = QPoint(bar.left() - size.width(), level.y()); break;
        case Qt::TopToolBarArea: corner = QPoint(level.x(), bar.bottom() + 1); break;
        case Qt::BottomToolBarArea: corner = QPoint(level.x(), bar.top() - size.height()); break;
        default: corner = QPoint(bar.right() + 1, level.y()); break;
        }
    } else {
        const QWidget* centre = main && main->centralWidget() ? main->centralWidget() : window;
        corner = centre->mapToGlobal(QPoint(0, 0));
    }
    dlg.move(insideArea(QRect(corner, size), area));
    if (!dlg.findChild<QObject*>(kOnScreenKeeper, Qt::FindDirectChildrenOnly))
        dlg.installEventFilter(new onScreenKeeper(&dlg));
}
