#include "ui/window/tool_bar_overflow_style.h"

toolBarOverflowStyle::toolBarOverflowStyle(QObject* owner) { setParent(owner); }

int toolBarOverflowStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (metric == PM_ToolBarExtensionExtent) return kExtent;
    return QProxyStyle::pixelMetric(metric, option, widget);
}
