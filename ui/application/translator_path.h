#pragma once
// The translation file for the language chosen in "Settings/Current language"
// (a Windows language number, 1033 English by default): ru_RU.qm from the
// compiled-in translations for 1049 (Russian), and the empty path, which
// loads nothing and leaves the texts English, for every other value.

#include <QString>

QString getTranslatorPath();
