#pragma once
// The editor's folder in the user's Documents, "<Documents>/REV Arozezor",
// with '/' separators and no trailing one: the default home of presets,
// recipes and batch output. It is not made here.
//
//   const QString recipes = documentsFolder() + "/recipe/";

#include <QString>

QString documentsFolder();
