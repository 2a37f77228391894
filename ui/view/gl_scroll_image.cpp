/*
 * Shows an uploaded image in a GL view at a zoom factor, with two scroll bars owned by the host
 * widget. setScale drives setScrollArea, which sizes the bars, places them beside the view and
 * either centres them or rescales their values around the view's middle. The values are mirrored
 * in m_hValue and m_vValue, which on_paint and getPixelCoord turn into a drawing offset and an
 * image position. moveImage scrolls them from the drag start.
 */
#include "ui/view/gl_scroll_image.h"

#include <algorithm>

#include <GL/gl.h>
#include <QScrollBar>

glScrollImage::glScrollImage(QWidget* parent) : glContext(parent) {}

// The texture belongs to the view's GL context, so that context is made current before releasing
// it.
glScrollImage::~glScrollImage() {
    makeCurrent();
    m_image.release();
}

void glScrollImage::setImage(const _bitmap_image_rgb32& bitmap) {
    makeCurrent();
    m_image.setImage(bitmap);
    doneCurrent();
    emit chageGeometryToFit(getZoomToFitValue());
}

void glScrollImage::closeImage() {
    makeCurrent();
    m_image.release();
    doneCurrent();
}

// The smaller ratio fits the whole image in the host: a 1600x900 image in an 800x600 host gives
// min(0.5, 0.667) = 0.5.
float glScrollImage::getZoomToFitValue() const {
    const QSize host = parentWidget() ? parentWidget()->size() : size();
    return std::min(float(host.width()) / float(m_image.width()),
                    float(host.height()) / float(m_image.height()));
}

// The old factor lets setScrollArea tell whether to centre the bars or rescale their positions.
void glScrollImage::setScale(float scale) {
    m_previousScale = m_scale;
    m_scale = scale;
    setScrollArea();
    update();
}

void glScrollImage::setVisibleScrollBars(bool visible) {
    m_scrollBarsVisible = visible;
    setScale(m_scale);
}

bool glScrollImage::verticalScrollBarVisible() const {
    return m_vbar && !m_vbar->isHidden();
}

bool glScrollImage::horizontalScrollBarVisible() const {
    return m_hbar && !m_hbar->isHidden();
}

// True when this zoom made the image wider than the view while the previous factor still fitted
// it.
bool glScrollImage::isHorizontalByCenter() const {
    const float w = float(m_image.width());
    const float view = float(width());
    return w * m_scale > view && view > w * m_previousScale;
}

bool glScrollImage::isVerticalByCenter() const {
    const float h = float(m_image.height());
    const float view = float(height());
    return h * m_scale > view && view > h * m_previousScale;
}

void glScrollImage::setScrollByCenter(QScrollBar* bar, bool centre) {
    if (!bar) return;
    if (centre) {
        bar->setValue(bar->maximum() / 2);
        return;
    }
    const bool horizontal = bar == m_hbar;
    const float half = float(horizontal ? width() : height()) * 0.5f;
    const int saved = horizontal ? m_savedH : m_savedV;
    // Keeps the image point at the view's middle in place: a 400-pixel view, a saved value of 100
    // and the zoom doubled give (100 + 200) * 2 - 200 = 400.
    bar->setValue(int((float(saved) + half) * (m_scale / m_previousScale) - half));
}

void glScrollImage::moveImage(const QPoint& globalPos) {
    if (!m_hbar || !m_vbar) return;
    // The value at drag start minus the pointer's travel, clamped to the bar's range: 100 with the
    // pointer 30 pixels to the right gives 70.
    int h = m_dragScrollH - (globalPos.x() - m_dragStart.x());
    h = std::min(std::max(h, 0), m_hbar->maximum());
    int v = m_dragScrollV - (globalPos.y() - m_dragStart.y());
    v = std::min(std::max(v, 0), m_vbar->maximum());
    // The signals are cut so the slots don't repaint once per bar; the mirrored values are set
    // here instead, and a single update follows.
    disconnectBars();
    m_hbar->setValue(h);
    m_vbar->setValue(v);
    m_hValue = h;
    m_vValue = v;
    update();
    connectBars();
}

