/*
 * Builds the table of offered formats from a fixed list, keeping only rows whose canonical
 * extension names a driver in the library's input driver schema. Each row must also match the
 * requested type and action. Lookups by extension search the kept records in list order.
 * get_filter(action, ...) builds the dialog filter text and writes each format's position in it
 * back into the table. get_filter(type) and get_filters work from a fresh table for the same
 * action that is not restricted by type.
 */
#include "core/files/supported_file_formats.h"

#include <QObject>

#include <array>
#include <initializer_list>
#include <stdexcept>

#include "core/facade/doraravovoz.h"
#include "vivirovar/config_node.h"
#include "vivirovar/iobase/input_driver.h"

namespace {

const char* const G_UNSUPPORTED_FILE_TYPE = "Unsupported file type";

// One fixed row: the type, the canonical extension checked against the driver names, the display
// name, the recognised extensions and the mask of actions.
struct format_row {
    e_vov_file_type type;
    const char* ext;
    const char* name;
    std::initializer_list<const char*> aliases;
    int actions;
};

// The formats in the order the dialogs show them.
const std::array<format_row, 7> G_FORMATS = {{
    {FT_VAV, "vav", "VAV", {"vav"}, FA_OPEN | FA_SAVE | FA_MERGE_OUTPUT},
    {FT_BMP, "bmp", "BMP", {"bmp"}, FA_OPEN | FA_SAVE},
    {FT_EXR, "exr", "OpenEXR", {"exr"}, FA_OPEN | FA_SAVE | FA_MERGE_OUTPUT},
    {FT_JPEG, "jpeg", "JPEG", {"jpg", "jpeg"}, FA_OPEN | FA_SAVE | FA_MERGE_INPUT},
    {FT_HDR, "pic", "HDR/PIC", {"pic", "hdr"}, FA_OPEN},
    {FT_RAW, "raw", "RAW",
     {"3fr", "arw", "crw", "cr2", "dcr", "dng", "kdc", "k25", "mef", "mrw", "nef", "raw", "raf",
      "rw2", "orf", "pef", "pnx", "sfr", "sr2"},
     FA_OPEN | FA_MERGE_INPUT},
    {FT_TIFF, "tiff", "TIFF 8/16/32 bpc", {"tif", "tiff"},
     FA_OPEN | FA_SAVE | FA_MERGE_INPUT | FA_MERGE_OUTPUT},
}};

// "*.a *.b", the patterns of a record's aliases.
QString patterns_of(const _vov_file_type& record) {
    QString patterns;
    // Every pattern is followed by a space, so the result ends with one, and callers trim it. For
    // example, aliases jpg and jpeg give "*.jpg *.jpeg ".
    for (const QString& alias : record.aliases) patterns += QString("*.%1%2").arg(alias, " ");
    return patterns;
}

}  // namespace

_supported_file_formats::_supported_file_formats(e_file_actions action, e_vov_file_type type)
    : m_action(action) {
    _get_aliases(action, type);
}

_supported_file_formats::~_supported_file_formats() { _release(); }

void _supported_file_formats::_release() { m_types.clear(); }

void _supported_file_formats::_add_format(_vov_file_type record) { m_types.push_back(std::move(record)); }

void _supported_file_formats::_get_aliases(e_file_actions action, e_vov_file_type type) {
    vov::io::_input_driver* driver = nullptr;
    // The input driver comes back through the facade's third out-parameter. The subnodes of its
    // schema name the drivers the library has registered.
    _doraravovoz::instance()->get(nullptr, nullptr, &driver, nullptr);
    const vov::configuration::_config_node schema = driver->get_schema();
    const auto& drivers = schema.get_subnodes();

    for (const format_row& row : G_FORMATS) {
        // A format whose canonical extension is not a registered driver name is left out, whatever
        // the type and action.
        if (drivers.find(row.ext) == drivers.end()) continue;
        if (type != FT_NONE && type != row.type) continue;
        // FA_ANY passes every row. Otherwise one shared bit is enough, so an FA_OPEN table keeps
        // HDR/PIC, which offers only opening.
        if (action != FA_ANY && (action & row.actions) == 0) continue;
        _vov_file_type record;
        record.type = row.type;
        record.actions = row.actions;
        record.name = QString::fromLatin1(row.name);
        record.ext = QString::fromLatin1(row.ext);
        for (const char* alias : row.aliases) record.aliases.push_back(QString::fromLatin1(alias));
        record.listed = true;
        _add_format(std::move(record));
    }
}

QVector<_vov_file_type>& _supported_file_formats::get_file_types() { return m_types; }

