/*
 * Runs an HDR merge task through a caller-supplied runner, then moves the task's result images
 * into the edited document. run gives the task the operation and the primary screen's size. take
 * must follow a successful run: it pulls the results, clears the task and pushes one state, or two
 * states plus a dynamic-range mapping step and a menu entry.
 */
#include "ui/merge/hdr_merge_run.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVector>

#include <vector>

#include "core/operations/dynamic_range_mapping_operation.h"
#include "core/document/edited_document.h"
#include "core/document/historic_image.h"
#include "core/merge/merge_hdr_operation.h"
#include "task/merge_hdr_task.h"
#include "ui/window/main_window.h"
#include "ui/history/undo_redo_menu.h"

hdrMergeRun::hdrMergeRun(_edited_document& document, undo_redo_menu& menu, runner run)
    : m_document(document), m_menu(menu), m_run(std::move(run)), m_task(std::make_unique<mergeHDRTask>()) {}

hdrMergeRun::~hdrMergeRun() = default;

bool hdrMergeRun::run(const mergeHDROperation& op) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, an empty QSize is passed.
    m_task->set_params(op, screen ? screen->geometry().size() : QSize());
    return m_run(m_task.get(), MainWindow::tr("Merging HDR image..."));
}

void hdrMergeRun::take(const mergeHDROperation& op) {
    QVector<_historic_image*> results;
    m_task->get_params(results);
    m_task->clear();
    // Every result is owned here, so any image not released into the document, such as middle
    // entries when there are more than two, is deleted when take returns.
    std::vector<std::unique_ptr<_historic_image>> states(results.begin(), results.end());
    if (states.size() == 1) {
        m_document.pushState(states.front().release());
    } else if (states.size() >= 2) {
        // The merged image, then the same after the dynamic-range mapping.
        m_document.pushState(states.front().release());
        m_document.pushState(states.back().release());
        const dynamicRangeMappingOperation mapping(op.getDynamicRangeType());
        m_document.pushOperation(_operation_ui(mapping, mapping.get_type()));
        m_menu.push_to_menu(op.get_description());
    }
}
