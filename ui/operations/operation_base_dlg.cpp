/*
 * Implements the shared frame of the operation dialogs. The constructor builds the layout, wires
 * OK, Cancel and Preview through replaceable handler functions, and installs the shortcuts and an
 * application-wide key filter. A 100 ms timer keeps OK and Preview in step with the subclass's
 * checkRanges() and isDefault() from show() until closeEvent. Preview clicks, edits and slider
 * releases move m_status, and sendOperationPreview emits operationPreview with the subclass's
 * _get_operations(). OK clears m_cancelOnClose before closing, so only the other ways out pass
 * through the operationCanceled veto.
 */
#include "ui/operations/operation_base_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "core/document/historic_image.h"
#include "core/records/operation_type.h"
#include "core/facade/progress_reporter.h"
#include "ui/application/editor_art.h"
#include "ui/presets/q_preset_menu.h"
#include "ui/dialogs/query_types.h"
#include "vivirovar/internal_image.h"

namespace {
// Period of checkButtons while the dialog is shown; closeEvent stops it.
constexpr int kButtonTimerMs = 100;
constexpr int kSpacing = 5;
const QSize kButtonSize(75, 25);
const QSize kPresetsButtonSize(30, 30);
// The noise dialog wires its buttons itself.
constexpr auto kOwnButtons = vov::ui::common_types::_operation_type::OT_NOISE_ELIMINATION;

// Asks the parent window by method name; `value` keeps its zero when the
// parent has no such method.
template <class T>
T ask(QObject* parent, const char* method, const char* typeName) {
    // Value-initialised, so the result stays 0, null or an empty map when the parent is null or
    // has no invokable method of that name.
    T value{};
    // DirectConnection makes the call synchronous, so value is filled before the return. typeName
    // must match the invokable's declared return type for the call to succeed.
    if (parent) QMetaObject::invokeMethod(parent, method, Qt::DirectConnection, QReturnArgument<T>(typeName, value));
    return value;
}
}  // namespace

operationBaseDlg::operationBaseDlg(QWidget* parent, e_operation_type type)
    : CustomDialog(parent), m_type(type) {
    registerQueryTypes();
    // Created before buildLayout, which attaches it to the Presets button; createMenu fills it for
    // this type.
    m_presetMenu = new QPresetMenu(this);
    setObjectName("operationDlg");
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setAttribute(Qt::WA_MacAlwaysShowToolWindow);
    _progress_reporter::get()->reset();
    m_presetMenu->createMenu(type);
    buildLayout();

    // Both handlers are set before any button or shortcut can call through them.
    m_okHandler = [this] { on_okButton_clicked(); };
    m_cancelHandler = [this] { on_cancelButton_clicked(); };
    // The noise dialog leaves these unwired and installs its own through setOkHandler and
    // setCancelHandler. Its OK connection is made there, because m_okLink stays empty here.
    if (type != kOwnButtons) {
        connect(m_previewBox, &QCheckBox::clicked, this, &operationBaseDlg::on_previewButton_clicked);
        m_okLink = connect(m_okButton, &QPushButton::clicked, this, [this] { m_okHandler(); });
        wireCancelButton(m_cancelHandler);
    }
    // Uses the same "MainWindow" context as the action texts in the operation table, so title and
    // menu entry translate alike.
    setWindowTitle(QCoreApplication::translate(
        "MainWindow", vov::ui::common_types::_operation_type().name(type).toUtf8().constData()));
    // The box starts checked while the status is still PREVIEW_NONE.
    m_previewBox->setChecked(true);

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &operationBaseDlg::checkButtons);
    makeShortcuts();
    // An accepted close deletes the dialog through deleteLater. A close ignored in closeEvent
    // keeps it alive.
    setAttribute(Qt::WA_DeleteOnClose);
}

operationBaseDlg::~operationBaseDlg() = default;

