/*
 * Routes mouse input and overlay painting to one of three owned tools (crop, noise and free
 * rotate) according to the current tool value, and manages the cursors. A tool can be lent for a
 * while, as the hand held on the space bar. m_lent keeps the previous tool's overlay painted, and
 * m_restoreAtDragEnd delays the return of the previous tool until the left button is released. A
 * drag that scrolls records its start in startDrag and ends only on release.
 */
#include "ui/view/gl_scene.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QWheelEvent>

#include "ui/view/tools/tool_crop.h"
#include "ui/view/tools/tool_free_rotate.h"
#include "ui/view/tools/tool_noise.h"

const char* const glScene::kPipetteCursor = ":/cursor/res/cursor_white_pipette.png";
const char* const glScene::kCropCursor = ":/cursor/res/cursor_crop.png";

namespace {
// Hot spot (-1, -1): the middle of the picture.
QCursor pixmapCursor(const char* resource) {
    return QCursor(QPixmap(QString::fromLatin1(resource)), -1, -1);
}

// The bright-point pipette and every dialog pipette share one cursor.
bool isPipette(int tool) { return tool == toolBrightPointPipette || isDialogPipette(tool); }

}  // namespace

bool isDialogPipette(int tool) {
    switch (tool) {
    case toolDialogPipette2:
    case toolDialogPipette3:
    case toolDialogPipette4:
    case toolDialogPipette5:
    case toolDialogPipette8:
    case toolDialogPipette9:
        return true;
    default:
        return false;
    }
}

// The cursors live in the editor's static library; naming them here keeps
// the linker from dropping them.
static void initCursorResources() {
    Q_INIT_RESOURCE(cursors);
}

glScene::glScene(QWidget* parent) : glScrollImage(parent) {
    initCursorResources();
    m_crop = new toolCrop(this);
    m_noise = new toolNoise(this);
    m_freeRotate = new toolFreeRotate(this);
}

glScene::~glScene() {
    // Makes the context current first, so GL calls made while the tools are deleted go to this
    // widget's context.
    makeCurrent();
    delete m_crop;
    delete m_noise;
    delete m_freeRotate;
}

void glScene::linkToolUpdates(QObject* tool, bool& linked) {
    // The flag makes the connection only once per tool, so repeated activations do not repaint
    // several times for one update.
    if (linked) return;
    connect(tool, SIGNAL(updateImage()), this, SLOT(updateImage()));
    linked = true;
}

void glScene::setTool(enumToolType tool) {
    // A tool chosen outright cancels any pending restore and any lending.
    m_restoreAtDragEnd = false;
    m_lent = false;
    activateTool(tool, true);
}

void glScene::activateTool(enumToolType tool, bool fresh) {
    // Recorded even for out-of-range values, which then change no cursor or tool state and skip
    // the repaint.
    m_previousTool = m_tool;
    m_tool = tool;
    if (int(tool) > toolNoiseSquare || int(tool) < 0) return;
    const int iw = getImage().width(), ih = getImage().height();
    if (tool == toolHand) {
        setDefaultCursor(Qt::OpenHandCursor);
        // The hand turns the crop tool off and stops mouse tracking, so moves with no button held
        // no longer reach the tools.
        m_crop->setEnable(false);
        setMouseTracking(false);
    } else if (isPipette(tool)) {
        setDefaultCursor(pixmapCursor(kPipetteCursor));
    } else if (tool == toolFreeRotateLine) {
        setDefaultCursor(Qt::CrossCursor);
        setScrollByCenter(horizontalScrollBar(), true);
        setScrollByCenter(verticalScrollBar(), true);
        m_freeRotate->setImageDimensions(iw, ih);
        m_freeRotate->setupTool(QPoint(horizontalValue(), verticalValue()),
                                QPoint(viewWidth(), viewHeight()), getScale());
        linkToolUpdates(m_freeRotate, m_freeRotateLinked);
        setMouseTracking(true);
    } else if (tool == toolCropRectangle) {
        setDefaultCursor(pixmapCursor(kCropCursor));
        // Only a fresh choice resets the crop rectangle; a return from a lent tool passes fresh as
        // false and keeps the rectangle.
        if (fresh) m_crop->resetTool();
        m_crop->setDefaultCursor(m_defaultCursor);
        m_crop->setImageDimensions(iw, ih);
        linkToolUpdates(m_crop, m_cropLinked);
        m_crop->setEnable(true);
        setMouseTracking(true);
    } else if (tool == toolNoiseSquare) {
        setDefaultCursor(Qt::OpenHandCursor);
        m_noise->setImageDimensions(iw, ih);
        setScrollByCenter(horizontalScrollBar(), true);
        setScrollByCenter(verticalScrollBar(), true);
        linkToolUpdates(m_noise, m_noiseLinked);
        setMouseTracking(true);
    }
    // Each tool draws its own overlay, or none: the crop rectangle comes
    // back with its tool, also when nothing else repaints.
    update();
}

