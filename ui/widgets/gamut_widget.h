#pragma once
// The gamut view of the colour dialogs: a picture of the human gamut, drawn
// by the owner, shown at an adjustable zoom inside the widget's own scroll
// area (without scroll bars), with two marks in picture pixels: the target
// (a small square), placed with the left mouse button, and the source (a
// small X), placed only by the owner. A drag with the right button pans, the
// wheel zooms by one step.
//
//   auto* gamut = new _gamut_widget(this);
//   layout->addWidget(gamut->getScrollArea());   // the scroll area, not the widget
//   gamut->setMinMaxZoom(0.5f, 3.f);
//   gamut->setZoomStep(0.5f);
//   gamut->setPixmap(picture);                    // before the first zoom change
//
// When the widget is larger than the zoomed picture the picture is drawn
// centred in a black frame; the marks and the mouse positions are taken with
// the same offset, so a click always picks the picture pixel under it. A mark
// may lie outside the picture (a drag beyond its edge); owners check it.

#include <QPixmap>
#include <QPoint>
#include <QWidget>

class QScrollArea;

class _gamut_widget : public QWidget {
    Q_OBJECT
public:
    explicit _gamut_widget(QWidget* parent);
    ~_gamut_widget() override;

    // A copy becomes the picture; the view is re-centred.
    void setPixmap(const QPixmap& picture);
    // These only store their values; the owner repaints after moving a mark.
    void setMinMaxZoom(float minimum, float maximum);
    void setZoomStep(float step);
    void setMarker(const QPoint& target);
    void setMarkerX(const QPoint& source);

    // One zoom step in or out, within the limits.
    void zoomIn();
    void zoomOut();

    float zoomFactor() const { return m_zoom; }
    QScrollArea* getScrollArea() const { return m_scrollArea; }
    QPoint getMarker() const { return m_target; }
    QPoint getMarkerX() const { return m_source; }

    // Where the picture's top-left corner is drawn: (0, 0) unless the widget
    // is larger than the zoomed picture, which is then centred.
    QPoint pictureOffset() const;

public slots:
    void setZoomFactor(float zoom);

signals:
    void zoomFactorChanged(float zoom);
    // While the left button places the target, and once on its release.
    void markerChanging(QPoint target);
    void markerChanged(QPoint target);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The target mark from a widget position, then markerChanging.
    void placeTarget(const QPointF& position);
    // A mark in widget coordinates.
    QPoint onWidget(const QPoint& mark) const;

    QPixmap m_picture;
    float m_zoom = 1.f;
    QScrollArea* m_scrollArea;
    QPoint m_panAnchor;
    float m_zoomStep = 0.1f;
    float m_minZoom = 0.1f;
    float m_maxZoom = 1.f;
    QPoint m_target;
    QPoint m_source;
};