void operationBaseDlg::buildLayout() {
    initEditorArt();
    auto* column = new QVBoxLayout(this);
    m_grid = new QGridLayout();
    column->addLayout(m_grid);
    column->addSpacing(kSpacing);
    m_errorLine = new QLabel(this);
    column->addWidget(m_errorLine, 0, Qt::AlignHCenter);
    column->addSpacing(kSpacing);

    auto* row = new QHBoxLayout();
    m_presetsButton = new QPushButton(this);
    m_presetsButton->setObjectName("toolButtonPresets");
    m_presetsButton->setFixedSize(kPresetsButtonSize);
    m_presetsButton->setIcon(QIcon(":/icons/res/preset.png"));
    m_presetsButton->setToolTip(tr("Presets"));
    m_presetsButton->setMenu(m_presetMenu);
    m_presetsButton->setStyleSheet("QPushButton::menu-indicator{ image: none; }");
    row->addWidget(m_presetsButton);
    row->addStretch();
    m_previewBox = new QCheckBox(tr("&Preview"), this);
    m_previewBox->setObjectName("previewButton");
    m_previewBox->setCheckable(true);
    row->addWidget(m_previewBox);
    m_cancelButton = new QPushButton(tr("&Cancel"), this);
    m_cancelButton->setObjectName("cancelButton");
    m_cancelButton->setFixedSize(kButtonSize);
    row->addWidget(m_cancelButton);
    m_okButton = new QPushButton(tr("&OK"), this);
    m_okButton->setObjectName("okButton");
    m_okButton->setFixedSize(kButtonSize);
    m_okButton->setDefault(true);
    row->addWidget(m_okButton);
    column->addLayout(row);

    QFont bold = m_errorLine->font();
    bold.setWeight(QFont::Bold);
    m_errorLine->setFont(bold);
    m_errorLine->setWordWrap(true);
    m_errorLine->setAlignment(Qt::AlignCenter);
    // The error line takes the width of the button row, so a message wraps instead of widening the
    // dialog. Its height of two lines keeps the dialog's size fixed whether or not a message
    // shows.
    m_errorLine->setFixedWidth(row->sizeHint().width());
    m_errorLine->setFixedHeight(QFontMetrics(bold).lineSpacing() * 2);

    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setSizeGripEnabled(true);
    disableResizing();
    resize(sizeHint());
}

void operationBaseDlg::makeShortcuts() {
    const auto cancel = [this] { m_cancelHandler(); };
    // Only while OK is enabled: otherwise Return would commit what the dialog
    // refused (invalid input, unchanged values).
    const auto ok = [this] {
        if (m_okButton->isEnabled()) m_okHandler();
    };
    const auto add = [this](const QKeySequence& keys, const std::function<void()>& act) {
        // Only the first key of the sequence is compared with m_popupKey; every sequence here has
        // exactly one key.
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this, key = keys[0], act] {
            // The window's shortcuts still match a key that an open
            // drop-down list (or the Presets menu) has just taken: Escape
            // closed only the list, Return picked its entry.
            if (m_popupKey == key) {
                m_popupKey = QKeyCombination();
                return;
            }
            act();
        });
    };
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_F4)})
        add(keys, cancel);
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)}) add(keys, ok);
    // Every event of the application passes through eventFilter while this dialog exists.
    qApp->installEventFilter(this);
}

bool operationBaseDlg::eventFilter(QObject* watched, QEvent* event) {
    // Each key is offered to the focus widget as a possible shortcut first:
    // remember whether that was inside one of this dialog's popups.
    if (event->type() == QEvent::ShortcutOverride)
        m_popupKey = inOwnPopup(watched) ? static_cast<QKeyEvent*>(event)->keyCombination() : QKeyCombination();
    // Only observes: the base class decides whether the event is consumed.
    return CustomDialog::eventFilter(watched, event);
}

bool operationBaseDlg::inOwnPopup(QObject* object) const {
    const auto* widget = qobject_cast<QWidget*>(object);
    const QWidget* popup = widget ? widget->window() : nullptr;
    // Only Qt::Popup windows count; the dialog's own tool window or another top-level window
    // returns false.
    if (!popup || popup->windowType() != Qt::Popup) return false;
    // Walks up from the popup's parent; a popup belonging to another window never reaches this
    // dialog and gives false.
    for (const QWidget* w = popup->parentWidget(); w; w = w->parentWidget())
        if (w == this) return true;
    return false;
}

void operationBaseDlg::setOkHandler(std::function<void()> handler) {
    m_okHandler = std::move(handler);
    // The button is connected at most once; later calls only replace the function that connection
    // calls.
    if (!m_okLink) m_okLink = connect(m_okButton, &QPushButton::clicked, this, [this] { m_okHandler(); });
}

void operationBaseDlg::setCancelHandler(std::function<void()> handler) {
    m_cancelHandler = std::move(handler);
    wireCancelButton(m_cancelHandler);
}

void operationBaseDlg::wireCancelButton(std::function<void()> handler) {
    disconnect(m_cancelLink);
    // Keeps one Cancel-button connection from this path, so switching between Cancel and Reset
    // replaces it rather than stacking clicks.
    m_cancelLink = connect(m_cancelButton, &QPushButton::clicked, this, std::move(handler));
}

void operationBaseDlg::setPreviewStatus(preview_status status) {
    m_status = status;
    // PREVIEW_NONE falls through both branches and leaves the box as it is.
    if (status == PREVIEW_SOURCE || status == PREVIEW_BUSY)
        m_previewBox->setChecked(false);
    else if (status == PREVIEW_RESULT)
        m_previewBox->setChecked(true);
}

