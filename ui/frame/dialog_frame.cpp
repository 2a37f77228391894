/*
 * Wraps a dialog in a frame decorated either by the platform or by a drawn TitleBar. addWindow
 * copies the dialog's properties and applies the class-wide view, and setSystemView swaps flags
 * and shifts the geometry by the bar's height. With the drawn chrome, each paint places the bar
 * above the dialog by hand. Closing the frame first asks the dialog to close.
 */
#include "ui/frame/dialog_frame.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLocale>
#include <QPushButton>

#include "ui/frame/title_bar.h"

bool DialogFrame::systemView = true;

DialogFrame::DialogFrame(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_savedFlags(flags) {
    setMouseTracking(true);
    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
    m_titleBar = new TitleBar(this, TitleBar::DialogBar);
    m_layout->addWidget(m_titleBar, 0, 0);
    // Hidden until setSystemView(false) brings in the drawn chrome.
    m_titleBar->hide();
    setObjectName("DialogCustomFrame");
}

DialogFrame::~DialogFrame() = default;

QPushButton* DialogFrame::getCloseButton() const {
    return m_titleBar->getCloseButton();
}

void DialogFrame::addWindow(QDialog* d) {
    m_hasWindow = true;
    m_window = d;
    const QPoint former = d->pos();
    // Shown out of sight first, so that it has its real size to copy.
    d->move(10000, 10000);
    d->show();
    copyProperties();
    m_layout->addWidget(d, 1, 0);
    // The frame takes the place the dialog had before it was moved away.
    move(former);
    // m_hasWindow must already be set, as setSystemView returns early without a window;
    // m_systemView starts true, so only a false switch changes anything.
    setSystemView(systemView);
}

void DialogFrame::copyProperties() {
    if (!m_window) return;
    QDialog* d = m_window;
    setWindowTitle(d->windowTitle());
    setWindowIcon(d->windowIcon());
    setLayoutDirection(d->layoutDirection());
    setAutoFillBackground(d->autoFillBackground());
    setStyleSheet(d->styleSheet());
    setLocale(d->locale());
    setSizePolicy(d->sizePolicy());
    setMinimumSize(d->minimumSize());
    setMaximumSize(d->maximumSize());
    setWindowModality(d->windowModality());
    setModal(d->isModal());
    setWindowFlags(d->windowFlags());
    setEnabled(d->isEnabled());
    setGeometry(d->geometry());
    setBaseSize(d->baseSize());
    resize(d->size());
    setSizeIncrement(d->sizeIncrement());
    m_titleBar->update();
}

void DialogFrame::setWindowTitle(const QString& title) {
    QDialog::setWindowTitle(title);
    m_titleBar->setTitle(title);
}

void DialogFrame::setWindowFlags(Qt::WindowFlags flags) {
    if (m_systemView) QDialog::setWindowFlags(flags);
    m_titleBar->setFlags(m_savedFlags);
    m_savedFlags = flags;
}

void DialogFrame::setFixedSize(const QSize& size) {
    QSize s = size;
    // Uses the class-wide switch: with drawn chrome, 400x300 and a 22-pixel bar give 400x322.
    if (!systemView) s.rheight() += m_titleBar->height();
    QDialog::setFixedSize(s);
}

void DialogFrame::setupFixedSizes(QWidget* w) {
    for (QPushButton* button : w->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        button->setFixedSize(button->size());
}

void DialogFrame::alignDialog() {
    if (systemView) return;
    m_titleBar->move(0, 0);
    // A 400x322 frame with a 22-pixel bar puts the dialog at (0, 22), 400x300; a bar that may not
    // show leaves h at 0.
    const int h = m_titleBar->mayShow() ? m_titleBar->height() : 0;
    if (!m_window) return;
    m_window->move(0, h);
    m_window->setMaximumWidth(width());
    m_window->setMaximumHeight(height() - h);
    m_window->resize(width(), height() - h);
}

void DialogFrame::modifyGeometry(QRect& r, bool grow) {
    if (!m_titleBar->mayShow()) return;
    const int h = grow ? m_titleBar->height() : -m_titleBar->height();
    // Growing with a 22-pixel bar turns top 100 into 78.
    r.setTop(r.top() - h);
    if (minimumHeight() != 0) setMinimumHeight(minimumHeight() + h);
    if (maximumHeight() != 0 && maximumHeight() != QWIDGETSIZE_MAX)
        setMaximumHeight(maximumHeight() + h);
}

void DialogFrame::setSystemView(bool sv) {
    if (!m_hasWindow || sv == m_systemView) return;
    const bool wasVisible = isVisible();
    QRect g = geometry();
    const QPoint p = pos();
    // Going to the drawn chrome (sv false) grows, going back shrinks.
    modifyGeometry(g, !sv);
    m_systemView = sv;
    if (sv) {
        m_titleBar->hide();
        m_layout->setContentsMargins(0, 0, 0, 0);
        if (m_savedFlags) setWindowFlags(m_savedFlags);
    } else {
        m_savedFlags = windowFlags();
        QDialog::setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        m_titleBar->show();
    }
    // Changing flags hides the window in Qt, so the geometry, visibility and position taken before
    // are applied again.
    setGeometry(g);
    setVisible(wasVisible);
    move(p);
}

void DialogFrame::paintEvent(QPaintEvent* event) {
    alignDialog();
    QDialog::paintEvent(event);
}

void DialogFrame::closeEvent(QCloseEvent* event) {
    // If the dialog refuses to close, the frame stays open too.
    if (m_window && !m_window->close()) {
        event->ignore();
        return;
    }
    event->accept();
}
