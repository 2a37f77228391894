/*
 * Sizes the hosted glScrollImage to fill this widget, less a strip for each visible scroll bar,
 * and tracks bar visibility through the scene's scrollVisibleChange signal. A resize repositions
 * the scene and reapplies its scale. A visibility change or a show only repositions it, with the
 * scene's resize handling blocked.
 */
#include "ui/view/c_scene_widget.h"

#include "ui/view/gl_scroll_image.h"

cSceneWidget::cSceneWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

void cSceneWidget::setScene(glScrollImage* scene) {
    // Drops the old scene's connection first, so a replaced scene no longer drives this widget's
    // layout.
    if (m_scene)
        disconnect(m_scene, &glScrollImage::scrollVisibleChange, this,
                   &cSceneWidget::scrollVisibleChange);
    m_scene = scene;
    if (!m_scene) return;
    const QSize size = m_scene->size();
    // Re-parents the scene as a child widget; masking out the window-type bits keeps it from
    // becoming a top-level window.
    m_scene->setParent(this, m_scene->windowFlags() & ~Qt::WindowType_Mask);
    m_scene->setGeometry(0, 0, size.width(), size.height());
    connect(m_scene, &glScrollImage::scrollVisibleChange, this,
            &cSceneWidget::scrollVisibleChange);
}

void cSceneWidget::scrollVisibleChange(bool visible, Qt::Orientation orientation) {
    // Any other orientation value changes neither flag but still repositions the scene.
    if (orientation == Qt::Horizontal)
        m_horizontalShown = visible;
    else if (orientation == Qt::Vertical)
        m_verticalShown = visible;
    placeSceneQuietly();
}

void cSceneWidget::placeSceneQuietly() {
    if (!m_scene) return;
    m_scene->setBlockOnResize(true);
    setScenePosition();
    m_scene->setBlockOnResize(false);
}

void cSceneWidget::setScenePosition() {
    if (!m_scene) return;
    const int extent = glScrollImage::kScrollBarExtent;
    m_scene->resize(width() - (m_verticalShown ? extent : 0),
                    height() - (m_horizontalShown ? extent : 0));
    m_scene->move(0, 0);
}

void cSceneWidget::initPos() {
    if (!m_scene) return;
    setScenePosition();
    m_scene->setScale(m_scene->getScale());
}

void cSceneWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    initPos();
}

void cSceneWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeSceneQuietly();
}

void cSceneWidget::updateScrollVisible() {
    if (!m_scene) return;
    m_horizontalShown = m_scene->horizontalScrollBarVisible();
    m_verticalShown = m_scene->verticalScrollBarVisible();
    initPos();
    // Pushes the scene's resulting size to its GL viewport after repositioning.
    m_scene->setupViewport(m_scene->width(), m_scene->height());
}
