#pragma once
// Whether the key of a release event is still held down on the keyboard.
//
// X11 reports each repeat of a held key as a release and a press at the same
// time. Qt calls both repeats when the press has come in by the time it
// handles the release; on a busy machine it may not have, and the pair then
// looks like the key let go and pressed again. The keyboard's own state
// tells them apart: at a repeat's release the key is still down.
//
// False wherever the window system is not asked (other platforms, events
// made by the program itself).

class QKeyEvent;

bool keyStillDown(const QKeyEvent& release);
