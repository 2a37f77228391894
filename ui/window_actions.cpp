/*
 * Defines, once, the table of the main window's actions and the layout of its menus.
 * windowActions() builds every row on its first call, in a function-local static, and returns the
 * same vector after that. Each row carries its id, text, tip, shortcuts, enabling rule and a
 * trigger that calls into MainWindow. windowMenu() returns a static list per menu whose entries
 * name actions by id, separators, or parts such as recent files and themes, so the menus depend on
 * the rows only through the ids.
 */
#include "ui/window_actions.h"

#include <QtGlobal>

#include "ui/main_window.h"
#include "ui/u_status_bar.h"

namespace {

using A = _window_action;
using E = _window_action_row::enabling;
using P = _window_menu_part;

// QT_TRANSLATE_NOOP only marks the text for extraction under the MainWindow context, so the row
// keeps the untranslated source text.
#define TR(text) QT_TRANSLATE_NOOP("MainWindow", text)

// Builds a bare row. The helpers below set its flags on a copy and return it, so they nest, as in
// onWindow(checkBox(row(...), ...)). A captureless lambda converts to the function pointer
// `trigger`; the bool it receives is the checked state, which only the check-box rows use.
_window_action_row row(A id, const char* text, const char* tip, std::vector<const char*> shortcuts,
                       void (*trigger)(MainWindow&, bool)) {
    _window_action_row r;
    r.id = id;
    r.text = text;
    r.tip = tip;
    r.shortcuts = std::move(shortcuts);
    r.trigger = trigger;
    return r;
}

// A row the window carries.
_window_action_row onWindow(_window_action_row r, E enabled = E::always) {
    r.on_window = true;
    r.enabled = enabled;
    return r;
}

// A check box, checked as the setting says.
_window_action_row checkBox(_window_action_row r, const char* setting) {
    // A null setting names no stored key, as for Show Metadata, whose check state the layout sets
    // from the dock.
    r.checkable = true;
    r.setting = setting;
    return r;
}

// An action the window carries, with an icon.
_window_action_row withIcon(_window_action_row r, E enabled, const char* icon) {
    // The enabling rule has no default here, unlike in onWindow().
    r.on_window = true;
    r.enabled = enabled;
    r.icon = icon;
    return r;
}

}  // namespace

