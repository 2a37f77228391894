#include "ui/files/c_widget_image.h"

#include <QBitmap>
#include <QPainter>

#include "ui/files/c_image_preview_loader.h"

cWidgetImage::cWidgetImage(QWidget* parent, Qt::WindowFlags f)
    : QWidget(parent, f), m_loader(new cImagePreviewLoader(this)) {
    connect(m_loader, &QThread::finished, this, &cWidgetImage::loadFinished);
}

cWidgetImage::~cWidgetImage() {
    disconnect(m_loader, nullptr, this, nullptr);
    m_loader->wait();
}

void cWidgetImage::setImageFile(const QString& name) {
    m_file = name;
    m_pixmap.reset();
    update();
    // A running load ends first; loadFinished then starts this one.
    if (m_loading) return;
    m_loading = true;
    m_loader->load(name);
}

void cWidgetImage::setPixmap(const QPixmap& pixmap) {
    m_pixmap = std::make_unique<QPixmap>(pixmap);
    update();
}

void cWidgetImage::loadFinished() {
    m_loading = false;
    if (m_loader->path() != m_file) {
        // Superseded: its thumbnail belongs to another file.
        setImageFile(m_file);
        return;
    }
    if (!m_loader->result().isNull()) {
        // Pixmaps are made on the GUI thread only.
        m_pixmap = std::make_unique<QPixmap>(QPixmap::fromImage(m_loader->result()));
        applyMask();
    }
    repaint();
    emit thumbnailLoaded(m_file);
}

void cWidgetImage::paintEvent(QPaintEvent*) {
    if (m_pixmap && !m_loading) paintPixmap();
}

void cWidgetImage::resizeEvent(QResizeEvent*) {
    if (m_pixmap && !m_loading) applyMask();
}

void cWidgetImage::applyMask() {
    // An opaque thumbnail has no mask and leaves the widget unmasked.
    const QBitmap mask = m_pixmap->mask();
    if (mask.isNull())
        clearMask();
    else
        setMask(mask);
}

void cWidgetImage::paintPixmap() {
    QPainter painter(this);
    painter.setClipRect(QRect(0, 0, m_pixmap->width(), m_pixmap->height()));
    painter.drawPixmap(rect(), *m_pixmap);
}
