#pragma once
// A numeric text field that judges its own text on every change and tells
// its owner whether the text is usable. The owner is the parent given at
// construction; when it has the slots textEdited(QString) and
// isValidInput(bool), the field forwards its user edits and its judgements
// to them (an operation dialog drops its preview on a typed character and
// shows "Incorrect input" for an unusable text).
//
// A bare editValidator has no range validator and never changes its flag;
// editValidatorDouble and editValidatorInt give it one. Numbers are read and
// written in the C locale whatever the user's locale is. The field tells
// input methods that it takes numbers only.

#include <QLineEdit>
#include <QPointer>
#include <QValidator>

class editValidator : public QLineEdit {
    Q_OBJECT

public:
    explicit editValidator(QWidget* parent);
    editValidator(const QString& text, QWidget* parent);
    ~editValidator() override;

    // Judges text: usable when it is not empty and the range validator calls
    // it Acceptable. Emits isValidInput with the result every time.
    bool validate(const QString& text);
    bool validate() { return validate(text()); }
    // The last judgement (or true after a program write), without judging.
    bool valid() const { return m_valid; }

public slots:
    // Every change of the text, typed or written, is judged here.
    void textEdited(const QString& text);

signals:
    void isValidInput(bool valid);

protected:
    // Replaces the range validator (a child of the field), deleting the old.
    void setRangeValidator(QValidator* validator);
    QValidator* rangeValidator() const { return m_rangeValidator; }
    // A program write leaves the field valid, whatever its text.
    void keepValidAfterWrite();
    // The tooltip "Min %1\nMax %2" with the bounds as written.
    void showRange(const QString& minimum, const QString& maximum);

private:
    void linkToOwner();

    bool m_valid = true;
    QPointer<QValidator> m_rangeValidator;
};
