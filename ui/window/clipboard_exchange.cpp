/*
 * Runs each clipboard transfer as a clipboardTask through the supplied runner. copy gives the
 * rendered QImage to the helper only after the task succeeds, and paste returns the task's new
 * state or null.
 */
#include "ui/window/clipboard_exchange.h"

#include "task/clipboard_task.h"
#include "ui/window/main_window.h"

clipboardExchange::clipboardExchange(runner run) : m_run(std::move(run)) {}

void clipboardExchange::copy(_historic_image* state) {
    if (!state) return;
    clipboardTask task;
    task.setMode(clipboardTask::COPY);
    task.setImage(state);
    if (m_run(&task, MainWindow::tr("Copying image"))) m_clipboard.copyRendering(task.getQImage());
}

_historic_image* clipboardExchange::paste() {
    clipboardTask task;
    task.setMode(clipboardTask::PASTE);
    task.setImage(m_clipboard.pasteImage());
    if (!m_run(&task, MainWindow::tr("Pasting image"))) return nullptr;
    return task.getHistoricImage();
}
