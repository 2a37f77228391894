/*
 * Drives the drop-down undo or redo list. setMenuList fills the rows from an action stack.
 * showMenu sizes the frame to its rows and longest text and places it beside the tied button. An
 * event filter on the list's viewport turns hovering into a selection of the top rows, and a click
 * into menuItemClicked(rows).
 */
#include "ui/history/undo_redo_dlg.h"

#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>

namespace {

// A frameless window with the fixed-size hint; the window-type bits 0x13.
constexpr int kWindowFlags = 0x913;
// The 13-pixel grid row set in the form, so the list's height in showMenu is rows × 13 plus the
// status line.
constexpr int kRowHeight = 13;
// Slack added in showMenu, this one to the computed height and the next to the measured text
// width.
constexpr int kExtraHeight = 5;
constexpr int kExtraWidth = 30;

// The usable area of the screen under the point, else the widget's screen, else the primary
// screen; an empty rect only when none of these exists.
QRect availableAreaAt(const QWidget* widget, const QPoint& global) {
    QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen && widget) screen = widget->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

}  // namespace

// The frame's parent is the main window, not the button; the button is only kept in m_tied for
// placing the list.
undo_redoDlg::undo_redoDlg(const QString& prefix, QWidget* button, QWidget* mainWindow)
    : QFrame(mainWindow), m_prefix(prefix) {
    m_ui.setupUi(this);
    setWindowFlags(Qt::WindowFlags(kWindowFlags));
    // Every focus change in the application reaches closeOffFocus, which hides the frame only when
    // focus leaves the list.
    connect(qApp, &QApplication::focusChanged, this, &undo_redoDlg::closeOffFocus);
    tieToWidget(button);
    // Mouse events over the rows arrive at the viewport, not at the list widget, so the filter is
    // installed there.
    m_ui.menuList->viewport()->installEventFilter(this);
}

undo_redoDlg::~undo_redoDlg() = default;

void undo_redoDlg::tieToWidget(QWidget* widget) { m_tied = widget; }

// Row 0 is the top of the stack: a stack [a, b, c] lists c, b, a. Only the first max_items from
// the top are kept, and the longest text by character count is remembered for the width in
// showMenu.
void undo_redoDlg::setMenuList(QStack<QAction*> actions) {
    m_ui.menuList->clear();
    m_longest_length = 0;
    m_longest_text.clear();
    for (int i = actions.size() - 1, n = 0; i >= 0 && n < max_items; --i, ++n) {
        const QString text = actions.at(i)->text();
        m_ui.menuList->addItem(text);
        if (text.size() > m_longest_length) {
            m_longest_length = int(text.size());
            m_longest_text = text;
        }
    }
}

QString undo_redoDlg::generate_status_name(const QString& prefix, int n) {
    return prefix + QString::number(n) + " actions";
}

// A call while the frame is visible only hides it, so a second press on the button's arrow closes
// the list.
void undo_redoDlg::showMenu() {
    if (isVisible()) {
        hide();
        return;
    }
    // Laid out off screen first, so the sizes below are the real ones.
    move(-10000, -10000);
    show();
    m_ui.menuList->setCurrentRow(-1);

    // For 3 rows and a 20-pixel status line: 13×3 + 20 + 5 = 64. From 11 rows on, 168 exceeds the
    // form's maximum of 167, so the height is capped and the list scrolls.
    const int height = std::min(kRowHeight * m_ui.menuList->count() + m_ui.menu_status->height() + kExtraHeight,
                                maximumHeight());
    QLabel measure(m_longest_text);
    // The longest text is measured in a throwaway label, then 30 is added and the result clamped
    // to the form's 175 to 700 pixels.
    const int width = std::clamp(measure.sizeHint().width() + kExtraWidth, minimumWidth(), maximumWidth());
    resize(width, height);

    if (m_tied) {
        const QPoint global = m_tied->mapToGlobal(QPoint(0, 0));
        const QRect area = availableAreaAt(m_tied, global);
        const int ax2 = area.right();
        const int ay2 = area.bottom();
        const int bw = m_tied->width();
        const int bh = m_tied->height();
        // The list opens right of the button with top edges level. If it would pass the area's
        // bottom it is lifted. Button at y 950, 24 high, list 167 high, area bottom 1079:
        // 950+23+167 = 1140 > 1079, so y = 1079−24+1−167 = 889.
        int x = global.x() + bw;
        if (global.x() + bw - 1 + width > ax2) x = ax2 - width + 1;
        int y = global.y();
        if (global.y() + bh - 1 + height > ay2) y = ay2 - bh + 1 - height;
        move(x, y);
    }

    // The list opens showing 0 steps with no row selected; the filter sets both once the mouse
    // moves over a row.
    m_ui.menu_status->setText(generate_status_name(m_prefix, 0));
    m_ui.menuList->clearSelection();
    setVisible(true);
}

void undo_redoDlg::toHide() { close(); }

void undo_redoDlg::closeOffFocus(QWidget* old, QWidget* /*now*/) {
    if (old == m_ui.menuList) hide();
}

int undo_redoDlg::rowAt(const QPoint& viewportPos) const {
    const QListWidgetItem* item = m_ui.menuList->itemAt(viewportPos);
    return item ? m_ui.menuList->row(item) : -1;
}

bool undo_redoDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_ui.menuList->viewport()) return QFrame::eventFilter(watched, event);
    // Hovering row r selects rows 0 to r and shows r+1 steps: row 2 gives prefix + "3 actions".
    // The move is consumed, so the list's own handling leaves this selection alone. A move over no
    // row passes on.
    if (event->type() == QEvent::MouseMove) {
        const int row = rowAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (row < 0) return false;
        m_ui.menu_status->setText(generate_status_name(m_prefix, row + 1));
        for (int i = 0; i < m_ui.menuList->count(); ++i) m_ui.menuList->item(i)->setSelected(i <= row);
        return true;
    }
    // A press on a row emits the step count and hides the frame. The press is not consumed, so the
    // list still receives it.
    if (event->type() == QEvent::MouseButtonPress) {
        const int row = rowAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (row >= 0) {
            emit menuItemClicked(row + 1);
            hide();
        }
        return false;
    }
    return false;
}
