#pragma once
// A sliderDblclk that paints a picture (a colour gradient its dialog makes)
// behind its groove and handle.

#include <QPixmap>

#include "ui/widgets/slider_dblclk.h"

class sliderColor : public sliderDblclk {
    Q_OBJECT
public:
    sliderColor(Qt::Orientation orientation, QWidget* parent);
    explicit sliderColor(QWidget* parent);

    // The owner repaints the slider when it needs to.
    void setPxmap(const QPixmap& pixmap) { m_pixmap = pixmap; }
    const QPixmap& pxmap() const { return m_pixmap; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_pixmap;
};
