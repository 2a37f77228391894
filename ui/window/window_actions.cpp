/*
 * Holds the tables behind the main window's own actions and menus: one row per action, giving its
 * translatable text, tip, shortcuts, enabling rule, flags and trigger function, and one entry list
 * per menu. Both functions build their vectors on first call and return references that stay valid
 * until the program exits. windowChrome turns each row into a QAction stored at its id, then fills
 * each menu from windowMenu by looking those actions up by id. An id with no row leaves that
 * action slot null.
 */
#include "ui/window/window_actions.h"

#include <QtGlobal>

#include "ui/window/main_window.h"
#include "ui/status_bar/u_status_bar.h"

namespace {

using A = _window_action;
using E = _window_action_row::enabling;
using P = _window_menu_part;

// QT_TRANSLATE_NOOP only marks the literal for the translation tools under the context
// "MainWindow" and yields it unchanged; the chrome translates it at run time through
// MainWindow::tr, so the two contexts must match.
#define TR(text) QT_TRANSLATE_NOOP("MainWindow", text)

}  // namespace

// The function-local static is built once, on the first call, and lives until exit, so callers may
// keep the reference. Designated initializers must follow the member order of _window_action_row,
// and fields left out keep their defaults: always enabled, no shortcuts, no setting, no icon, null
// trigger.
const std::vector<_window_action_row>& windowActions() {
    // A row without a trigger, such as CheckUpdates, still gets an action, but nothing is
    // connected to it. A checkable row passes the new checked state to its trigger, and a row with
    // a setting starts checked as QSettings says, true when absent. The chrome passes every
    // shortcut text through tr, so wrapping one in TR only adds it to the translation catalogue.
    // Key shortcuts follow text ones, so ZoomIn's first shortcut is Plus.
    static const std::vector<_window_action_row> rows = {
        {.id = A::Open, .text = TR("&Open..."), .tip = TR("Open existing image"), .shortcuts = {"Ctrl+O"},
         .on_window = true, .trigger = [](MainWindow& w, bool) { w.openImage(); }},
        {.id = A::Save, .text = TR("&Save"), .tip = TR("Save the image"), .shortcuts = {"Ctrl+S"},
         .enabled = E::document, .on_window = true, .trigger = [](MainWindow& w, bool) { w.save(); }},
        {.id = A::SaveAs, .text = TR("Save &As..."), .tip = TR("Save the image with a new name"),
         .shortcuts = {"Ctrl+Shift+S"}, .enabled = E::document, .on_window = true,
         .trigger = [](MainWindow& w, bool) { w.saveAs(); }},
        {.id = A::Close, .text = TR("&Close"), .tip = TR("Close the current image"), .shortcuts = {"Ctrl+W"},
         .enabled = E::document, .on_window = true, .trigger = [](MainWindow& w, bool) { w.closeImage(); }},
        {.id = A::Merge, .text = TR("Merge to &HDR..."), .tip = TR("Merge images to HDR"), .shortcuts = {"H"},
         .on_window = true, .trigger = [](MainWindow& w, bool) { w.mergeImage(); }},
        {.id = A::Batch, .text = TR("&Batch Processing..."), .tip = TR("Batch processing"),
         .shortcuts = {"Ctrl+B"}, .on_window = true, .trigger = [](MainWindow& w, bool) { w.batchProcessing(); }},
        {.id = A::Exit, .text = TR("E&xit"), .tip = TR("Quit the application; prompt to save documents"),
         .trigger = [](MainWindow& w, bool) { w.close(); }},
        {.id = A::ShowMetadata, .text = TR("Show &Metadata"), .tip = TR("Show or hide image metadata"),
         .shortcuts = {"Ctrl+I"}, .on_window = true, .checkable = true,
         .trigger = [](MainWindow& w, bool on) { w.triggeredActionShowMetadata(on); }},
        {.id = A::BrightnessSlider, .text = TR("Display Brightness Slider"),
         .tip = TR("Show or hide Display Brightness"), .checkable = true,
         .setting = "Settings/Show Display Brightness Slider",
         .trigger = [](MainWindow& w, bool on) { w.actionDisplayBrightnessSliderChanged(on); }},
        {.id = A::ZoomSlider, .text = TR("Zoom Slider"), .tip = TR("Show or hide zoom slider"), .checkable = true,
         .setting = "Settings/Show Zoom Slider",
         .trigger = [](MainWindow& w, bool on) { w.actionZoomSliderChanged(on); }},
        {.id = A::ShowStartup, .text = TR("Show Startup &Dialog"), .tip = TR("Toggle Startup Dialog"),
         .checkable = true, .setting = "Settings/showStartUpDialog",
         .trigger = [](MainWindow& w, bool on) { w.startUpDlgStateChanged(on); }},
        {.id = A::ZoomIn, .text = TR("Zoom In"), .keys = {Qt::Key_Plus, Qt::CTRL | Qt::Key_Equal},
         .enabled = E::document, .on_window = true, .application_shortcut = true,
         .trigger = [](MainWindow& w, bool) { w.uStatusBar()->_zoom_in_slot(); }},
        {.id = A::ZoomOut, .text = TR("Zoom Out"), .keys = {Qt::Key_Minus, Qt::CTRL | Qt::Key_Minus},
         .enabled = E::document, .on_window = true, .application_shortcut = true,
         .trigger = [](MainWindow& w, bool) { w.uStatusBar()->_zoom_out_slot(); }},
        {.id = A::ZoomToFit, .text = TR("Zoom To Fit"), .shortcuts = {"*", "Ctrl+0"}, .enabled = E::document,
         .on_window = true, .application_shortcut = true,
         .trigger = [](MainWindow& w, bool) { w.uStatusBar()->pressFitToZoom(); }},
        {.id = A::ActualPixels, .text = TR("Actual Pixels"), .shortcuts = {"/", "Ctrl+Alt+0"},
         .enabled = E::document, .on_window = true, .application_shortcut = true,
         .trigger = [](MainWindow& w, bool) { w.uStatusBar()->_reset_zoom_slot(); }},
        {.id = A::Undo, .text = TR("&Undo"), .tip = TR("Undo the last action"), .shortcuts = {"Ctrl+Z"},
         .enabled = E::undo, .on_window = true, .icon = ":/icons/res/popup_menu/undo.png",
         .trigger = [](MainWindow& w, bool) { w.undo_to_position(); }},
        {.id = A::Redo, .text = TR("&Redo"), .tip = TR("Redo the previous action"), .shortcuts = {TR("Ctrl+Y")},
         .enabled = E::redo, .on_window = true, .icon = ":/icons/res/popup_menu/redo.png",
         .trigger = [](MainWindow& w, bool) { w.redo_to_position(); }},
        {.id = A::Homepage, .text = TR("Visit &Homepage"), .tip = TR("Visit Homepage"), .shortcuts = {"F1"},
         .on_window = true, .application_shortcut = true,
         .trigger = [](MainWindow& w, bool) { w._visitHomepage_slot(); }},
        {.id = A::Feedback, .text = TR("Provide &feedback..."), .tip = TR("Provide feedback..."),
         .trigger = [](MainWindow& w, bool) { w._provideFeedback_slot(); }},
        {.id = A::CheckUpdates, .text = TR("Check for &updates..."), .tip = TR("Check for updates...")},
        {.id = A::About, .text = TR("&About"), .tip = TR("About"),
         .trigger = [](MainWindow& w, bool) { w._about_slot(); }},
        {.id = A::Copy, .text = TR("&Copy"), .tip = TR("Copy the image into the Clipboard"),
         .shortcuts = {TR("Ctrl+C")}, .on_window = true, .trigger = [](MainWindow& w, bool) { w._copy_slot(); }},
        {.id = A::Paste, .text = TR("&Paste"), .tip = TR("Insert Clipboard image"), .shortcuts = {TR("Ctrl+V")},
         .on_window = true, .trigger = [](MainWindow& w, bool) { w._paste_slot(); }},
        {.id = A::Presets, .text = TR("Pre&sets..."), .tip = TR("Edit presets"),
         .trigger = [](MainWindow& w, bool) { w._presets_slot(); }},
    };
    return rows;
}

