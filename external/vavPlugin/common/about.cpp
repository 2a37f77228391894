/*
 * Builds the about box from dialog resource 16005 and wires up its callbacks. The constructor sets
 * the title and the about text from string resources and finds the button and the two text items
 * by item number. It then registers static handlers that the host calls. The handlers find the C++
 * dialog again either through an item or through the dialog's user data.
 */
#include "about.h"

#include "zuzivu/throwif.h"

namespace vov::velmora::ui {

namespace {

constexpr const char* kSource = "external/vavPlugin/common/about";
constexpr const char* kDialogName = "_about_dialog";
constexpr int kDialogId = 16005;
constexpr int32 kUrlButtonItem = 2;
constexpr int32 kAboutTextItem = 3;
constexpr int32 kVersionTextItem = 4;
constexpr int kTitleString = 120;
constexpr int kAboutString = 121;
constexpr const char* kWebPage = "https://www.zuzivu.example/fromplugin.html";

}  // namespace

_about_dialog::_about_dialog(SPPluginRef plugin)
    : _dialog_base(kDialogName, kDialogId, plugin) {
    // get() acquires each suite on first use and throws the host's error code on failure, so a
    // missing suite ends construction before any item is touched.
    const ADMDialogSuite9& dialogs = sADMDialog.get();
    const ADMItemSuite10& items = sADMItem.get();
    dialogs.SetText(get_dialog_ref(), get_resource_str(kTitleString).c_str());
    m_url_button = dialogs.GetItem(get_dialog_ref(), kUrlButtonItem);
    VOV_ASSERT(m_url_button != NULL);
    m_about_text = dialogs.GetItem(get_dialog_ref(), kAboutTextItem);
    VOV_ASSERT(m_about_text != NULL);
    m_version_text = dialogs.GetItem(get_dialog_ref(), kVersionTextItem);
    VOV_ASSERT(m_version_text != NULL);

    items.SetNotifyProc(m_url_button, &_on_url_button_click);
    dialogs.SetTrackProc(get_dialog_ref(), &_on_about_dialog_track);
    items.SetTrackProc(m_about_text, &_on_item_track);
    items.SetTrackProc(m_version_text, &_on_item_track);
    items.SetText(m_about_text, get_resource_str(kAboutString).c_str());
}

// Blocks in the host's modal loop and returns the host's result.
int _about_dialog::modal() { return sADMDialog.get().DisplayAsModal(get_dialog_ref()); }

void _about_dialog::_on_url_button_click(ADMItemRef, ADMNotifierRef notifier) {
    // Called by the host: nothing may escape into it.
    try {
        // Only a change made by the user opens the page; any other notification that reaches the
        // button is ignored.
        if (sADMNotify.get().IsNotifierType(notifier, vav_host::kUserChangedNotifier))
            sPSFileList.get().BrowseUrl(kWebPage);
    } catch (...) {
    }
}

_about_dialog* _about_dialog::get_dialog(ADMItemRef item) {
    // A dynamic_cast to a reference throws std::bad_cast when the item belongs to another dialog
    // type. The catch blocks in the callers absorb it.
    return &dynamic_cast<_about_dialog&>(*_dialog_base::get_dialog(item));
}

bool _about_dialog::_on_item_track(ADMItemRef item, ADMTrackerRef) {
    try {
        // Tracking either text item closes the dialog that owns the item.
        get_dialog(item)->close();
    } catch (...) {
    }
    return false;
}

void _about_dialog::_on_about_dialog_event(ADMDialogRef dialog, ADMNotifierRef notifier) {
    // Passes dialog events unchanged to the base's shared handling.
    _dialog_base::_on_dialog_event(dialog, notifier);
}

bool _about_dialog::_on_about_dialog_track(ADMDialogRef dialog, ADMTrackerRef) {
    try {
        // The dialog is found through its user data, cast to _dialog_base, so any tracked event on
        // the box itself closes it.
        static_cast<_dialog_base*>(sADMDialog.get().GetUserData(dialog))->close();
    } catch (...) {
    }
    return false;
}

}  // namespace vov::velmora::ui
