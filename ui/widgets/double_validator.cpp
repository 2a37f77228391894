/*
 * Refuses the lone letter e, in either case, before the base check; QDoubleValidator judges every
 * other text unchanged.
 */
#include "ui/widgets/double_validator.h"

doubleValidator::doubleValidator(double bottom, double top, int decimals, QObject* parent)
    : QDoubleValidator(bottom, top, decimals, parent) {}

QValidator::State doubleValidator::validate(QString& input, int& pos) const {
    if (input.compare(QLatin1String("e"), Qt::CaseInsensitive) == 0) return Invalid;
    return QDoubleValidator::validate(input, pos);
}
