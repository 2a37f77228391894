/*
 * Drives one hosted operation dialog against the edited document. Previews run the shared task on
 * the committed undo state, OK records a result in the undo history, and Cancel puts back the view
 * and the display exposure. adopt connects the dialog's three signals to the slots here and
 * snapshots the exposure. The slots then branch on the dialog's type: noise elimination previews
 * only a square through the noise tool, and manual white balance replaces the history. Every
 * computation goes through run, which shows the progress dialog and reduces the task to Done,
 * Aborted or Failed; the view learns of results only through the host's signals.
 */
#include "ui/operations/operation_dialog_host.h"

#include <memory>

#include "core/facade/doraravovoz.h"
#include "core/document/edited_document.h"
#include "core/document/historic_image.h"
#include "core/document/undo_redo_manager.h"
#include "ui/status_bar/display_exposure.h"
#include "ui/dialogs/progress_reporter_dialog.h"

namespace {
// Parameter of the committed state that holds the dynamic-range mapping number read after a manual
// white balance.
const char* const kMappingKey = "dynamic_range_mapping";
using e_type = vov::ui::common_types::_operation_type;
}  // namespace

operationDialogHost::operationDialogHost(_progress_reporter_dialog& progress,
                                         _edited_document& document, QObject* parent)
    : QObject(parent), m_progress(progress), m_document(document) {}

operationDialogHost::~operationDialogHost() {
    m_task.release();
}

void operationDialogHost::adopt(operationBaseDlg* dialog) {
    // Only the adopted dialog reaches the slots: the previous dialog's connections to this host
    // are cut first. m_dialog is a QPointer, so it reads null once the dialog is destroyed, which
    // is why the code below checks it before each use.
    if (m_dialog) disconnect(m_dialog, nullptr, this, nullptr);
    m_dialog = dialog;
    connect(dialog, &operationBaseDlg::operationPreview, this, &operationDialogHost::operationPreview);
    connect(dialog, &operationBaseDlg::operationOk, this, &operationDialogHost::operationOk);
    connect(dialog, &operationBaseDlg::operationCanceled, this,
            &operationDialogHost::operationCanceled);
    rememberDisplayExposure();
}

void operationDialogHost::rememberDisplayExposure() {
    // The value remembered is the image converter's highlight, the same value operationCanceled
    // compares against.
    m_savedExposure = _doraravovoz::instance()->getImageConverter()->get_highlight();
}

void operationDialogHost::setNoisePreviewOperation(std::function<_operation_ui(const _operation_ui&)> restrict) {
    m_noisePreview = std::move(restrict);
}

bool operationDialogHost::hostsNoiseElimination() const {
    return m_dialog && m_dialog->getType() == e_type::OT_NOISE_ELIMINATION;
}

void operationDialogHost::closeDialog() {
    if (!m_dialog) return;
    // The flag is up only for the duration of close(), so an operationCanceled reached during it
    // skips the close-document question.
    m_closing = true;
    m_dialog->close();
    m_closing = false;
}

void operationDialogHost::setCloseDocument(std::function<bool()> closeDocument) {
    m_closeDocument = std::move(closeDocument);
}

void operationDialogHost::setMappingOperation(std::function<_operation_ui(int)> mapping) {
    m_mapping = std::move(mapping);
}

_undo_redo_manager* operationDialogHost::manager() const { return m_document.undoManager(); }

_historic_image* operationDialogHost::committedState() const {
    const _undo_redo_manager* undo = manager();
    return undo ? undo->get_current() : nullptr;
}

// A preview counts only while the dialog is visible and the task holds an image. Otherwise this is
// the committed state, which is null when there is no undo manager.
_historic_image* operationDialogHost::getCurrentImage() const {
    // A noise preview covers only its square; the view keeps the document.
    if (m_dialog && m_dialog->isVisible() && m_task.get_image() && !hostsNoiseElimination())
        return m_task.get_image();
    return committedState();
}

// After the progress dialog's show returns, an abort takes precedence over an error. Anything else
// counts as Done even if the task produced no image, so callers check the image themselves.
operationDialogHost::Outcome operationDialogHost::run(_operation_task& task, const QString& label) {
    m_progress.set_task(&task);
    m_progress.set_label(label);
    m_progress.show(true, true);
    if (task.is_aborted()) return Outcome::Aborted;
    if (task.hasError()) return Outcome::Failed;
    return Outcome::Done;
}