// An axis whose image overflows and whose bar is off max/2 maps through the scroll value;
// otherwise the image is treated as centred: a view 400 wide, an image 200 wide at scale 1 and x
// 150 give (150 - 100) / 1 = 50.
QPoint glScrollImage::getPixelCoord(const QPoint& pos) const {
    const float s = m_scale;
    const float iw = float(m_image.width()), ih = float(m_image.height());
    const float W = float(width()), H = float(height());
    int px, py;
    if (iw * s > W && m_hbar && m_hbar->value() != m_hbar->maximum() / 2)
        px = int(float(pos.x() + m_hValue) / s);
    else
        px = int((float(pos.x()) - (W - iw * s) * 0.5f) / s);
    if (ih * s > H && m_vbar && m_vbar->value() != m_vbar->maximum() / 2)
        py = int(float(pos.y() + m_vValue) / s);
    else
        py = int((float(pos.y()) - (H - ih * s) * 0.5f) / s);
    return {px, py};
}

void glScrollImage::verticalScrollBarValueChanged(int value) {
    m_vValue = value;
    update();
}

void glScrollImage::horizontalScrollBarValueChanged(int value) {
    m_hValue = value;
    update();
}

QScrollBar* glScrollImage::makeBar(Qt::Orientation orientation) {
    auto* bar = new QScrollBar(orientation, parentWidget());
    bar->setCursor(Qt::ArrowCursor);
    bar->hide();
    if (orientation == Qt::Vertical)
        connect(bar, &QScrollBar::valueChanged, this,
                &glScrollImage::verticalScrollBarValueChanged);
    else
        connect(bar, &QScrollBar::valueChanged, this,
                &glScrollImage::horizontalScrollBarValueChanged);
    return bar;
}

void glScrollImage::connectBars() {
    connect(m_vbar, &QScrollBar::valueChanged, this,
            &glScrollImage::verticalScrollBarValueChanged);
    connect(m_hbar, &QScrollBar::valueChanged, this,
            &glScrollImage::horizontalScrollBarValueChanged);
}

void glScrollImage::disconnectBars() {
    disconnect(m_vbar, &QScrollBar::valueChanged, this,
               &glScrollImage::verticalScrollBarValueChanged);
    disconnect(m_hbar, &QScrollBar::valueChanged, this,
               &glScrollImage::horizontalScrollBarValueChanged);
}

void glScrollImage::setScrollLength(QScrollBar* bar, bool horizontal) {
    const float s = m_scale;
    const float iw = float(m_image.width()), ih = float(m_image.height());
    const int W = viewWidth(), H = viewHeight();
    int aw = W, ah = H;
    // Outside full screen, a scale above the fit factor for the other axis means the other bar
    // will take its 15-pixel strip from this one; the 0.00001 margin keeps an exact fit from
    // counting.
    if (!m_fullScreen && parentWidget()) {
        const QSize host = parentWidget()->size();
        if (double(s) - 0.00001 > double(float(host.height()) / ih))
            aw = host.width() - kScrollBarExtent;
        if (double(s) - 0.00001 > double(float(host.width()) / iw))
            ah = host.height() - kScrollBarExtent;
    }
    const float d = horizontal ? iw * s - float(aw) + 2.0f : ih * s - float(ah) + 2.0f;
    const Qt::Orientation orientation = horizontal ? Qt::Horizontal : Qt::Vertical;
    // A bar appears only for an overflow of more than one pixel: 1000 scaled pixels in 800 give d
    // = 202, which becomes the maximum. Otherwise the range is 0 and the axis is marked -1.
    if (d - 1.0f > 2.0f) {
        bar->setMaximum(int(d));
        bar->setPageStep(horizontal ? aw : ah);
        // The stored value follows the bar from here on through valueChanged;
        // a bar that starts scrolling at the value it already has sends none,
        // so the value is taken over here rather than staying -1.
        (horizontal ? m_hValue : m_vValue) = bar->value();
        if (m_scrollBarsVisible) {
            if (bar->isHidden()) emit scrollVisibleChange(true, orientation);
            bar->show();
        } else {
            if (!bar->isHidden()) emit scrollVisibleChange(false, orientation);
            bar->hide();
        }
    } else {
        bar->setMaximum(0);
        emit scrollVisibleChange(false, orientation);
        bar->hide();
        (horizontal ? m_hValue : m_vValue) = -1;
    }
}

