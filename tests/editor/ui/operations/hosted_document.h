#pragma once
// A small document (an 8x4 ramp as its one state) with the window's side of
// the operation dialog protocol over it: the host answers a dialog's
// requests, its computations run through a recording modal runner and the
// states it asks to show are kept in order. A fixture mixes it in and calls
// hostDocument() from SetUp and releaseDocument() from TearDown, once its
// dialog is gone.

#include <QObject>

#include <memory>
#include <vector>

#include "core/document/edited_document.h"
#include "core/document/historic_image.h"
#include "core/document/undo_redo_manager.h"
#include "editor/support/editing_fixture.h"
#include "editor/support/recording_modal_runner.h"
#include "ui/operations/operation_dialog_host.h"
#include "ui/dialogs/progress_reporter_dialog.h"

namespace vov_test {

struct hostedDocument {
    void hostDocument() {
        progress.set_modal_runner(modal);
        document = std::make_unique<_edited_document>();
        manager = document->undoManager();
        manager->push_image(state_of(*tagged_ramp(8, 4)).release());
        base = manager->get_current();
        host = std::make_unique<operationDialogHost>(progress, *document);
        QObject::connect(host.get(), &operationDialogHost::showImage,
                         [this](_historic_image* s) { shown.push_back(s); });
    }
    void releaseDocument() {
        host.reset();
        manager = nullptr;
        document.reset();
    }

    recordingModalRunner modal;
    _progress_reporter_dialog progress{nullptr, "Working"};
    std::unique_ptr<_edited_document> document;
    _undo_redo_manager* manager = nullptr;
    _historic_image* base = nullptr;  // the document's one state
    std::unique_ptr<operationDialogHost> host;
    std::vector<_historic_image*> shown;
};

}  // namespace vov_test
