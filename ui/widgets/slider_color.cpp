/*
 * Paints the stored pixmap centred in the exposed area first, then lets the style draw only the
 * groove and handle over it, so the picture shows behind both.
 */
#include "ui/widgets/slider_color.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

sliderColor::sliderColor(Qt::Orientation orientation, QWidget* parent) : sliderDblclk(orientation, parent) {}

sliderColor::sliderColor(QWidget* parent) : sliderDblclk(parent) {}

void sliderColor::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setBackgroundMode(Qt::TransparentMode);
    style()->drawItemPixmap(&painter, event->rect(), Qt::AlignHCenter, m_pixmap);
    QStyleOptionSlider option;
    initStyleOption(&option);
    // Limiting the sub-controls leaves tick marks unpainted.
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}
