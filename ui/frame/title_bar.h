#pragma once
// The drawn title bar of a frameless window: icon, title and the minimize,
// maximize and close buttons. Dragging the bar moves the window it sits in.
//
// Its kind is fixed at construction: 0 in a main-window frame (a double
// click emits doubleClicked()), 1 in a dialog frame, 2 a bar that offers
// only the close button and never moves its window. Which buttons show
// follows the window's flags, or the override given with setFlags():
//
//   auto* bar = new TitleBar(frame, TitleBar::MainWindowBar);
//   connect(bar->getMaxButton(), &QPushButton::clicked, frame, ...);
//   connect(bar->getCloseButton(), &QPushButton::clicked, frame, &QWidget::close);

#include <QFrame>
#include <QPoint>

class QHBoxLayout;
class QIcon;
class QLabel;
class QMouseEvent;
class QPushButton;

class TitleBar : public QFrame {
    Q_OBJECT

public:
    enum Kind { MainWindowBar = 0, DialogBar = 1, CloseOnlyBar = 2 };
    // Height of a bar that offers no close button.
    static constexpr int kHeightWithoutClose = 17;

    TitleBar(QWidget* parent, int kind);

    // Shows the buttons, icon and title the window's flags ask for; a bar
    // that has nothing to show hides for good (may-show false).
    void update();
    void setTitle(const QString& title);
    void setIcon(const QIcon& icon);
    // Shows the maximize button pressed while maximized.
    void setMaximized(bool maximized);
    bool isMaximized() const { return m_maximized; }
    // A non-zero value replaces the window's own flags in update().
    void setFlags(Qt::WindowFlags flags);
    // Shows only while the bar may show.
    void setVisible(bool visible) override;
    bool mayShow() const { return m_mayShow; }
    int kind() const { return m_kind; }
    // Whether a press or drag may move the window.
    bool handleMouse(QMouseEvent* event);

public slots:
    void showSmall();
    QPushButton* getCloseButton() { return m_close; }
    QPushButton* getMaxButton() { return m_maximize; }

signals:
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void buildForm();

    int m_kind;
    Qt::WindowFlags m_flags;
    bool m_maximized = false;
    bool m_dragging = false;
    bool m_mayShow = true;
    QPoint m_pressGlobal;
    QPoint m_pressOffset;

    QHBoxLayout* m_layout = nullptr;
    QHBoxLayout* m_iconsLayout = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_minimize = nullptr;
    QPushButton* m_maximize = nullptr;
    QPushButton* m_close = nullptr;
};
