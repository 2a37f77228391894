#pragma once
// The image view the main window talks to: the scrollable image plus the
// interactive tools drawn over it, their cursors and the mouse handling.

#include <QCursor>

#include "ui/view/gl_scroll_image.h"

class toolCrop;
class toolNoise;
class toolFreeRotate;

// The view's tools.
enum enumToolType : int {
    toolHand = 0,
    toolBrightPointPipette = 1,
    toolDialogPipette2 = 2,
    toolDialogPipette3 = 3,
    toolDialogPipette4 = 4,
    toolDialogPipette5 = 5,
    toolFreeRotateLine = 6,
    toolCropRectangle = 7,
    toolDialogPipette8 = 8,
    toolDialogPipette9 = 9,
    toolNoiseSquare = 10,
};

// The pipettes of a hosted operation dialog (2 to 5, 8 and 9), whose
// clicks go to the dialog.
bool isDialogPipette(int tool);

class glScene : public glScrollImage {
    Q_OBJECT
public:
    static const char* const kPipetteCursor;
    static const char* const kCropCursor;

    explicit glScene(QWidget* parent);
    ~glScene() override;

    // Makes `tool` current, started afresh (the crop tool with no rectangle).
    void setTool(enumToolType tool);
    // `tool` until restoreTool(), which returns to the tool before it as it
    // was left (a crop rectangle is kept, and stays drawn meanwhile). A drag
    // goes on as it began: the hand lent in the middle of another tool's
    // drag scrolls from there on, and the tool comes back at the end of a
    // drag that scrolls.
    void setTemporaryTool(enumToolType tool);
    void restoreTool();
    enumToolType currentTool() const { return m_tool; }

    // Whether a mouse press at the pointer would reach the view: it is
    // shown, the pointer is over it with no window in front of it, and no
    // modal window blocks it.
    bool underPointer() const;

    toolCrop* getCropTool() const { return m_crop; }
    toolNoise* getNoiseTool() const { return m_noise; }
    toolFreeRotate* getFreeRotateTool() const { return m_freeRotate; }

    void setBackgroundColor(const QColor& colour) { setBackground(colour); }

    // Shows the cursor; while the mouse is over the unfocused scene it is
    // also the one application override cursor that belongs to the scene.
    void setCursor(const QCursor& cursor);
    void setDefaultCursor();
    void setDefaultCursor(const QCursor& cursor);
    void setDefaultCursor(Qt::CursorShape shape);
    const QCursor& defaultCursor() const { return m_defaultCursor; }

public slots:
    void updateImage();

signals:
    void mouseWheel(QWheelEvent* event);
    void mouseLeftButtonClick(QPoint imagePos);
    void mouseRightButtonClick(QPoint globalPos);
    void mouseDoubleClick(QMouseEvent* event);
    void previewOperation();

protected:
    using glScrollImage::on_paint;
    void on_paint(const QPoint& origin, const QPoint& offset, const QSize& viewSize,
                  float scale) override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // setTool(); unless `fresh`, the crop tool keeps its rectangle.
    void activateTool(enumToolType tool, bool fresh);
    void startDrag(QMouseEvent* event);
    // Scrolls by the drag from `globalPos` on.
    void startDrag(const QPoint& globalPos);
    void linkToolUpdates(QObject* tool, bool& linked);

    enumToolType m_tool = toolHand;
    enumToolType m_previousTool = toolHand;
    toolCrop* m_crop = nullptr;
    toolNoise* m_noise = nullptr;
    toolFreeRotate* m_freeRotate = nullptr;
    QCursor m_defaultCursor;
    // The left button is held on the view, last seen at this global position.
    bool m_leftHeld = false;
    QPoint m_lastGlobal;
    // A left-button drag scrolls the image; the temporary tool ended during
    // it and goes at its end.
    bool m_scrolling = false;
    bool m_restoreAtDragEnd = false;
    // The current tool is lent over the previous one (setTemporaryTool).
    bool m_lent = false;
    bool m_cropLinked = false;
    bool m_noiseLinked = false;
    bool m_freeRotateLinked = false;
};
