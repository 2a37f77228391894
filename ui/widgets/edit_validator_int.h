#pragma once
// The whole-number field: judged by a QIntValidator over [minimum, maximum];
// typing is filtered by a second QIntValidator over the whole int range, so
// anything but an integer is refused and the range is only judged. Its
// tooltip shows the range ("Min -100\nMax 100").

#include "ui/widgets/edit_validator.h"

class editValidatorInt : public editValidator {
public:
    editValidatorInt(int minimum, int maximum, QWidget* parent);
    // The whole int range.
    explicit editValidatorInt(QWidget* parent);

    void setRange(int minimum, int maximum);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }

    // Writes value (no clamping) without the owner's user-edit slot running;
    // the field is valid afterwards.
    void setInt(int value);

private:
    int m_minimum;
    int m_maximum;
};
