/*
 * Keeps the tool the mouse works over the view and switches it. Choosing a tool keeps the status
 * bar's display-brightness pipette apart from the pipettes of the hosted dialog, which it fetches
 * through the callback. m_tool mirrors the tool last set on the view.
 */
#include "ui/window/pipette_tools.h"

#include "ui/operations/operation_actions.h"
#include "ui/operations/operation_base_dlg.h"
#include "ui/status_bar/u_status_bar.h"

pipetteTools::pipetteTools(glScene& view, UStatusBar& statusBar, std::function<operationBaseDlg*()> dialog)
    : m_view(view), m_status_bar(statusBar), m_dialog(std::move(dialog)) {}

void pipetteTools::choose(enumToolType tool, bool on) {
    switch (tool) {
    case toolBrightPointPipette:
        // Off returns to the hand; on unchecks the hosted dialog's pipette, when a dialog is up.
        if (!on)
            tool = toolHand;
        else if (operationBaseDlg* dialog = m_dialog())
            dialog->uncheckPipette();
        break;
    case toolFreeRotateLine:
    case toolCropRectangle:
    case toolNoiseSquare:
        // The geometric tools disable the display-brightness control whether they go on or off;
        // only reset() enables it again.
        m_status_bar.enableDisplayBrightness(false);
        if (!on) tool = toolHand;
        break;
    default:
        // Any other tool, when turned on, unchecks the status bar's pipette so only one pipette is
        // active.
        if (!on)
            tool = toolHand;
        else
            m_status_bar.uncheckDisplayBrightness();
        break;
    }
    m_tool = tool;
    m_view.setTool(tool);
}

void pipetteTools::reset() {
    m_status_bar.enableDisplayBrightness(true);
    // The bright-point pipette stays on across the reset; every other tool falls back to the hand.
    if (m_tool == toolBrightPointPipette) return;
    m_tool = toolHand;
    m_view.setTool(toolHand);
}

void pipetteTools::toggleBrightPoint() {
    const operationBaseDlg* dialog = m_dialog();
    // Only when a dialog is up and its operation uses the hand, so its own view tool is not fought
    // over.
    if (!dialog || operationViewTool(dialog->getType()) != toolHand) return;
    m_status_bar.toggle_bright_point();
}
