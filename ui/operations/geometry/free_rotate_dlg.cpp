/*
 * Runs the Free Rotate dialog. The radio buttons pick a rotate mode, which is stored and announced
 * with changedRotateMode. The tool's angle arrives through changingRotateAngle, and OK builds the
 * rotate step from the last angle kept.
 */
#include "ui/operations/geometry/free_rotate_dlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {
const QSize kDialogSize(220, 220);
}  // namespace

freeRotateDlg::freeRotateDlg(QWidget* parent)
    : operationBaseDlg(parent, vov::ui::common_types::_operation_type::OT_FREE_ROTATE) {
    auto* form = new QWidget(this);
    setupUi(form);
    previewButton()->hide();
    presetsButton()->hide();
    // Checked before the radio buttons are connected, so opening the dialog emits no mode change;
    // it matches the starting m_rotateMode.
    radioAutomatic->setChecked(true);

    connect(radioAutomatic, &QRadioButton::toggled, this, &freeRotateDlg::on_radioAutomatic_toggled,
            Qt::UniqueConnection);
    connect(radioHorizontal, &QRadioButton::toggled, this, &freeRotateDlg::on_radioHorizontal_toggled,
            Qt::UniqueConnection);
    connect(radioVertical, &QRadioButton::toggled, this, &freeRotateDlg::on_radioVertical_toggled,
            Qt::UniqueConnection);
    // OK commits without a preview; the base's button link runs the handler.
    setOkHandler([this] { clickedOkButton(); });

    errorLine()->setFixedSize(1, 1);
    errorLine()->hide();
    operationBaseDlg::gridLayout()->addWidget(form, 0, 0);
    setFixedSize(kDialogSize);
}

freeRotateDlg::~freeRotateDlg() = default;

void freeRotateDlg::chooseMode(bool checked, enumFreeRotateMode mode) {
    // toggled also fires for the button being turned off; only the one turned on acts, so each
    // change emits once.
    if (!checked) return;
    m_rotateMode = mode;
    emit changedRotateMode(mode);
}

void freeRotateDlg::on_radioAutomatic_toggled(bool checked) { chooseMode(checked, freeRotateAutomatic); }

void freeRotateDlg::on_radioHorizontal_toggled(bool checked) { chooseMode(checked, freeRotateHorizontal); }

void freeRotateDlg::on_radioVertical_toggled(bool checked) { chooseMode(checked, freeRotateVertical); }

void freeRotateDlg::changingRotateAngle(float angle) {
    if (std::isfinite(angle)) m_angle = angle;
}

void freeRotateDlg::clickedOkButton() {
    setPreviewStatus(PREVIEW_NONE);
    on_okButton_clicked();
}

bool freeRotateDlg::isDefault() const { return false; }

_operation_ui freeRotateDlg::_get_operations() {
    // The step is rebuilt from the latest angle each time the operation is asked for.
    convert_params();
    return *this;
}
