#include "ui/widgets/edit_validator_int.h"

#include <limits>

#include <QIntValidator>
#include <QLocale>

namespace {
// Judged in the C locale, as the texts are written (no group separators).
QIntValidator* cValidator(int minimum, int maximum, QObject* parent) {
    auto* validator = new QIntValidator(minimum, maximum, parent);
    validator->setLocale(QLocale::c());
    return validator;
}
}  // namespace

editValidatorInt::editValidatorInt(int minimum, int maximum, QWidget* parent)
    : editValidator(parent), m_minimum(minimum), m_maximum(maximum) {
    setRangeValidator(cValidator(minimum, maximum, this));
    setValidator(cValidator(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), this));
    showRange(QString::number(minimum), QString::number(maximum));
}

editValidatorInt::editValidatorInt(QWidget* parent)
    : editValidatorInt(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), parent) {}

void editValidatorInt::setRange(int minimum, int maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
    setRangeValidator(cValidator(minimum, maximum, this));
    showRange(QString::number(minimum), QString::number(maximum));
}

void editValidatorInt::setInt(int value) {
    // setText is no user edit, so the forwarded textEdited does not fire for
    // it; the link is still cut for the write, as the owner expects.
    QObject* owner = parent();
    bool cut = false;
    if (owner && owner->metaObject()->indexOfSlot("textEdited(QString)") >= 0)
        cut = QObject::disconnect(this, SIGNAL(textEdited(QString)), owner, SLOT(textEdited(QString)));
    setText(QString::number(value));
    if (cut) QObject::connect(this, SIGNAL(textEdited(QString)), owner, SLOT(textEdited(QString)));
    keepValidAfterWrite();
}