void glScene::setTemporaryTool(enumToolType tool) {
    // If a restore is pending and the same tool is lent again, the pending restore is cancelled
    // and the tool simply stays.
    if (m_restoreAtDragEnd && m_tool == tool) {
        // Lent again before the drag that kept it ended.
        m_restoreAtDragEnd = false;
        return;
    }
    setTool(tool);
    m_lent = true;
    // The drag under way scrolls from here on, whatever it did before.
    if (tool == toolHand && m_leftHeld && !m_scrolling) startDrag(m_lastGlobal);
}

void glScene::restoreTool() {
    // A drag that scrolls stays one to its end: the tool comes back then,
    // and no other tool takes the rest of the drag.
    if (m_scrolling && m_tool == toolHand) {
        m_restoreAtDragEnd = true;
        return;
    }
    // Back from the hand held on the space bar: a crop rectangle drawn
    // before is still drawn and still the crop dialog's.
    m_lent = false;
    activateTool(m_previousTool, false);
}

bool glScene::underPointer() const {
    if (!isVisible()) return false;
    // While a modal window that does not contain this view is active, the pointer does not count
    // as over the view.
    if (const QWidget* modal = QApplication::activeModalWidget(); modal && !modal->isAncestorOf(this)) return false;
    const QWidget* at = QApplication::widgetAt(QCursor::pos());
    // True when the widget under the cursor is this view or one of its children.
    return at && (at == this || isAncestorOf(at));
}

void glScene::updateImage() {
    QWidget::update();
}

void glScene::setCursor(const QCursor& cursor) {
    QWidget::setCursor(cursor);
    // Any earlier override is popped first. A new one is pushed only while the pointer is over the
    // view and the view lacks focus, so the cursor shows even without focus.
    QApplication::restoreOverrideCursor();
    if (!hasFocus() && testAttribute(Qt::WA_UnderMouse)) QApplication::setOverrideCursor(cursor);
}

void glScene::setDefaultCursor() {
    setCursor(m_defaultCursor);
}

void glScene::setDefaultCursor(const QCursor& cursor) {
    m_defaultCursor = cursor;
    setCursor(m_defaultCursor);
}

void glScene::setDefaultCursor(Qt::CursorShape shape) {
    setDefaultCursor(QCursor(shape));
}

void glScene::on_paint(const QPoint& origin, const QPoint& offset, const QSize& viewSize,
                       float s) {
    // A tool lent over another leaves it its overlay: the crop rectangle
    // stays in sight while the hand scrolls.
    switch (m_lent ? m_previousTool : m_tool) {
    case toolFreeRotateLine:
        m_freeRotate->on_paint(origin, offset, viewSize, s);
        break;
    case toolCropRectangle:
        m_crop->on_paint(origin, offset, viewSize, s);
        break;
    case toolNoiseSquare:
        m_noise->on_paint(origin, offset, viewSize, s);
        break;
    default:
        break;
    }
}

void glScene::startDrag(QMouseEvent* event) {
    startDrag(event->globalPosition().toPoint());
    event->accept();
}

void glScene::startDrag(const QPoint& globalPos) {
    // Calls QWidget::setCursor directly, so the closed hand shows without replacing
    // m_defaultCursor or touching the override cursor.
    QWidget::setCursor(Qt::ClosedHandCursor);
    m_dragStart = globalPos;
    m_dragScrollV = verticalValue();
    m_dragScrollH = horizontalValue();
    m_scrolling = true;
}