// All five lists are function-local statics declared before the switch, so the first call,
// whatever its menu, builds them all. Entries that are not P::Action leave action as Count, and
// the chrome does not read it for them.
const std::vector<_window_menu_entry>& windowMenu(_window_menu menu) {
    // RecentFiles lets the recent-files list insert itself at that point, after Batch's separator
    // and before Exit.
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
    // StatusBarMenu both adds the Status Bar submenu here and fills it from the statusBar list, so
    // that list reaches the user only through View.
    static const std::vector<_window_menu_entry> view = {
        {P::ShowOperations},           {P::Action, A::ShowMetadata}, {P::StatusBarMenu},
        {P::UseLargeIcons},            {P::Action, A::ShowStartup},  {P::Separator},
        {P::Action, A::ZoomIn},        {P::Action, A::ZoomOut},      {P::Action, A::ZoomToFit},
        {P::Action, A::ActualPixels},  {P::Separator},               {P::Themes},
        {P::Separator},                {P::FullScreen},
    };
    static const std::vector<_window_menu_entry> statusBar = {
        {P::ShowStatusBar}, {P::Action, A::BrightnessSlider}, {P::Action, A::ZoomSlider},
    };
    static const std::vector<_window_menu_entry> help = {
        {P::Action, A::Homepage}, {P::Action, A::Feedback}, {P::Action, A::CheckUpdates},
        {P::Separator},           {P::Action, A::About},
    };
    // The switch covers every enumerator; the return after it runs only for a value outside the
    // enum, made by a cast, and then gives the File list.
    switch (menu) {
    case _window_menu::File: return file;
    case _window_menu::Edit: return edit;
    case _window_menu::View: return view;
    case _window_menu::StatusBar: return statusBar;
    case _window_menu::Help: return help;
    }
    return file;
}
