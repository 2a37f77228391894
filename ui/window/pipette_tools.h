#pragma once
// Which tool the mouse works over the view: the hand, the bright-point
// pipette of the display exposure, a hosted dialog's pipettes, or the crop,
// free-rotate and noise tools. Choosing one keeps the status bar's
// display-brightness pipette and the dialog's pipettes apart.
//
//   pipetteTools tools(view, statusBar, [&] { return operationDialog(); });
//   tools.choose(toolBrightPointPipette, true);

#include <functional>

#include "ui/view/gl_scene.h"

class UStatusBar;
class operationBaseDlg;

class pipetteTools {
public:
    // `dialog` is the hosted dialog while it is up, else null.
    pipetteTools(glScene& view, UStatusBar& statusBar, std::function<operationBaseDlg*()> dialog);

    enumToolType current() const { return m_tool; }
    // Turns the tool on (off: back to the hand).
    void choose(enumToolType tool, bool on);
    // Back to the hand after a dialog, unless the bright-point pipette is on.
    void reset();
    // Toggles the bright-point pipette while a dialog without a view tool is up.
    void toggleBrightPoint();

private:
    glScene& m_view;
    UStatusBar& m_status_bar;
    std::function<operationBaseDlg*()> m_dialog;
    enumToolType m_tool = toolHand;
};
