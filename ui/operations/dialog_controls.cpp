/*
 * Makes the small controls the tone dialogs share, so that each kind looks and behaves alike
 * across dialogs. Each function allocates one widget under the Qt parent it is given, sets the
 * object name the caller passes, applies the fixed settings for that kind and returns the widget.
 * Nothing is kept here.
 */
#include "ui/operations/dialog_controls.h"

#include <QIcon>
#include <QLabel>
#include <QToolButton>

#include "ui/widgets/edit_validator_double.h"
#include "ui/widgets/slider_dblclk.h"

namespace dialogControls {

sliderDblclk* slider(const char* name, int maximum, int position, QWidget* parent) {
    auto* s = new sliderDblclk(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setRange(0, maximum);
    s->setMinimumWidth(180);
    s->setDefSliderPosition(position);
    s->setSliderPositionTracking(position, true);
    return s;
}

editValidatorDouble* edit(const char* name, double minimum, double maximum, QWidget* parent) {
    // The minimum and maximum go straight to the field, and the trailing 2 sets its two decimals.
    auto* e = new editValidatorDouble(minimum, maximum, parent, 2);
    e->setObjectName(name);
    e->setFixedWidth(60);
    return e;
}

QLabel* endLabel(const QString& text, QWidget* parent, Qt::Alignment align) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

QToolButton* pipette(const char* name, const char* icon, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setIcon(QIcon(icon));
    button->setToolTip(tip);
    return button;
}

}  // namespace dialogControls
