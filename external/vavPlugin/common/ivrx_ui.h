#pragma once
// The options dialog of a save: the Vav precision on a six-step slider.

#include "PIUSuites.h"
#include "host_interface.h"

namespace vov::velmora {

// The entry's dialog suites, released at the end of every call.
extern AutoSuite<ADMDialogSuite5> sADMDialog;
extern AutoSuite<ADMItemSuite4> sADMItem;
extern AutoSuite<ADMNotifierSuite1> sADMNotify;

// Runs the options dialog; the entry's result becomes 0 (OK) or -128.
void DoUI();
ADMErr DoUIInit(ADMDialogRef dialog);
void DoSlider(ADMItemRef item, ADMNotifierRef notifier);

}  // namespace vov::velmora
