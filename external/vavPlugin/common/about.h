#pragma once
// The about box: the plug-in's about text, its version text and a button
// that opens the plug-in's web page. A click on the box or either text
// closes it.

#include "dialog_base.h"

namespace vov::velmora::ui {

class _about_dialog : public _dialog_base {
public:
    explicit _about_dialog(SPPluginRef plugin);

    int modal() override;

    static void _on_url_button_click(ADMItemRef item, ADMNotifierRef notifier);
    static _about_dialog* get_dialog(ADMItemRef item);
    static bool _on_item_track(ADMItemRef item, ADMTrackerRef tracker);
    static void _on_about_dialog_event(ADMDialogRef dialog, ADMNotifierRef notifier);
    static bool _on_about_dialog_track(ADMDialogRef dialog, ADMTrackerRef tracker);

private:
    ADMItemRef m_url_button;
    ADMItemRef m_about_text;
    ADMItemRef m_version_text;
};

}  // namespace vov::velmora::ui
