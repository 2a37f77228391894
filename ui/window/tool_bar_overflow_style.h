#pragma once
// The style of the operations tool bar: the style it would have, except
// that the button a tool bar shows when the window is too short (or too
// narrow) for all of its actions is as high as a small button rather than
// a thin strip. The themes' style sheets give that button its picture and
// colours (QToolButton#qt_toolbar_ext_button), so that it is seen in each
// theme; a click on it shows the actions that did not fit.
//
// One instance serves every tool bar. It belongs to the application, not
// to a tool bar: Qt's style-sheet machinery wraps a widget's style and goes
// on using it while the widget and its children are taken down, so the
// style must outlive every widget that uses it. It goes with the
// application object, after the last window.
//
//   toolbar->setStyle(toolBarOverflowStyle::shared());

#include <QProxyStyle>

class toolBarOverflowStyle : public QProxyStyle {
    Q_OBJECT
public:
    // The overflow button's height across a vertical tool bar (its width
    // across a horizontal one), in pixels.
    static constexpr int kExtent = 22;

    // The application's instance, made on first use; there must be a
    // QApplication.
    static toolBarOverflowStyle* shared();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

private:
    toolBarOverflowStyle() = default;
};
