#pragma once
// A slider with a default position that a double click on the handle
// restores, one signal at the end of every user change, and quiet
// repositioning that skips the owner's registered value slot.
//
// A double-click reset moves quietly, then runs the registered value slot
// once with the default and only then emits sliderDblclkReleased() and
// siderMouseDblclkReleased(), so the owner's value, its field and the
// preview it asks for all agree with the slider.

#include <QSlider>

class sliderDblclk : public QSlider {
    Q_OBJECT
public:
    sliderDblclk(Qt::Orientation orientation, QWidget* parent);
    explicit sliderDblclk(QWidget* parent);

    // Connects this slider's signal to the parent's slot (both with Qt's
    // method-code prefix, "1..." for the slot, "2..." for the signal) and
    // remembers them, so quiet moves can cut exactly that link.
    bool connect(const char* slot, const char* signal);

    // Moves the slider; with quiet set the value follows and the link
    // registered through connect() is cut for the move.
    void setSliderPositionTracking(int position, bool quiet);
    void setDefSliderPosition(int position);
    void setSliderPosition(int value);

signals:
    void sliderDblclkReleased();
    void siderMouseDblclkReleased();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // Runs the owner's slot recorded by connect() once with the position.
    void runRegisteredSlot();

    int m_defaultPosition = 0;
    int m_pressPosition = 0;
    int m_lastPressPart = 2;  // style sub-control of the last press: 1 groove, 2 handle
};
