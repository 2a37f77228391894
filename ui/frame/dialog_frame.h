#pragma once
// A dialog that adopts another dialog below a drawn title bar, as an
// alternative to the platform's decoration. It copies the adopted dialog's
// title, icon, sizes, modality and flags, and places it below the bar.
//
//   DialogFrame frame(parent, dialog->windowFlags());
//   frame.addWindow(dialog);            // follows DialogFrame::systemView
//   connect(frame.getCloseButton(), &QPushButton::clicked, &frame, &QWidget::close);
//
// The class-wide switch systemView (true at start) says whether new frames
// use the platform's decoration. A dialog frame never resizes from its edges.

#include <QDialog>
#include <QPointer>

class QGridLayout;
class QPushButton;
class TitleBar;

class DialogFrame : public QDialog {
    Q_OBJECT

public:
    static bool systemView;

    DialogFrame(QWidget* parent, Qt::WindowFlags flags);
    ~DialogFrame() override;

    void addWindow(QDialog* d);
    QDialog* getWindow() const { return m_window; }
    QPushButton* getCloseButton() const;
    TitleBar* titleBar() const { return m_titleBar; }

    void copyProperties();
    void setWindowTitle(const QString& title);
    // Applied to the frame only while it uses the platform's decoration;
    // the title bar follows the flags saved before.
    void setWindowFlags(Qt::WindowFlags flags);
    // Room for the title bar is added while the drawn chrome is in use.
    void setFixedSize(const QSize& size);
    // Every direct push-button child of w keeps its current size.
    static void setupFixedSizes(QWidget* w);
    // Title bar on top, the adopted dialog below it filling the rest.
    void alignDialog();
    // Moves r's top by the title bar's height (up when growing) and changes
    // the frame's non-zero minimum and maximum heights to match.
    void modifyGeometry(QRect& r, bool grow);
    void setSystemView(bool sv);
    bool isSystemView() const { return m_systemView; }
    void adjustContent() {}
    bool handleMouse() const { return m_mayResize; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_mayResize = false;
    bool m_systemView = true;
    bool m_hasWindow = false;
    Qt::WindowFlags m_savedFlags;
    QPointer<QGridLayout> m_layout;
    QPointer<TitleBar> m_titleBar;
    QPointer<QDialog> m_window;
};
