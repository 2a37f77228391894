#include "ui/widgets/edit_validator_double.h"

#include <QLocale>

#include "ui/widgets/double_validator.h"
#include "ui/widgets/owner_link.h"

namespace {
constexpr int kDefaultPrecision = 2;
constexpr double kDefaultBound = 1000.0;
}  // namespace

editValidatorDouble::editValidatorDouble(double minimum, double maximum, QWidget* parent, int precision)
    : editValidator(parent), m_precision(precision), m_minimum(minimum), m_maximum(maximum) {
    makeRangeValidator();
    setValidator(rangeValidator());
    showRange(QString::number(minimum, 'f', precision), QString::number(maximum, 'f', precision));
}

editValidatorDouble::editValidatorDouble(QWidget* parent)
    : editValidatorDouble(-kDefaultBound, kDefaultBound, parent, kDefaultPrecision) {}

void editValidatorDouble::makeRangeValidator() {
    auto* validator = new doubleValidator(m_minimum, m_maximum, m_precision, this);
    // Texts are written with QString::number, so they are judged in the same
    // (C) locale whatever the user's is.
    validator->setLocale(QLocale::c());
    setRangeValidator(validator);
}

void editValidatorDouble::setRange(double minimum, double maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
    // Deleting the old validator also removes the typing filter, which was
    // that validator: from now on typed text is judged, not filtered.
    makeRangeValidator();
    showRange(QString::number(minimum, 'g', 6), QString::number(maximum, 'g', 6));
}

bool editValidatorDouble::connect(const char* slot, const char* signal) { return makeOwnerLink(*this, slot, signal); }

void editValidatorDouble::setDouble(double value, bool notify) {
    {
        const ownerLinkCut cut(*this, !notify);
        setText(QString::number(value, 'f', m_precision));
    }
    keepValidAfterWrite();
}