void operationDialogHost::operationPreview(const _operation_ui& op,
                                           const operationBaseDlg::preview_status& status) {
    switch (status) {
    case operationBaseDlg::PREVIEW_BUSY: {
        // Each new preview starts from the committed state, and any earlier preview result is
        // dropped first.
        m_task.release();
        _historic_image* source = committedState();
        if (!source) break;
        // The square-restricted operation is used only when noise elimination is hosted and a
        // restriction has been set; otherwise the dialog's own operation runs on the whole image.
        const bool square = hostsNoiseElimination() && m_noisePreview;
        m_task.set_params(source, square ? m_noisePreview(op) : op);
        const Outcome outcome = run(m_task, op.get_name());
        if (outcome == Outcome::Failed) {
            // On failure the dialog is left wanting a preview and the error is reported. This
            // branch returns early, so it reactivates the dialog itself.
            if (m_dialog) m_dialog->setPreviewStatus(operationBaseDlg::PREVIEW_BUSY);
            emit errorOccurred(m_task.getError());
            if (m_dialog) m_dialog->activateWindow();
            return;
        }
        // Aborted, or a run that produced nothing without saying why: there is
        // no preview to show, so the dialog still wants one.
        if (outcome == Outcome::Aborted || !m_task.get_image()) {
            if (m_dialog) m_dialog->setPreviewStatus(operationBaseDlg::PREVIEW_BUSY);
            break;
        }
        // A noise result goes to the noise tool's square; any other result replaces the view's
        // image.
        if (hostsNoiseElimination())
            emit noisePreview(m_task.get_image());
        else
            emit showImage(m_task.get_image());
        if (m_dialog) m_dialog->setPreviewStatus(operationBaseDlg::PREVIEW_RESULT);
        break;
    }
    // Showing the result again falls back to the committed state when no preview was computed.
    case operationBaseDlg::PREVIEW_RESULT:
        if (hostsNoiseElimination())
            emit noisePreviewVisible(true);
        else
            emit showImage(m_task.get_image() ? m_task.get_image() : committedState());
        break;
    case operationBaseDlg::PREVIEW_NONE:
        break;
    case operationBaseDlg::PREVIEW_SOURCE:
        if (hostsNoiseElimination())
            emit noisePreviewVisible(false);
        else
            emit showImage(committedState());
        break;
    }
    if (m_dialog) m_dialog->activateWindow();
}

void operationDialogHost::operationOk(const _operation_ui& op) {
    _undo_redo_manager* undo = manager();
    // Without an undo manager (no document), OK does nothing, not even documentChanged.
    if (!undo) return;
    // The preview's result is the answer, unless there is none yet (a
    // dialog showing the source before any preview ran).
    // A noise preview is only its square, so noise elimination always
    // computes the whole image.
    const bool previewed = m_dialog && !hostsNoiseElimination() &&
                           (m_dialog->getPreviewStatus() == operationBaseDlg::PREVIEW_SOURCE ||
                            m_dialog->getPreviewStatus() == operationBaseDlg::PREVIEW_RESULT) &&
                           m_task.get_image();
    // A preview result is committed without a new run: the image, then the operation, are pushed.
    // The view is not refitted on this path, unlike commitComputed.
    if (previewed) {
        _historic_image* result = m_task.get_image();
        undo->push_image(result);
        undo->push_operation(op);
        emit pushedToMenu(op.get_description());
        emit historyChanged();
        emit showImage(result);
        emit viewToolReset();
        m_task.clear();
    } else {
        // Otherwise the operation is computed afresh on the committed state, which must exist.
        if (!committedState()) return;
        m_task.set_params(committedState(), op, true);
        const Outcome outcome = run(m_task, op.get_name());
        if (outcome == Outcome::Failed) {
            emit errorOccurred(m_task.getError());
            return;
        }
        // Only a Failed run or a Failed commit returns early. An aborted run, or a Done run
        // without an image, commits nothing but still reaches documentChanged.
        if (outcome == Outcome::Done && m_task.get_image() &&
            commitComputed(op) == Outcome::Failed)
            return;
    }
    emit documentChanged();
}

