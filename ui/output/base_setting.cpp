/*
 * Shared helpers of the output settings dialogs. The constructor gives a fixed-size window with
 * only a title bar and keeps the settings prefix. exchangeButtons swaps the labels and the
 * handlers of the two dialog buttons. placeOnFrame seats a check box where a group box's title
 * would be, and storedCheckState reads a saved two-state check box value.
 */
#include "ui/output/base_setting.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLayout>
#include <QPushButton>
#include <QSettings>

namespace {

// Left indent of a check box standing on a group box's top edge.
constexpr int kFrameTitleIndent = 8;
constexpr int kFrameTitleMinimumWidth = 150;

}  // namespace

baseSetting::baseSetting(const QString& prefix, QWidget* parent) : CustomDialog(parent), m_prefix(prefix) {
    // With CustomizeWindowHint and only the title hint, the default window buttons are not shown.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::CustomizeWindowHint);
}

baseSetting::~baseSetting() = default;

void baseSetting::exchangeButtons(QPushButton* left, QPushButton* right, const std::function<void()>& ok,
                                  const std::function<void()>& cancel) {
    const QString leftText = left->text();
    // Both clicked overloads are disconnected, so handlers attached under either signature go;
    // otherwise a click would run old and new handlers together.
    left->disconnect(SIGNAL(clicked()));
    left->disconnect(SIGNAL(clicked(bool)));
    right->disconnect(SIGNAL(clicked()));
    right->disconnect(SIGNAL(clicked(bool)));
    left->setText(right->text());
    right->setText(leftText);
    // The lambdas copy the function objects, so they stay valid after the caller's arguments are
    // gone.
    connect(left, &QPushButton::clicked, this, [cancel] { cancel(); });
    connect(right, &QPushButton::clicked, this, [ok] { ok(); });
    left->setDefault(false);
    right->setDefault(true);
    disableResizing();
}

void baseSetting::placeOnFrame(QCheckBox* box, QGroupBox* frame) {
    box->setParent(frame);
    box->setAutoFillBackground(true);
    box->setMinimumWidth(kFrameTitleMinimumWidth);
    box->adjustSize();
    box->move(kFrameTitleIndent, 0);
    box->show();
    if (QLayout* layout = frame->layout()) {
        QMargins margins = layout->contentsMargins();
        // The top margin becomes at least the box height plus 4, so laid-out content starts below
        // the box: a 20-pixel box gives 24 unless the margin is already larger.
        margins.setTop(qMax(margins.top(), box->sizeHint().height() + 4));
        layout->setContentsMargins(margins);
    }
}

Qt::CheckState baseSetting::storedCheckState(const QString& key, Qt::CheckState fallback) const {
    // A stored 2 gives Checked, while 1, 5 or text gives Unchecked; a missing key falls back to
    // the given state.
    return QSettings().value(m_prefix + key, int(fallback)).toInt() == Qt::Checked ? Qt::Checked
                                                                                  : Qt::Unchecked;
}
