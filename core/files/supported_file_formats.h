#pragma once
// The table of image file formats the editor offers for one action: which
// format owns an extension, its canonical extension (the input driver's name)
// and type, and the filter texts of file dialogs and name patterns of folder
// scans.
//
// A short-lived value: build it, use it, drop it. It lists only the formats
// whose input driver the library has registered, always in the order VAV,
// BMP, OpenEXR, JPEG, HDR/PIC, RAW, TIFF.
//
//   _supported_file_formats formats(FA_OPEN, FT_NONE);
//   QString filter = formats.get_filter(true);      // for QFileDialog
//   e_vov_file_type type = formats.get_type("NEF");  // FT_RAW
//
// An extension no format owns is std::runtime_error "Unsupported file type"
// where an answer must be a format (get_ext, find_format); get_type answers
// FT_NONE and get_index -1 instead.

#include <QString>
#include <QStringList>
#include <QVector>

#include "core/files/vov_file_type.h"

class _supported_file_formats {
public:
    // The formats offered for `action` (FA_ANY: all), restricted to `type`
    // unless it is FT_NONE.
    _supported_file_formats(e_file_actions action, e_vov_file_type type);
    virtual ~_supported_file_formats();

    QVector<_vov_file_type>& get_file_types();

    e_vov_file_type get_type(const QString& ext);
    int get_index(const QString& ext);
    // The canonical extension of the format owning `ext` ("jpeg" for JPG).
    QString get_ext(const QString& ext);
    // The canonical extension of the first record with that index; empty
    // when none has it.
    QString get_ext(int index);
    QString get_ext(_vov_file_type record, const QString& ext);
    void find_format(const QString& ext, QString& format);

    // The file-dialog filter for the table's action; with_all adds the
    // entries for all supported images and all files to an open filter.
    QString get_filter(bool with_all);
    // The filter for `action`: one "name images (patterns);;" entry per
    // format; stores each format's position in it as the record's index.
    QString get_filter(e_file_actions action, bool with_all);
    // One format's entry without the separator, a dialog's preselected
    // filter; null for FT_NO_TYPE, empty when the table lacks the type.
    QString get_filter(e_vov_file_type type);

    // "*.ext" for every alias of every format, for folder scans.
    QStringList get_filters();
    void get_filters(QVector<QString>& out);

    void _release();
    _vov_file_type _find_aliase(const QString& ext);
    void _get_file_types(QVector<_vov_file_type>& out, e_file_actions action);
    void _add_format(_vov_file_type record);
    void _get_aliases(e_file_actions action, e_vov_file_type type);
    void _set_file_type_index(const _vov_file_type& record);

private:
    QVector<_vov_file_type> m_types;
    e_file_actions m_action;
};
