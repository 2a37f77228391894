#pragma once
// The validator of the editor's numeric edit fields for real numbers: a
// QDoubleValidator that refuses the lone letter e, which QDoubleValidator
// would take as the start of an exponent.

#include <QDoubleValidator>

class doubleValidator : public QDoubleValidator {
    Q_OBJECT

public:
    doubleValidator(double bottom, double top, int decimals, QObject* parent);

    State validate(QString& input, int& pos) const override;
};
