/*
 * Runs the save's modal options dialog, in which a slider picks one of the six precisions in
 * `transform`. DoUI acquires the dialog suite and calls Modal, which calls DoUIInit to set up the
 * dialog before it is shown. DoUIInit sets the slider's range to 0 through 5, moves it to the
 * entry that matches `g_Data->precision`, installs DoSlider as its notifier and shows the value in
 * the read-only text item. Each slider change writes the chosen entry back into
 * `g_Data->precision`, so the global holds the choice when Modal returns. `*g_Result` ends as
 * kNoErr only when the OK item closes the dialog.
 */
#include "ivrx_ui.h"

#include <cstdio>
#include <iterator>

#include "ivrx.h"

namespace vov::velmora {

AutoSuite<ADMDialogSuite5> sADMDialog("ADM Dialog Suite", 5);
AutoSuite<ADMItemSuite4> sADMItem("ADM Item Suite", 4);
AutoSuite<ADMNotifierSuite1> sADMNotify("ADM Notifier Suite", 1);

namespace {

// These must match the FrameSelection entry of the resources: dialog 16001, OK is item 1, the
// slider is item 3 and the value text is item 4.
constexpr const char* kDialogName = "FrameSelection";
constexpr int32 kDialogId = 16001;
constexpr int32 kOkItem = 1;
constexpr int32 kSliderItem = 3;
constexpr int32 kTextItem = 4;

// The precision (VE) of each slider position.
constexpr float transform[] = {5.0f, 2.0f, 1.0f, 0.5f, 0.2f, 0.1f};
// Six entries, so the slider runs over positions 0 through 5.
constexpr int kPositions = int(std::size(transform));

void show_precision(ADMItemRef text, float precision) {
    char buffer[32];
    // One decimal place: 0.5 shows as "0.5 VE", and 5 shows as "5.0 VE".
    std::snprintf(buffer, sizeof buffer, "%.1f VE", double(precision));
    sADMItem.get().SetText(text, buffer);
}

void init_dialog(ADMDialogRef dialog);
void slider_changed(ADMItemRef item, ADMNotifierRef notifier);

}  // namespace

void DoUI() {
    *g_Result = vav_host::kNoErr;
    try {
        if (!sADMDialog.suite) sADMDialog.AcquireSuite();
    } catch (SPErr) {
        *g_Result = vav_host::kUserCanceled;
        return;
    }
    // Modal returns the ID of the item that closed the dialog, so Cancel (item 2) or any other
    // close counts as a cancel.
    const int32 item = sADMDialog.suite->Modal(gPlugInRef, kDialogName, kDialogId,
                                               vav_host::kADMDialogModal, &DoUIInit, nullptr, 0);
    if (item != kOkItem) *g_Result = vav_host::kUserCanceled;
}

ADMErr DoUIInit(ADMDialogRef dialog) {
    // Called by the host: nothing may escape into it.
    try {
        init_dialog(dialog);
        return 0;
    } catch (...) {
        return vav_host::kFailed;
    }
}

void DoSlider(ADMItemRef item, ADMNotifierRef notifier) {
    try {
        slider_changed(item, notifier);
    } catch (...) {
        // Called by the host: the slider keeps its last precision.
    }
}

namespace {

void init_dialog(ADMDialogRef dialog) {
    const ADMDialogSuite5& dialogs = sADMDialog.get();
    const ADMItemSuite4& items = sADMItem.get();
    ADMItemRef slider = dialogs.GetItem(dialog, kSliderItem);
    items.SetMinFloatValue(slider, 0.0f);
    items.SetMaxFloatValue(slider, float(kPositions - 1));
    items.SetSmallIncrement(slider, 1.0f);
    items.SetLargeIncrement(slider, 1.0f);
    // The comparison is exact. A precision that is not in the table sets no position, and the
    // slider stays where the host put it.
    for (int i = 0; i < kPositions; ++i)
        if (transform[i] == g_Data->precision) items.SetIntValue(slider, i);
    items.SetNotifyProc(slider, &DoSlider);

    ADMItemRef text = dialogs.GetItem(dialog, kTextItem);
    items.SetItemType(text, vav_host::kTextEditReadOnlyType);
    show_precision(text, g_Data->precision);
}

void slider_changed(ADMItemRef item, ADMNotifierRef notifier) {
    const ADMItemSuite4& items = sADMItem.get();
    const ADMNotifierSuite1& notifiers = sADMNotify.get();
    ADMItemRef text = sADMDialog.get().GetItem(items.GetDialog(item), kTextItem);
    // Other notifications go to the default handling, so the slider keeps its normal behaviour.
    // Intermediate changes are handled too, so the text follows a drag.
    if (!notifiers.IsNotifierType(notifier, vav_host::kUserChangedNotifier) &&
        !notifiers.IsNotifierType(notifier, vav_host::kIntermediateChangedNotifier)) {
        items.DefaultNotify(item, notifier);
        return;
    }
    int position = items.GetIntValue(item);
    // The host keeps the slider within the range set above; a value outside
    // it would index past the table.
    if (position < 0) position = 0;
    // Clamping keeps the index in the table: -1 becomes 0 and 9 becomes 5.
    if (position >= kPositions) position = kPositions - 1;
    g_Data->precision = transform[position];
    show_precision(text, g_Data->precision);
    // Marks the text item for redrawing so that the new value shows at once.
    items.Invalidate(text);
}

}  // namespace

}  // namespace vov::velmora
