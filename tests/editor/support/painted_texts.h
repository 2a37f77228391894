#pragma once
// The texts a widget paints, as it paints them: the widget is rendered onto
// a device whose paint engine keeps each run of text it is asked to draw,
// with the point where it starts, and draws nothing. What a cell shows can
// so be read back, ellipsis and all.
//
//   for (const auto& run : vov_test::paintedTexts(*view->viewport()))
//       if (cell.contains(run.at.toPoint())) shown += run.text;

#include <QPaintDevice>
#include <QPaintEngine>
#include <QString>
#include <QTextItem>
#include <QWidget>

#include <vector>

namespace vov_test {

struct paintedText {
    QPointF at;  // in the widget's coordinates, on the base line
    QString text;
};

class textRecordingEngine : public QPaintEngine {
public:
    textRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & QPaintEngine::DirtyTransform) m_transform = state.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        texts.push_back({m_transform.map(at), item.text()});
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<paintedText> texts;

private:
    QTransform m_transform;
};

class textRecordingDevice : public QPaintDevice {
public:
    explicit textRecordingDevice(const QWidget& like) : m_like(like) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    std::vector<paintedText>& texts() { return m_engine.texts; }

protected:
    // The widget's own size and resolution, so that text lays out as on the
    // screen.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return m_like.width();
        case PdmHeight: return m_like.height();
        case PdmWidthMM: return m_like.widthMM();
        case PdmHeightMM: return m_like.heightMM();
        case PdmNumColors: return m_like.colorCount();
        case PdmDepth: return m_like.depth();
        case PdmDpiX: return m_like.logicalDpiX();
        case PdmDpiY: return m_like.logicalDpiY();
        case PdmPhysicalDpiX: return m_like.physicalDpiX();
        case PdmPhysicalDpiY: return m_like.physicalDpiY();
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return QPaintDevice::metric(metric);
        }
    }

private:
    const QWidget& m_like;
    mutable textRecordingEngine m_engine;
};

// What `widget` paints now, in its own coordinates.
inline std::vector<paintedText> paintedTexts(QWidget& widget) {
    textRecordingDevice device(widget);
    widget.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return device.texts();
}

}  // namespace vov_test