// Records the task's result and then shows the new current state, refits the view and resets the
// tool. Manual white balance goes through commitManualWhiteBalance, whose Aborted or Failed
// outcome stops everything after it.
operationDialogHost::Outcome operationDialogHost::commitComputed(const _operation_ui& op) {
    _undo_redo_manager* undo = manager();
    if (op.get_type() == e_type::OT_WHITE_BALANCE_MANUAL) {
        const Outcome mapped = commitManualWhiteBalance(op.get_name());
        if (mapped != Outcome::Done) return mapped;
    } else {
        undo->push_image(m_task.get_image());
        undo->push_operation(op);
        emit pushedToMenu(op.get_description());
    }
    emit historyChanged();
    emit showImage(undo->get_current());
    emit viewRefit();
    emit viewToolReset();
    m_task.clear();
    return Outcome::Done;
}

operationDialogHost::Outcome operationDialogHost::commitManualWhiteBalance(const QString& label) {
    _undo_redo_manager* undo = manager();
    // Reached only from operationOk after its committedState() check. Mapping 0, which is also the
    // default when the key is absent, means no mapping.
    const int mapping = committedState()->get_params().get_int(kMappingKey, 0);
    if (mapping == 0 || !m_mapping) {
        // Releasing the manager and pushing one image leaves a history of just the white-balanced
        // result, with no operation recorded.
        undo->release();
        undo->push_image(m_task.get_image());
        return Outcome::Done;
    }
    const _operation_ui mappingOp = m_mapping(mapping);
    _operation_task mapped;
    mapped.set_params(m_task.get_image(), mappingOp, true);
    Outcome outcome = run(mapped, label);
    // A mapping run that reports Done but has no image is treated as Aborted, so nothing is
    // pushed.
    if (outcome == Outcome::Done && !mapped.get_image()) outcome = Outcome::Aborted;
    if (outcome != Outcome::Done) {
        // Nothing is pushed and the history stays; a failure ends silently.
        m_task.release();
        return outcome;
    }
    // On success the history becomes two states, the white-balanced image and then its mapped
    // version. Only the mapping operation is recorded and named in the menu.
    undo->release();
    undo->push_image(m_task.get_image());
    undo->push_image(mapped.get_image());
    mapped.clear();
    undo->push_operation(mappingOp);
    emit pushedToMenu(mappingOp.get_name());
    return Outcome::Done;
}

void operationDialogHost::operationCanceled(bool& accept) {
    // Cancelling the manual white balance does not restore the view. Unless the host is closing
    // the dialog itself, m_closeDocument decides accept. Without the callback, accept keeps the
    // caller's value.
    if (m_dialog && m_dialog->getType() == e_type::OT_WHITE_BALANCE_MANUAL) {
        if (m_closeDocument && !m_closing) accept = m_closeDocument();
        return;
    }
    emit showImage(committedState());
    emit toolReset();
    m_task.release();
    emit viewToolReset();
    // The exposure is restored only when displayExposure::unchanged says the current highlight
    // differs from the one saved by adopt or rememberDisplayExposure.
    const float current = _doraravovoz::instance()->getImageConverter()->get_highlight();
    if (!displayExposure::unchanged(current, m_savedExposure))
        emit displayExposureRestored(m_savedExposure);
}

QList<_historic_image*> operationDialogHost::displayBrightnessStates() {
    QList<_historic_image*> states;
    _historic_image* committed = committedState();
    if (!committed) return states;
    states.append(committed);
    if (!m_dialog) return states;
    // A dialog without a preview result is marked stale before anything else is decided.
    if (!m_dialog->isPreviewed()) m_dialog->setPreviewStatus(operationBaseDlg::PREVIEW_BUSY);
    if (hostsNoiseElimination()) return states;
    _historic_image* shown = getCurrentImage();
    // getCurrentImage can still be the committed state (dialog hidden, or no task image), so a
    // duplicate is left out. A visible, previewed dialog whose task holds an image gives
    // [committed, preview].
    if (m_dialog->isPreviewed() && shown != committed) states.append(shown);
    return states;
}
