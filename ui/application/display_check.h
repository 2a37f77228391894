#pragma once
// Whether the editor can reach a display before Qt tries to: Qt ends a
// program that finds none with an abort. The answer is a sentence for the
// user, empty when a display (or a platform that needs none, such as
// QT_QPA_PLATFORM=offscreen) is there.

#include <QString>

QString missingDisplayMessage();