void operationBaseDlg::previewOperation() { sendOperationPreview(PREVIEW_BUSY); }

void operationBaseDlg::previewIfChecked() {
    if (previewButton()->isChecked())
        previewOperation();
    else
        setPreviewStatus(PREVIEW_BUSY);
}

void operationBaseDlg::show() {
    m_timer->start(kButtonTimerMs);
    // Runs once at once, so the buttons are right before the first timer tick.
    checkButtons();
    CustomDialog::show();
    emit operationDlgVisible(true);
}

void operationBaseDlg::checkButtons() {
    showInfoMessage();
    const bool usable = checkRanges();
    // OK needs usable values that also change the image; Preview needs only usable values.
    m_okButton->setEnabled(usable && !isDefault());
    m_previewBox->setEnabled(usable);
}

void operationBaseDlg::sendOperationPreview(preview_status status) {
    // The whole dialog stays disabled while receivers of operationPreview run, if they are
    // connected directly.
    setEnabled(false);
    checkButtons();
    // PREVIEW_NONE only refreshes the buttons and sends nothing.
    if (status != PREVIEW_NONE) {
        _progress_reporter::get()->reset();
        const _operation_ui op = _get_operations();
        emit operationPreview(op, status);
    }
    setEnabled(true);
}

void operationBaseDlg::sliderDblclkReleased() {
    // With the box checked, a shown or never-asked-for preview is recomputed at once. An unchecked
    // box with status SOURCE or NONE only marks the preview stale. BUSY is left unchanged.
    if (m_previewBox->isChecked() && (m_status == PREVIEW_RESULT || m_status == PREVIEW_NONE)) {
        m_status = PREVIEW_BUSY;
        sendOperationPreview(PREVIEW_BUSY);
    } else if (m_status == PREVIEW_SOURCE || m_status == PREVIEW_NONE) {
        setPreviewStatus(PREVIEW_BUSY);
    }
}

void operationBaseDlg::on_previewButton_clicked() {
    preview_status next = PREVIEW_NONE;
    // clicked fires after the toggle, so the box already holds its new state. For example, RESULT
    // maps to SOURCE and SOURCE to RESULT, flipping between the unedited image and the kept
    // result. BUSY asks for a computation again.
    if (m_previewBox->isChecked()) {
        switch (m_status) {
        case PREVIEW_RESULT: next = PREVIEW_SOURCE; break;
        case PREVIEW_SOURCE: next = PREVIEW_RESULT; break;
        case PREVIEW_BUSY: next = PREVIEW_BUSY; break;
        case PREVIEW_NONE: next = PREVIEW_NONE; break;
        }
    } else {
        // Unchecking always asks for the unedited image, unless nothing was previewed yet.
        next = m_status == PREVIEW_NONE ? PREVIEW_NONE : PREVIEW_SOURCE;
    }
    m_status = next;
    // The new status is stored even when isDefault() blocks the send.
    if (!isDefault()) sendOperationPreview(next);
}

void operationBaseDlg::textEdited(const QString&) {
    // The window is told to show the unedited image first, because the shown result no longer
    // matches the edited values.
    if (m_status == PREVIEW_RESULT) emit operationPreview(_get_operations(), PREVIEW_SOURCE);
    setPreviewStatus(PREVIEW_BUSY);
}

void operationBaseDlg::editingFinished() {
    setPreviewStatus(PREVIEW_BUSY);
    checkButtons();
    repaint();
}

void operationBaseDlg::on_okButton_clicked() {
    _progress_reporter::get()->reset();
    // Makes closeEvent skip the veto and the Rejected result for this close.
    m_cancelOnClose = false;
    // The preset is stored before the emit, from the values the operation is built from.
    m_presetMenu->saveRecentPreset();
    const _operation_ui op = _get_operations();
    emit operationOk(op);
    setResult(QDialog::Accepted);
    close();
}

void operationBaseDlg::on_cancelButton_clicked() { close(); }

void operationBaseDlg::on_resetButton_clicked() {
    // Reset exists only while the Presets button shows.
    if (m_presetsButton->isHidden()) return;
    defaultPreset();
    // Puts Cancel back after the reset, so a second click cancels.
    setResetToCancel();
}

// Program calls go through the handlers too, so a dialog with its own OK or Cancel gets it here as
// well.
void operationBaseDlg::accept() { m_okHandler(); }

void operationBaseDlg::reject() { m_cancelHandler(); }

void operationBaseDlg::setCancelToReset() {
    wireCancelButton([this] { on_resetButton_clicked(); });
    m_cancelButton->setText(tr("Reset"));
}

