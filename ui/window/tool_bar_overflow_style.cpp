#include "ui/window/tool_bar_overflow_style.h"

#include <QApplication>
#include <QPointer>

toolBarOverflowStyle* toolBarOverflowStyle::shared() {
    // Null again once the application object has deleted it with its
    // children.
    static QPointer<toolBarOverflowStyle> instance;
    if (!instance) {
        instance = new toolBarOverflowStyle;
        instance->setParent(qApp);
    }
    return instance;
}

int toolBarOverflowStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (metric == PM_ToolBarExtensionExtent) return kExtent;
    return QProxyStyle::pixelMetric(metric, option, widget);
}
