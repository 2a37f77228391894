#pragma once
// The decimal field beside a slider: judged by doubleValidator over
// [minimum, maximum] with `precision` decimals, its range shown as a
// two-line tooltip ("Min 0.10\nMax 12.00").
//
// The owner links the field to its value slot with connect(), so that a
// program write can cut exactly that link:
//
//   field->connect(SLOT(setValueBrightness(QString)), SIGNAL(textChanged(QString)));
//   field->setDouble(ev, false);   // the slider moved: the owner's slot stays quiet
//
// Until setRange the range validator also filters typing (Invalid edits are
// refused); afterwards typed text is only judged.

#include "ui/widgets/edit_validator.h"

class editValidatorDouble : public editValidator {
    Q_OBJECT

public:
    editValidatorDouble(double minimum, double maximum, QWidget* parent, int precision);
    // Precision 2, range -1000 to 1000.
    explicit editValidatorDouble(QWidget* parent);

    void setRange(double minimum, double maximum);
    // Used by later setDouble writes and the next setRange; the current
    // validator and tooltip stay.
    void setPrecision(int precision) { m_precision = precision; }
    int precision() const { return m_precision; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }

    // Links this field's signal to the parent's slot (Qt's SIGNAL/SLOT texts)
    // and records the pair; false, recording nothing, when it fails.
    bool connect(const char* slot, const char* signal);
    // Writes value with `precision` decimals (no clamping). With notify false
    // the link recorded by connect() does not run for it. The field is valid
    // afterwards.
    void setDouble(double value, bool notify);

private:
    void makeRangeValidator();

    int m_precision;
    double m_minimum;
    double m_maximum;
};