void glScene::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton)
        emit mouseRightButtonClick(event->globalPosition().toPoint());
    // Stored for setTemporaryTool, which may turn a press already under way into a scrolling drag.
    m_leftHeld = event->buttons() & Qt::LeftButton;
    m_lastGlobal = event->globalPosition().toPoint();
    // The pointer is converted to image pixel coordinates before dispatch; scrolling uses global
    // positions instead.
    const QPoint px = getPixelCoord(event->position().toPoint());
    switch (m_tool) {
    case toolHand:
        if (event->button() == Qt::LeftButton) startDrag(event);
        break;
    case toolFreeRotateLine:
        m_freeRotate->mousePressEvent(px);
        break;
    case toolCropRectangle:
        m_crop->setClickPoint(px);
        m_crop->setSelectedQuadCursor(px.x(), px.y(), true);
        break;
    case toolNoiseSquare:
        // A press inside the noise square works on the square; a press outside it scrolls the
        // view.
        if (m_noise->isInQuad(px))
            m_noise->setClickPoint(px);
        else
            startDrag(event);
        break;
    default:
        // Other tools, such as the pipettes, only report a left click together with its image
        // pixel.
        if (event->buttons() & Qt::LeftButton) emit mouseLeftButtonClick(px);
        break;
    }
}

void glScene::mouseMoveEvent(QMouseEvent* event) {
    QPoint px = getPixelCoord(event->position().toPoint());
    // A drag scrolls only from where it began scrolling.
    const bool leftHeld = event->buttons() & Qt::LeftButton;
    const bool scrolls = leftHeld && m_scrolling;
    m_lastGlobal = event->globalPosition().toPoint();
    switch (m_tool) {
    case toolHand:
        if (scrolls) {
            moveImage(event->globalPosition().toPoint());
            event->accept();
        }
        break;
    case toolFreeRotateLine:
        if (leftHeld) m_freeRotate->mouseMoveEvent(px);
        break;
    case toolCropRectangle:
        m_crop->mouseSelectQuard(event, px);
        break;
    case toolNoiseSquare:
        // While the noise square holds the pointer it takes the move; otherwise a scrolling drag
        // moves the image and repaints.
        if (m_noise->isInQuad()) {
            m_noise->mouseMoveQuard(event, px);
        } else if (scrolls) {
            moveImage(event->globalPosition().toPoint());
            event->accept();
            update();
        }
        break;
    default:
        break;
    }
}

void glScene::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    const QPoint px = getPixelCoord(event->position().toPoint());
    const bool leftButton = event->button() == Qt::LeftButton;
    switch (m_tool) {
    case toolHand:
        setDefaultCursor();
        break;
    case toolFreeRotateLine:
        if (leftButton) m_freeRotate->mouseReleaseEvent(px);
        setDefaultCursor();
        break;
    case toolCropRectangle:
        m_crop->setSelectedQuadCursor(px.x(), px.y(), true);
        break;
    case toolNoiseSquare:
        if (leftButton) m_noise->mouseRelease(px);
        setDefaultCursor();
        break;
    default:
        break;
    }
    // If another button is released while the left one is still down, the drag and any pending
    // restore stay as they are.
    if (event->buttons() & Qt::LeftButton) return;
    m_leftHeld = false;
    m_scrolling = false;
    if (m_restoreAtDragEnd) {
        m_restoreAtDragEnd = false;
        m_lent = false;
        // The restore deferred by restoreTool happens here, once the scroll ends; fresh is false,
        // so any crop rectangle is kept.
        activateTool(m_previousTool, false);
    }
}

void glScene::mouseDoubleClickEvent(QMouseEvent* event) {
    // Double clicks are reported only under the hand tool.
    if (m_tool == toolHand) emit mouseDoubleClick(event);
}

void glScene::wheelEvent(QWheelEvent* event) {
    emit mouseWheel(event);
}

void glScene::enterEvent(QEnterEvent*) {
    setCursor(m_defaultCursor);
}

void glScene::leaveEvent(QEvent*) {
    // Pops the override cursor that setCursor pushed while the pointer was over the view.
    QApplication::restoreOverrideCursor();
}