void operationBaseDlg::setResetToCancel() {
    wireCancelButton(m_cancelHandler);
    m_cancelButton->setText(tr("Cancel"));
}

void operationBaseDlg::keyPressEvent(QKeyEvent* event) {
    // Escape and Return act through the shortcuts; nothing reaches QDialog's
    // own key handling.
    if (!m_presetsButton->isHidden() && (event->modifiers() & Qt::AltModifier)) setCancelToReset();
    event->accept();
}

void operationBaseDlg::keyReleaseEvent(QKeyEvent* event) {
    if (!m_presetsButton->isHidden() && event->key() == Qt::Key_Alt) setResetToCancel();
    event->accept();
}

void operationBaseDlg::leaveEvent(QEvent* event) {
    // Restores Cancel whenever the pointer leaves, whatever Alt's state.
    setResetToCancel();
    CustomDialog::leaveEvent(event);
}

void operationBaseDlg::closeEvent(QCloseEvent* event) {
    if (m_cancelOnClose) {
        bool accept = true;
        emit operationCanceled(accept);
        // The receiver vetoed: the dialog stays open, and the attribute set in the constructor
        // does not delete it.
        if (!accept) {
            event->ignore();
            return;
        }
        setResult(QDialog::Rejected);
    }
    // Runs on every accepted close, OK included.
    _progress_reporter::get()->reset();
    m_timer->stop();
    event->accept();
}

void operationBaseDlg::hideEvent(QHideEvent* event) {
    CustomDialog::hideEvent(event);
    // However it went away: closed, accepted or hidden (not minimised).
    if (!event->spontaneous()) emit operationDlgVisible(false);
}

void operationBaseDlg::isValidInput(bool valid) {
    // The error line needs both valid text and checkRanges(). Adding a preset follows only the
    // text's validity.
    if (valid && checkRanges())
        hideErrorMsg();
    else
        showErrorMsgIncorrectInput();
    m_presetMenu->setEnableAddItem(valid);
}

QString operationBaseDlg::getErrorMsg() const { return m_errorLine->text(); }

bool operationBaseDlg::hasError() const { return !m_errorLine->text().isEmpty(); }

void operationBaseDlg::showErrorMsg(const QString& text) {
    // The same text again returns early, so setEnabledOk(false) is emitted once per new message.
    if (m_errorLine->text() == text) return;
    m_errorLine->setText(text);
    emit setEnabledOk(false);
}

void operationBaseDlg::showErrorMsgIncorrectInput() { showErrorMsg(tr("Incorrect input")); }

void operationBaseDlg::hideErrorMsg() {
    if (m_errorLine->text().isEmpty()) return;
    m_errorLine->clear();
    emit setEnabledOk(true);
    // The base checkRanges() depends on hasError(), so clearing the message can enable OK at once.
    checkButtons();
}

void operationBaseDlg::presetApply(const _preset_item& preset) { applyPreset(preset); }

void operationBaseDlg::presetCreate(_preset_item& preset) { createPreset(preset); }

void operationBaseDlg::presetDefault() { defaultPreset(); }

// Base default: a dialog that does not override this has OK enabled whenever its ranges pass.
bool operationBaseDlg::isDefault() const { return false; }

void operationBaseDlg::showInfoMessage() {}

bool operationBaseDlg::checkRanges() { return !hasError(); }

void operationBaseDlg::defaultPreset() {}

void operationBaseDlg::createPreset(_preset_item&) {}

void operationBaseDlg::applyPreset(const _preset_item&) {}

void operationBaseDlg::clickedPipette(const QPoint&) {}

void operationBaseDlg::uncheckPipette() {}

_historic_image* operationBaseDlg::getImage() const {
    return ask<_historic_image*>(parent(), "getOriginalImage", "_historic_image*");
}

float operationBaseDlg::getB0() const { return ask<float>(parent(), "getImageB0", "float"); }

int operationBaseDlg::getRadius() const { return ask<int>(parent(), "getPixelRadius", "int"); }

float operationBaseDlg::getExposure() const { return ask<float>(parent(), "getExposure", "float"); }

void operationBaseDlg::getImageDimensions(int& width, int& height) const {
    const QVariantMap size = ask<QVariantMap>(parent(), "getImageWidthHeight", "QVariantMap");
    // Missing keys, or an empty map when the parent cannot answer, give 0 for that side.
    width = size.value("width", 0).toInt();
    height = size.value("height", 0).toInt();
}

vov::color::_Vav operationBaseDlg::getImageVavXY(const QPoint& p) const {
    // Reads p from the internal image and pairs it with that image's get_B0().
    const auto* image = getImage()->get_internal_image();
    return vov::color::_Vav(image->get_vav(p.x(), p.y()), image->get_B0());
}
