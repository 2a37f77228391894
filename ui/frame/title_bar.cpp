/*
 * Builds a one-row bar of icon, title and three buttons, and shows what the host window's flags
 * ask for. update() picks the visible buttons and icon, and whether the bar may show at all, which
 * setVisible then enforces. Presses and moves drag the top-level window, while a close-only bar
 * passes its mouse events on to the parent.
 */
#include "ui/frame/title_bar.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>

#include "ui/application/editor_art.h"

TitleBar::TitleBar(QWidget* parent, int kind) : QFrame(parent), m_kind(kind) {
    buildForm();
    connect(m_minimize, &QPushButton::clicked, this, &TitleBar::showSmall);
    // Read from the top-level window the bar sits in when constructed.
    m_maximized = window()->windowState().testFlag(Qt::WindowMaximized);
    // The bar's own update(), which sets it up, not a repaint.
    update();
}

void TitleBar::buildForm() {
    initEditorArt();
    setObjectName("TitleBar");
    resize(198, 22);
    setMinimumSize(0, 22);
    // 16777215 is Qt's widget size limit, so only the height is fixed.
    setMaximumSize(16777215, 22);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);

    m_layout = new QHBoxLayout(this);
    m_layout->setObjectName("horizontalLayout");
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addItem(new QSpacerItem(2, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));

    m_icon = new QLabel(this);
    m_icon->setObjectName("icon");
    m_icon->setFixedSize(16, 16);
    m_icon->setScaledContents(true);
    m_icon->setPixmap(QPixmap(":/images/res/editor.png"));
    m_layout->addWidget(m_icon);

    m_title = new QLabel(this);
    m_title->setObjectName("title");
    m_title->setAlignment(Qt::AlignCenter);
    m_layout->addWidget(m_title);

    m_iconsLayout = new QHBoxLayout();
    m_iconsLayout->setObjectName("icons_layout");
    m_iconsLayout->setSpacing(7);
    const QMargins margins = m_iconsLayout->contentsMargins();
    m_iconsLayout->setContentsMargins(margins.left(), margins.top(), 4, margins.bottom());
    for (auto [button, name] : {std::pair{&m_minimize, "minimize"},
                                std::pair{&m_maximize, "maximize"}, std::pair{&m_close, "close"}}) {
        *button = new QPushButton(this);
        (*button)->setObjectName(name);
        (*button)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        m_iconsLayout->addWidget(*button);
    }
    m_maximize->setCheckable(true);
    m_layout->addLayout(m_iconsLayout);

    // Tracking on every child brings move events without a button held, so the cursor is reset
    // over any part of the bar.
    for (QWidget* child : findChildren<QWidget*>()) child->setMouseTracking(true);

    const QString title = tr("REV Arozezor");
    setWindowTitle(title);
    m_title->setText(title);
}

void TitleBar::update() {
    QWidget* win = window();
    if (m_kind == CloseOnlyBar) {
        m_minimize->hide();
        m_maximize->hide();
        m_close->show();
        m_icon->hide();
        m_mayShow = true;
        m_title->setText(win->windowTitle());
        return;
    }
    const Qt::WindowFlags flags = m_flags ? m_flags : win->windowFlags();
    const bool customize = flags.testFlag(Qt::CustomizeWindowHint);
    const bool minimize = flags.testFlag(Qt::WindowMinimizeButtonHint);
    const bool maximize = flags.testFlag(Qt::WindowMaximizeButtonHint);
    // A window or a dialog: the type's two lowest bits are not both 0.
    const bool windowType = (int(flags & Qt::WindowType_Mask) & 0x3) != 0;
    // A plain Qt::Dialog lacks the close hint but is a dialog type and not customized, so it still
    // gets a close button.
    const bool close = flags.testFlag(Qt::WindowCloseButtonHint) || (!customize && windowType);
    m_minimize->setVisible(minimize);
    m_maximize->setVisible(maximize);
    m_close->setVisible(close);
    // 17 pixels instead of 22 when no close button shows.
    if (!close) setFixedHeight(kHeightWithoutClose);

    if (!minimize && !maximize && !close) {
        // So Qt::Dialog | Qt::CustomizeWindowHint, with no title hint, leaves the bar hidden.
        m_mayShow = (flags.testFlag(Qt::FramelessWindowHint) || customize)
                        ? flags.testFlag(Qt::WindowTitleHint)
                        : true;
        if (!m_mayShow) hide();
    }
    if (customize) {
        m_icon->hide();
    } else {
        m_icon->show();
        // Without a window icon, the bar keeps the picture set before.
        if (!win->windowIcon().isNull()) m_icon->setPixmap(win->windowIcon().pixmap(16, 16));
    }
    m_title->setText(win->windowTitle());
}

void TitleBar::setTitle(const QString& title) {
    m_title->setText(title);
    setWindowTitle(title);
}

void TitleBar::setIcon(const QIcon& icon) {
    m_icon->setPixmap(icon.pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off));
}

void TitleBar::setMaximized(bool maximized) {
    m_maximized = maximized;
    m_maximize->setChecked(maximized);
}

void TitleBar::setFlags(Qt::WindowFlags flags) {
    // Zero is ignored, so it cannot clear an override set before.
    if (flags) m_flags = flags;
}

void TitleBar::setVisible(bool visible) {
    QFrame::setVisible(m_mayShow && visible);
}

void TitleBar::showSmall() {
    window()->showMinimized();
}

bool TitleBar::handleMouse(QMouseEvent* event) {
    if (m_kind == CloseOnlyBar) {
        // Ignored so the event goes on to the parent.
        event->ignore();
        return false;
    }
    return !m_minimize->isDown() && !m_close->isDown() && !m_maximized;
}

void TitleBar::mousePressEvent(QMouseEvent* event) {
    if (!handleMouse(event)) return;
    m_pressGlobal = event->globalPosition().toPoint();
    // A window at (100, 50) and a press at (130, 60) give an offset of (30, 10); the pointer at
    // (200, 80) then puts the window at (170, 70).
    m_pressOffset = m_pressGlobal - window()->pos();
    m_dragging = true;
}

void TitleBar::mouseMoveEvent(QMouseEvent* event) {
    // Clears any edge-resize cursor the frame left.
    setCursor(Qt::ArrowCursor);
    // handleMouse is asked again, so a window maximized during the drag stops moving.
    if (m_dragging && handleMouse(event))
        window()->move(event->globalPosition().toPoint() - m_pressOffset);
}

void TitleBar::mouseReleaseEvent(QMouseEvent* event) {
    if (m_kind == CloseOnlyBar) event->ignore();
    m_dragging = false;
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
    // Other kinds ignore it so it reaches the parent.
    if (m_kind == MainWindowBar)
        emit doubleClicked();
    else
        event->ignore();
}