const std::vector<_window_action_row>& windowActions() {
    // The immediately invoked lambda runs once, on the first call; later calls return the same
    // vector.
    static const std::vector<_window_action_row> rows = [] {
        std::vector<_window_action_row> r = {
            onWindow(row(A::Open, TR("&Open..."), TR("Open existing image"), {"Ctrl+O"},
                         [](MainWindow& w, bool) { w.openImage(); })),
            onWindow(row(A::Save, TR("&Save"), TR("Save the image"), {"Ctrl+S"},
                         [](MainWindow& w, bool) { w.save(); }),
                     E::document),
            onWindow(row(A::SaveAs, TR("Save &As..."), TR("Save the image with a new name"),
                         {"Ctrl+Shift+S"}, [](MainWindow& w, bool) { w.saveAs(); }),
                     E::document),
            onWindow(row(A::Close, TR("&Close"), TR("Close the current image"), {"Ctrl+W"},
                         [](MainWindow& w, bool) { w.closeImage(); }),
                     E::document),
            onWindow(row(A::Merge, TR("Merge to &HDR..."), TR("Merge images to HDR"), {"H"},
                         [](MainWindow& w, bool) { w.mergeImage(); })),
            onWindow(row(A::Batch, TR("&Batch Processing..."), TR("Batch processing"), {"Ctrl+B"},
                         [](MainWindow& w, bool) { w.batchProcessing(); })),
            row(A::Exit, TR("E&xit"), TR("Quit the application; prompt to save documents"), {},
                [](MainWindow& w, bool) { w.close(); }),
            onWindow(checkBox(row(A::ShowMetadata, TR("Show &Metadata"), TR("Show or hide image metadata"),
                                  {"Ctrl+I"},
                                  [](MainWindow& w, bool on) { w.triggeredActionShowMetadata(on); }),
                              nullptr)),
            checkBox(row(A::BrightnessSlider, TR("Display Brightness Slider"),
                         TR("Show or hide Display Brightness"), {},
                         [](MainWindow& w, bool on) { w.actionDisplayBrightnessSliderChanged(on); }),
                     "Settings/Show Display Brightness Slider"),
            checkBox(row(A::ZoomSlider, TR("Zoom Slider"), TR("Show or hide zoom slider"), {},
                         [](MainWindow& w, bool on) { w.actionZoomSliderChanged(on); }),
                     "Settings/Show Zoom Slider"),
            checkBox(row(A::ShowStartup, TR("Show Startup &Dialog"), TR("Toggle Startup Dialog"), {},
                         [](MainWindow& w, bool on) { w.startUpDlgStateChanged(on); }),
                     "Settings/showStartUpDialog"),
        };
        // A zoom row needs a document and is an application shortcut. It may take its keys as key
        // combinations (keys) rather than as text (shortcuts): Zoom In answers Key_Plus and
        // Ctrl+=, while Zoom To Fit answers "*" and "Ctrl+0".
        const auto zoomRow = [](A id, const char* text, std::vector<const char*> shortcuts,
                                std::vector<QKeyCombination> keys, void (*trigger)(MainWindow&, bool)) {
            _window_action_row z = onWindow(row(id, text, nullptr, std::move(shortcuts), trigger), E::document);
            z.keys = std::move(keys);
            z.application_shortcut = true;
            return z;
        };
        // Pushed after the initializer list, so these rows follow the ones above in the vector's
        // order.
        r.push_back(zoomRow(A::ZoomIn, TR("Zoom In"), {}, {Qt::Key_Plus, Qt::CTRL | Qt::Key_Equal},
                            [](MainWindow& w, bool) { w.uStatusBar()->_zoom_in_slot(); }));
        r.push_back(zoomRow(A::ZoomOut, TR("Zoom Out"), {}, {Qt::Key_Minus, Qt::CTRL | Qt::Key_Minus},
                            [](MainWindow& w, bool) { w.uStatusBar()->_zoom_out_slot(); }));
        r.push_back(zoomRow(A::ZoomToFit, TR("Zoom To Fit"), {"*", "Ctrl+0"}, {},
                            [](MainWindow& w, bool) { w.uStatusBar()->pressFitToZoom(); }));
        r.push_back(zoomRow(A::ActualPixels, TR("Actual Pixels"), {"/", "Ctrl+Alt+0"}, {},
                            [](MainWindow& w, bool) { w.uStatusBar()->_reset_zoom_slot(); }));
        // Undo and Redo are enabled by their own rules and show icons from the resources.
        r.push_back(withIcon(row(A::Undo, TR("&Undo"), TR("Undo the last action"), {"Ctrl+Z"},
                                 [](MainWindow& w, bool) { w.undo_to_position(); }),
                             E::undo, ":/icons/res/popup_menu/undo.png"));
        // This shortcut, like those of Copy and Paste, is wrapped in TR and so is offered for
        // translation, unlike the others.
        r.push_back(withIcon(row(A::Redo, TR("&Redo"), TR("Redo the previous action"), {TR("Ctrl+Y")},
                                 [](MainWindow& w, bool) { w.redo_to_position(); }),
                             E::redo, ":/icons/res/popup_menu/redo.png"));
        _window_action_row homepage = onWindow(row(A::Homepage, TR("Visit &Homepage"), TR("Visit Homepage"),
                                                   {"F1"}, [](MainWindow& w, bool) { w._visitHomepage_slot(); }));
        // application_shortcut is set by hand, since onWindow() leaves it unset.
        homepage.application_shortcut = true;
        r.push_back(homepage);
        r.push_back(row(A::Feedback, TR("Provide &feedback..."), TR("Provide feedback..."), {},
                        [](MainWindow& w, bool) { w._provideFeedback_slot(); }));
        // The only row built with a null trigger.
        r.push_back(row(A::CheckUpdates, TR("Check for &updates..."), TR("Check for updates..."), {}, nullptr));
        r.push_back(row(A::About, TR("&About"), TR("About"), {}, [](MainWindow& w, bool) { w._about_slot(); }));
        r.push_back(onWindow(row(A::Copy, TR("&Copy"), TR("Copy the image into the Clipboard"), {TR("Ctrl+C")},
                                 [](MainWindow& w, bool) { w._copy_slot(); })));
        r.push_back(onWindow(row(A::Paste, TR("&Paste"), TR("Insert Clipboard image"), {TR("Ctrl+V")},
                                 [](MainWindow& w, bool) { w._paste_slot(); })));
        r.push_back(row(A::Presets, TR("Pre&sets..."), TR("Edit presets"), {},
                        [](MainWindow& w, bool) { w._presets_slot(); }));
        return r;
    }();
    return rows;
}

const std::vector<_window_menu_entry>& windowMenu(_window_menu menu) {
    // Each menu is a function-local static, and all five are built on the first call for any menu.
    // Entries with only a part (Separator, RecentFiles, ShowOperations and the like) carry no
    // action id.
    static const std::vector<_window_menu_entry> file = {
        {P::Action, A::Open},  {P::Action, A::Save},   {P::Action, A::SaveAs}, {P::Action, A::Close},
        {P::Separator},        {P::Action, A::Merge},  {P::Separator},         {P::Action, A::Batch},
        {P::Separator},        {P::RecentFiles},       {P::Action, A::Exit},
    };
    static const std::vector<_window_menu_entry> edit = {
        {P::Action, A::Undo},  {P::Action, A::Redo},  {P::Separator},
        {P::Action, A::Copy},  {P::Action, A::Paste}, {P::Separator},
        {P::Action, A::Presets},
    };
    static const std::vector<_window_menu_entry> view = {
        {P::ShowOperations},           {P::Action, A::ShowMetadata}, {P::StatusBarMenu},
        {P::UseLargeIcons},            {P::Action, A::ShowStartup},  {P::Separator},
        {P::Action, A::ZoomIn},        {P::Action, A::ZoomOut},      {P::Action, A::ZoomToFit},
        {P::Action, A::ActualPixels},  {P::Separator},               {P::Themes},
        {P::Separator},                {P::FullScreen},
    };
    // The status bar's switches form their own list, the StatusBar menu.
    static const std::vector<_window_menu_entry> statusBar = {
        {P::ShowStatusBar}, {P::Action, A::BrightnessSlider}, {P::Action, A::ZoomSlider},
    };
    static const std::vector<_window_menu_entry> help = {
        {P::Action, A::Homepage}, {P::Action, A::Feedback}, {P::Action, A::CheckUpdates},
        {P::Separator},           {P::Action, A::About},
    };
    // Without a default, a compiler can warn when an enum value is left out; a value outside the
    // enum falls through to the File menu.
    switch (menu) {
    case _window_menu::File: return file;
    case _window_menu::Edit: return edit;
    case _window_menu::View: return view;
    case _window_menu::StatusBar: return statusBar;
    case _window_menu::Help: return help;
    }
    return file;
}
