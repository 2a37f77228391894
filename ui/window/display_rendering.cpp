/*
 * Redoes display images through the image converter held by the _doraravovoz singleton, running
 * each change as a task through the runner. An exposure change goes to every state the dialog host
 * lists. A monitor profile change goes to the committed state and to any preview. A bright-point
 * pick runs the brightness task only to read back the exposure it computed.
 */
#include "ui/window/display_rendering.h"

#include <QList>

#include "core/display/cms_profile.h"
#include "core/facade/doraravovoz.h"
#include "core/document/edited_document.h"
#include "task/display_brightness_operation.h"
#include "task/update_images_task.h"
#include "ui/status_bar/display_exposure.h"
#include "ui/window/main_window.h"
#include "ui/operations/operation_dialog_host.h"

displayRendering::displayRendering(_edited_document& document, operationDialogHost& host, runner run)
    : m_document(document), m_host(host), m_run(std::move(run)) {}

_historic_image* displayRendering::changeExposure(float ev) {
    ev = displayExposure::bounded(ev);
    // The clamped value is compared with the converter's current highlight, and an unchanged value
    // skips the whole rerun.
    if (displayExposure::unchanged(_doraravovoz::instance()->getImageConverter()->get_highlight(), ev)) return nullptr;
    const QList<_historic_image*> states = m_host.displayBrightnessStates();
    if (states.isEmpty()) return nullptr;
    displayBrightnessOperation task;
    task.set_params(states, ev);
    m_run(&task, MainWindow::tr("Display brightness"), false);
    // The last state the host listed is the one handed back to be shown.
    return states.last();
}

_historic_image* displayRendering::changeMonitorProfile() {
    _historic_image* shown = m_host.getCurrentImage();
    if (!shown) return nullptr;
    _doraravovoz::instance()->getImageConverter()->setCmsProfile(_cms_profile::getCurrentMonitorProfileName());
    // The committed state too while a preview is shown, so that the view is
    // right again after a Cancel.
    QList<_historic_image*> states{m_document.current()};
    if (shown != m_document.current()) states.append(shown);
    for (_historic_image* state : states) {
        if (!state) continue;
        updateImagesTask task;
        task.set_params(state);
        // A failed or aborted update stops the loop, so when the committed state fails, the
        // preview after it is left unrendered.
        if (!m_run(&task, MainWindow::tr("Updating image"), true)) break;
    }
    return shown;
}

float displayRendering::brightPointExposure(_historic_image* state, QPoint p, int radius) {
    displayBrightnessOperation task;
    task.set_params(state, p, radius);
    m_run(&task, MainWindow::tr("Display brightness"), false);
    return task.getEV();
}
