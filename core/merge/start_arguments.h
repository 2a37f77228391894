#pragma once
// The start-up arguments sorted for the merge: image files become sources,
// entries beginning with "/" become switches ("/autorun_merge",
// "/align_source_off", "/wb_as_shot" ...), everything else is ignored.
//
// Another program hands the editor extra switches through the hand-off file,
// AbCd1234TempInfoFile1234AbCd.vav in the user's application-data folder
// (QStandardPaths::GenericDataLocation): an argument naming it contributes
// the file's lines as switches, and the file is deleted once read, also when
// it could not be opened.
//
//   auto sorted = _start_arguments::classify(args, 1, isImage);
//   if (!sorted.sources.isEmpty()) ... merge dialog, autorunMerge() ...

#include <functional>

#include <QString>
#include <QStringList>

class _start_arguments {
public:
    QStringList sources;
    QStringList switches;

    // Sorts args[start...] in order; `isImage` tells whether an entry is an
    // image file the editor opens.
    static _start_arguments classify(const QStringList& args, int start,
                                     const std::function<bool(const QString&)>& isImage);

    // The hand-off file's full path.
    static QString handOffFilePath();

    // Whether the switches ask to start the merge without waiting for the user.
    bool autorunMerge() const;
};