// The bars sit to the right of and below the view in host coordinates, so the view's own position
// is added.
void glScrollImage::setScrollPosition(QSize viewSize) {
    m_vbar->resize(kScrollBarExtent, viewSize.height());
    m_vbar->move(x() + viewSize.width(), y());
    m_hbar->resize(viewSize.width(), kScrollBarExtent);
    m_hbar->move(x(), y() + viewSize.height());
}

void glScrollImage::setScrollArea() {
    if (!m_vbar) m_vbar = makeBar(Qt::Vertical);
    if (!m_hbar) m_hbar = makeBar(Qt::Horizontal);
    // These are saved first: a smaller maximum clamps a bar's value, and setScrollByCenter needs
    // the old one.
    m_savedV = m_vbar->value();
    m_savedH = m_hbar->value();
    const bool hadH = horizontalScrollBarVisible(), hadV = verticalScrollBarVisible();
    setScrollLength(m_hbar, true);
    setScrollLength(m_vbar, false);
    // A bar that came or went has resized the view, and the lengths computed
    // before that used the old size: once more with the new one, or a zoom
    // to fit can keep a bar it no longer needs.
    if (hadH != horizontalScrollBarVisible() || hadV != verticalScrollBarVisible()) {
        setScrollLength(m_hbar, true);
        setScrollLength(m_vbar, false);
    }
    setScrollPosition(QSize(viewWidth(), viewHeight()));
    setScrollByCenter(m_hbar, isHorizontalByCenter());
    setScrollByCenter(m_vbar, isVerticalByCenter());
}

void glScrollImage::on_resize() {
    if (!m_blockOnResize) setScale(m_scale);
}

void glScrollImage::resizeEvent(QResizeEvent* event) {
    glContext::resizeEvent(event);
    if (!m_blockOnResize) emit chageGeometryToFit(getZoomToFitValue());
}

void glScrollImage::on_paint() {
    if (m_image.isEmpty()) return;
    const float s = m_scale;
    const float iw = float(m_image.width()), ih = float(m_image.height());
    const int W = viewWidth(), H = viewHeight();
    // These are the centring offsets, negative when the image is larger than the view.
    const int ox = int((float(W) - iw * s) * 0.5f);
    const int oy = int((float(H) - ih * s) * 0.5f);
    // This is the scroll shift from the centred place, and it is 0 at the value max/2: an image
    // 1000 wide in an 800 view (maximum 202) with the bar at 0 gives dx = 101, so the left edge
    // lands at -100 + 101 = 1.
    int dx = 0, dy = 0;
    if (iw * s > float(W) && m_hbar && m_hbar->value() != m_hbar->maximum() / 2)
        dx = int((iw * s - float(W)) * 0.5f - float(m_hValue) + 1.0f);
    // GL's y axis points up, so the vertical shift has the opposite sign.
    if (ih * s > float(H) && m_vbar && m_vbar->value() != m_vbar->maximum() / 2)
        dy = int((ih * s - float(H)) * (-0.5f) + float(m_vValue - 1));

    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One GL unit is one view pixel, with the origin at the bottom left; the overlay shares this
    // space with the image.
    glOrtho(0, W, 0, H, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(float(ox), float(oy), 0.0f);

    const QPoint origin(ox, oy), offset(dx, dy);
    const QSize viewSize(W, H);
    m_image.on_paint(origin, offset, viewSize, s);
    on_paint(origin, offset, viewSize, s);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
