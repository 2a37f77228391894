#pragma once
// A plain colour swatch that fills itself with one colour. The owner sets
// the colour and repaints.

#include <QColor>
#include <QWidget>

class _color_rect : public QWidget {
    Q_OBJECT
public:
    explicit _color_rect(QWidget* parent);

    // Stores the colour only; the owner calls update().
    void setFillColor(const QColor& colour) { m_fill = colour; }
    QColor fillColor() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
};
