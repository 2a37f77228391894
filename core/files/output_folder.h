#pragma once
// A folder that results are to be written into, made ready and tried before
// anything is written there: made with its parents when missing, then a
// file of its own is created in it and removed again. Creating a file is
// the one test that holds for every user and file system alike (a
// read-only mount refuses the super-user too, whatever its permission
// bits say). A folder is named in full: a relative one would land below
// whatever folder the program happened to start in.
//
//   const QString folder = typedOutputFolder(field.text());   // "~/out" -> "/home/me/out"
//   const QString problem = outputFolderProblem(folder);
//   if (!problem.isEmpty()) tell(problem);   // "The output folder '...' is not writable."
//
// Once results are being written, the folder is only tried, never made:
// a folder that has gone meanwhile (a drive unplugged) would be made again
// on the disk below its mount point.
//
//   if (!outputFolderWriteProblem(folder).isEmpty()) ...   // missing or refusing files
//
// The texts are translated in the context "outputFolder".

#include <QString>

// The folder a typed text names: "~" alone, or before a "/" at the start,
// is the home folder; any other text stands as typed.
QString typedOutputFolder(const QString& text);

// Empty when files can be written into `folder` (made when missing);
// otherwise the reason, for the user.
QString outputFolderProblem(const QString& folder);

// Empty when `folder` exists and files can be written into it, as it
// stands; otherwise the reason, for the user, and in `systemError`, when
// given, the system's error number of a refused file (EROFS: the drive has
// become read-only), else it is left as it was. Never makes the folder.
QString outputFolderWriteProblem(const QString& folder, int* systemError = nullptr);
