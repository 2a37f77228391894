/*
 * Wires the dialog host and each hosted operation dialog to the view's tools, and places dialogs
 * next to the tool bar. Dialog-to-tool links use string signatures and are made only when both
 * objects expose the method, so a dialog type without the matching slot or signal gets no link.
 * placeOperationDialog works out a first position from the button of the action that opened the
 * dialog. It then installs, once per dialog, an event filter that pulls the dialog back inside the
 * screen each time it is shown or resized.
 */
#include "ui/operation_dialog_view_link.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QToolBar>

#include <algorithm>

#include "core/historic_image.h"
#include "ui/crop_operation.h"
#include "ui/gl_scene.h"
#include "ui/operation_base_dlg.h"
#include "ui/operation_dialog_host.h"
#include "ui/tool_crop.h"
#include "ui/tool_free_rotate.h"
#include "ui/tool_noise.h"

using e_type = vov::ui::common_types::_operation_type;

namespace {

// The object name used to find a filter already installed, so placing the same dialog again
// installs only one.
const char* const kOnScreenKeeper = "onScreenKeeper";

// A dialog that grows once shown (a row added, a wider text) moves back
// inside the screen's right and bottom edges rather than out of sight.
void keepOnScreen(QWidget& dlg) {
    const QScreen* screen = dlg.screen() ? dlg.screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    const QRect frame = dlg.frameGeometry();
    int x = frame.x();
    int y = frame.y();
    // Moves the frame up until its bottom sits on the area's bottom, but never above the area's
    // top; e.g. area rows 0..1079 and a 300-high frame at y 900 (bottom 1199) give y 780.
    if (frame.bottom() > area.bottom()) y = std::max(area.top(), area.bottom() - frame.height() + 1);
    if (frame.right() > area.right()) x = std::max(area.left(), area.right() - frame.width() + 1);
    if (x != frame.x() || y != frame.y()) dlg.move(x, y);
}

class onScreenKeeper : public QObject {
public:
    // Parented to the dialog, so it is deleted with it and findChild sees it as a direct child.
    explicit onScreenKeeper(QWidget* dlg) : QObject(dlg) { setObjectName(kOnScreenKeeper); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isVisible())
            keepOnScreen(*static_cast<QWidget*>(watched));
        // Returns false so the dialog still handles the event itself.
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
    // Normalizes the signature first, so differences in spacing or const-reference spelling still
    // match the metaobject's stored form.
    return object->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature)) >= 0;
}

void linkHostToView(operationDialogHost& host, glScene& view) {
    glScene* v = &view;
    // Each lambda uses the view as its context object, so the connection ends when the view is
    // destroyed.
    QObject::connect(&host, &operationDialogHost::viewToolReset, v, [v] { v->setTool(toolHand); });
    QObject::connect(&host, &operationDialogHost::viewRefit, v, [v] { v->setScale(v->getScale()); });
    QObject::connect(&host, &operationDialogHost::noisePreview, v, [v](_historic_image* result) {
        // A null image leaves the previous preview image in place, but the preview is still made
        // visible.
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
        // The crop steps come first, so the operation runs only on the preview area; the result
        // keeps the original operation's type.
        return _operation_ui(crop.get_operation_list() + op.get_operation_list(), op.get_type());
    });
}

void giveToolsTo(operationBaseDlg& dlg, glScene& view) {
    // Called by name, so a crop dialog needs setToolCrop(toolCrop*) as an invokable slot or
    // method; other dialogs are left alone.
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
    // Without an action the rectangle is empty: corner becomes the tool bar's origin and w and h
    // are 0, so no half-button offset applies.
    const QRect button = from ? toolbar.actionGeometry(from) : QRect();
    const QPoint corner = toolbar.mapToGlobal(button.topLeft());
    const int w = button.width();
    const int h = button.height();
    dlg.move(-10000, -10000);
    // The size the dialog shows with: a size set before (a form's own size)
    // still grows to what its layout needs.
    const QSize size = (dlg.testAttribute(Qt::WA_Resized) ? dlg.size() : dlg.sizeHint())
                           .expandedTo(dlg.minimumSizeHint())
                           .expandedTo(dlg.minimumSize());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    int x = corner.x();
    int y = corner.y();
    // E.g. screen bottom 1079, h 30, corner y 900, height 300: 900+29+300+15 = 1244 passes 1079,
    // so y = 1079-300-15-30+1 = 735, and after the half-button move the top is 750 and the bottom
    // 1049.
    if (corner.y() + h - 1 + size.height() + h / 2 > screen.bottom()) y = screen.bottom() - size.height() - h / 2 - h + 1;
    if (corner.x() + w - 1 + size.width() + w / 2 > screen.right()) x = screen.right() - size.width() - w / 2 - w + 1;
    dlg.move(x + w / 2, y + h / 2);
    // The search covers direct children only, which is where onScreenKeeper puts itself.
    if (!dlg.findChild<QObject*>(kOnScreenKeeper, Qt::FindDirectChildrenOnly))
        dlg.installEventFilter(new onScreenKeeper(&dlg));
}
