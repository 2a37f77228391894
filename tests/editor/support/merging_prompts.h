#pragma once
// The window's questions answered by recording doubles, but the real Merge
// to HDR dialog, run through a recording runner that lets a test act on it;
// its own windows (the folder chooser, message boxes) go through the same
// runner.

#include "editor/support/main_window_fixture.h"
#include "editor/support/recording_modal_runner.h"

namespace {

struct mergingPrompts : recordingPrompts {
    mutable recordingModalRunner dialogs;
    void merge(QWidget* parent, const QStringList& sources, const QStringList& given) const override {
        recordingPrompts::merge(parent, sources, given);
        _main_window_prompts::merge(parent, sources, given);
    }
    modalRunner& merge_runner() const override { return dialogs; }
};

}  // namespace
