#pragma once
// The facts of one file that the open-file dialog's preview shows: its
// size, camera model, date and time, exposure time, f-number and exposure
// mode, read from the metadata block its format's reader fills ("EXIF" for
// JPEG, "TIFF" for TIFF, "EXIF" or else "LibRaw" for camera raw). A fact
// that cannot be read keeps the text "n/a":
//
//   _preview_filedialog_metadata facts;
//   if (facts.create(path.toStdWString())) facts.get_tag(_preview_filedialog_metadata::MODEL, model);
//
// Formats without camera facts (OpenEXR, Radiance, Vav, BMP) give the size
// only.

#include <QString>

#include <map>
#include <string>

class _preview_filedialog_metadata {
public:
    enum _meta_tag_type {
        WIDTH = 0,
        HEIGHT = 1,
        MODEL = 2,
        DATETIME = 3,
        EXPOSURE_TIME = 4,
        FNUMBER = 5,
        EXPOSURE_MODE = 6,
    };

    // Every fact "n/a".
    _preview_filedialog_metadata();
    virtual ~_preview_filedialog_metadata();

    // Reads the facts of the file. False, the facts unchanged, for a path
    // without an extension and for a file whose metadata cannot be read;
    // true otherwise, also when the reader yields no metadata.
    bool create(std::wstring path);
    // The fact's text; false, text untouched, for a key never set.
    bool get_tag(_meta_tag_type key, std::wstring& text) const;

private:
    std::map<_meta_tag_type, std::wstring> m_tags;
};

// The characters after the last "." of path; the whole path without one.
QString GetFileExtension(const QString& path);
