#include "ui/widgets/edit_validator.h"

editValidator::editValidator(QWidget* parent) : QLineEdit(parent) { linkToOwner(); }

editValidator::editValidator(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    linkToOwner();
}

editValidator::~editValidator() = default;

void editValidator::linkToOwner() {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedWidth(50);
    // Numbers only, also where typing is not filtered: the space bar over
    // the photo lends the hand past such a field (window_key_filter.h).
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(this, &QLineEdit::textChanged, this, &editValidator::textEdited);
    QObject* owner = parent();
    if (!owner) return;
    // An owner without the slots simply gets no link (and no warning).
    const QMetaObject* meta = owner->metaObject();
    if (meta->indexOfSlot("textEdited(QString)") >= 0)
        connect(this, SIGNAL(textEdited(QString)), owner, SLOT(textEdited(QString)));
    if (meta->indexOfSlot("isValidInput(bool)") >= 0)
        connect(this, SIGNAL(isValidInput(bool)), owner, SLOT(isValidInput(bool)));
}

bool editValidator::validate(const QString& text) {
    if (!m_rangeValidator) return m_valid;
    QString copy = text;
    int pos = 0;
    m_valid = !text.isEmpty() && m_rangeValidator->validate(copy, pos) == QValidator::Acceptable;
    emit isValidInput(m_valid);
    return m_valid;
}

void editValidator::textEdited(const QString& text) { validate(text); }

void editValidator::setRangeValidator(QValidator* validator) {
    delete m_rangeValidator.data();
    m_rangeValidator = validator;
}

void editValidator::keepValidAfterWrite() {
    if (m_valid) return;
    m_valid = true;
    emit isValidInput(true);
}

void editValidator::showRange(const QString& minimum, const QString& maximum) {
    setToolTip(tr("Min %1\nMax %2").arg(minimum, maximum));
}
