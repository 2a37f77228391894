#pragma once
// The controls the tone dialogs build their rows from, each made the same
// way in every dialog: a slider with a double-click default, a two-decimal
// number field, a label at a slider's end and a checkable pipette button.
// Every control is owned by its Qt parent.

#include <QString>
#include <Qt>

class QLabel;
class QToolButton;
class QWidget;
class editValidatorDouble;
class sliderDblclk;

namespace dialogControls {

// A horizontal slider over 0 .. maximum, at `position`, which a double-click
// restores.
sliderDblclk* slider(const char* name, int maximum, int position, QWidget* parent);

// A number field of two decimals over minimum .. maximum.
editValidatorDouble* edit(const char* name, double minimum, double maximum, QWidget* parent);

// A label at one end of a slider, centred vertically.
QLabel* endLabel(const QString& text, QWidget* parent, Qt::Alignment align);

// A checkable button with a pipette icon from the resources.
QToolButton* pipette(const char* name, const char* icon, const QString& tip, QWidget* parent);

}  // namespace dialogControls
