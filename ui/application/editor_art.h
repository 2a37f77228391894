#pragma once
// The editor's compiled-in pictures (ui/resources/arozezor.qrc): window and
// tool-bar icons, status-bar strips, splash screen, welcome buttons and the
// style sheets' pictures. They live in the editor's static library, whose
// unreferenced objects the linker drops, so every user of a picture calls
// this first; repeated calls are harmless.

void initEditorArt();
