#pragma once
// A tree that shows a cell's whole text as a tool tip while the pointer is
// over a cell whose column is too narrow for it, and hides the tip
// elsewhere. Mouse tracking is on, so no button needs to be pressed.

#include <QTreeWidget>

class QTreeWidgetToolTip : public QTreeWidget {
    Q_OBJECT
public:
    explicit QTreeWidgetToolTip(QWidget* parent);
    ~QTreeWidgetToolTip() override;

    // The tip for the point of the viewport: the cell's text when its
    // column is narrower than its contents need, else empty.
    QString toolTipAt(const QPoint& pos) const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
};
