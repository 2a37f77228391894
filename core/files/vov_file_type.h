#pragma once
// The editor's file formats: their type numbers, the actions a format is
// offered for, and one record of the table of supported formats
// (_supported_file_formats).

#include <QString>
#include <QVector>

// What a format is offered for, a bit mask. FA_ANY asks for no particular
// action: identifying a file's format.
enum e_file_actions {
    FA_ANY = 1,
    FA_OPEN = 2,
    FA_SAVE = 4,
    FA_MERGE_INPUT = 8,
    FA_MERGE_OUTPUT = 16,
};

// A format's type number. FT_NONE stands for all types as a filter and for an
// unknown format as an answer; FT_NO_TYPE is what a file dialog holds before
// any file was chosen. 4 and 5 are not used.
enum e_vov_file_type {
    FT_NONE = 0,
    FT_BMP = 1,
    FT_JPEG = 2,
    FT_TIFF = 3,
    FT_HDR = 6,
    FT_VAV = 7,
    FT_EXR = 8,
    FT_RAW = 9,
    FT_NO_TYPE = 10,
};

// One format of the table.
struct _vov_file_type {
    virtual ~_vov_file_type();

    // 1-based position in the filter text last built from the table; 0 before.
    int index = 0;
    e_vov_file_type type = FT_NONE;
    // Mask of e_file_actions.
    int actions = 0;
    // Display name, such as "TIFF 8/16/32 bpc".
    QString name;
    // Canonical extension, which is also the name of the library's input
    // driver for the format.
    QString ext;
    // The extensions recognised, lower case.
    QVector<QString> aliases;
    // Whether the format is shown in filter texts.
    bool listed = true;
};