_vov_file_type _supported_file_formats::_find_aliase(const QString& ext) {
    // Aliases and ext are stored in lower case, so lowering the input makes the lookup
    // case-insensitive: "NEF" finds RAW. The first matching record wins.
    const QString lower = ext.toLower();
    for (const _vov_file_type& record : m_types) {
        if (record.aliases.contains(lower) || record.ext == lower) return record;
    }
    throw std::runtime_error(G_UNSUPPORTED_FILE_TYPE);
}

e_vov_file_type _supported_file_formats::get_type(const QString& ext) {
    try {
        return _find_aliase(ext).type;
    } catch (const std::runtime_error&) {
        return FT_NONE;  // an unknown extension is no format
    }
}

int _supported_file_formats::get_index(const QString& ext) {
    try {
        // The index stays 0 until get_filter(action, ...) has numbered the records.
        return _find_aliase(ext).index;
    } catch (const std::runtime_error&) {
        return -1;  // an unknown extension has no position
    }
}

QString _supported_file_formats::get_ext(const QString& ext) { return _find_aliase(ext).ext; }

QString _supported_file_formats::get_ext(int index) {
    for (const _vov_file_type& record : m_types)
        if (record.index == index) return record.ext;
    return {};
}

QString _supported_file_formats::get_ext(_vov_file_type record, const QString&) { return record.ext; }

void _supported_file_formats::find_format(const QString& ext, QString& format) { format = get_ext(ext); }

QString _supported_file_formats::get_filter(bool with_all) { return get_filter(m_action, with_all); }

QString _supported_file_formats::get_filter(e_file_actions action, bool with_all) {
    // The word "images" is added only for a single open, save or merge-input action.
    // FA_MERGE_OUTPUT gives "VAV  (*.vav)", with an empty middle.
    const QString images =
        (action == FA_OPEN || action == FA_SAVE || action == FA_MERGE_INPUT) ? QObject::tr("images") : QString();

    QVector<_vov_file_type> offered;
    // This keeps only records that hold every bit of action, a stricter test than the
    // constructor's any-bit test.
    _get_file_types(offered, action);

    QString result;
    QString all_patterns;
    int position = 0;
    // The loop works on copies, so each index is written back into m_types through
    // _set_file_type_index. Numbering starts at 1 and counts only the per-format entries, not the
    // "All supported images" entry put in front below. With all seven formats present, TIFF gets
    // 7.
    for (_vov_file_type& record : offered) {
        if (!record.listed) continue;
        const QString patterns = patterns_of(record);
        all_patterns += patterns;
        result += QString("%1 %2 (%3);;").arg(record.name, images, patterns.trimmed());
        record.index = ++position;
        _set_file_type_index(record);
    }

    // The summary entries are added only for FA_OPEN; without them the result ends with ";;".
    if (action == FA_OPEN && with_all) {
        result = QString("%1 (%2);;").arg(QObject::tr("All supported images"), all_patterns.trimmed()) + result;
        result += QString("%1 (*)").arg(QObject::tr("All files"));
    }
    return result;
}

QString _supported_file_formats::get_filter(e_vov_file_type type) {
    if (type == FT_NO_TYPE) return QString();
    // A fresh table for the same action, unrestricted by type, finds the type even when this table
    // was built for another type. The indexes of this table are left untouched.
    _supported_file_formats fresh(m_action, FT_NONE);
    for (const _vov_file_type& record : fresh.m_types) {
        if (record.type == type)
            return QString("%1 %2 (%3)").arg(record.name, QObject::tr("images"), patterns_of(record).trimmed());
    }
    // An empty but non-null string, unlike the null returned for FT_NO_TYPE.
    return QString("");
}

QStringList _supported_file_formats::get_filters() {
    QVector<QString> patterns;
    get_filters(patterns);
    return QStringList(patterns.begin(), patterns.end());
}

void _supported_file_formats::get_filters(QVector<QString>& out) {
    _supported_file_formats fresh(m_action, FT_NONE);
    for (const _vov_file_type& record : fresh.m_types)
        for (const QString& alias : record.aliases) out.push_back(QString("*.%1").arg(alias));
}

void _supported_file_formats::_get_file_types(QVector<_vov_file_type>& out, e_file_actions action) {
    for (const _vov_file_type& record : m_types)
        if ((record.actions & action) == action) out.push_back(record);
}

void _supported_file_formats::_set_file_type_index(const _vov_file_type& record) {
    for (_vov_file_type& own : m_types) {
        // A record matches on type and actions together, and the first match takes the index.
        if (own.type == record.type && own.actions == record.actions) {
            own.index = record.index;
            return;
        }
    }
}
