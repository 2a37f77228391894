/*
 * Fills a map of seven display texts for one file. Width and height come from the metadata that
 * the facade reads; the camera facts come from one format block, chosen through a table of tag
 * names picked by the file's extension. Raw files without an "EXIF" block fall back to the LibRaw
 * table. Stored tag texts lose their trailing separators, and LibRaw timestamps are turned into
 * local time text.
 */
#include "core/metadata/preview_filedialog_metadata.h"

#include <QObject>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>

#include "core/facade/doraravovoz.h"
#include "core/files/supported_file_formats.h"
#include "vivirovar/generic_meta.h"

namespace {

// Where a format keeps its facts; a null name: the format has no such fact.
struct _fact_names {
    // The name of the format block; the fields after it name tags inside that block.
    const char* block;
    const char* model;
    const char* datetime;
    const char* exposure;
    const char* fnumber;
    const char* mode;
};

// TIFF has no exposure facts listed, so those facts stay "n/a".
const _fact_names kTiff{"TIFF", "Model", "DateTime", nullptr, nullptr, nullptr};
const _fact_names kExif{"EXIF", "Model", "DateTime", "ExposureTime", "FNumber", "ExposureMode"};
const _fact_names kLibRaw{"LibRaw", "Model", "Timestamp", "Shutter", "Aperture", "ExposureMode"};
const _fact_names kNone{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

std::wstring notAvailable() { return QObject::tr("n/a").toStdWString(); }

// The stored text of a tag, without the separator that ends each stored
// number ("1/200\t" shows as "1/200").
std::wstring storedText(const std::string& data) {
    std::string text = data;
    while (!text.empty() && (text.back() == '\t' || text.back() == ' ')) text.pop_back();
    return QString::fromLatin1(text.data(), qsizetype(text.size())).toStdWString();
}

// A count of seconds since 1970 as local asctime text ("Thu Jan  1 00:00:00
// 1970\n"); "n/a" when the time does not convert.
std::wstring localTime(const std::string& data) {
    // strtoll stops at the first non-digit, so text with no leading number gives 0 seconds, the
    // 1970 epoch shown in local time. The newline that asctime adds stays in the result.
    const std::time_t seconds = std::time_t(std::strtoll(data.c_str(), nullptr, 10));
    std::tm local{};
    char text[64];
    if (!localtime_r(&seconds, &local) || !asctime_r(&local, text)) return notAvailable();
    return QString::fromLatin1(text).toStdWString();
}

}  // namespace

QString GetFileExtension(const QString& path) {
    const qsizetype dot = path.lastIndexOf('.');
    // "a.tar.gz" gives "gz", and "name" gives "name". "name." gives an empty extension, which
    // create rejects.
    return dot < 0 ? path : path.mid(dot + 1);
}

_preview_filedialog_metadata::_preview_filedialog_metadata() {
    // Casting each int in WIDTH..EXPOSURE_MODE creates all seven keys, so get_tag succeeds for
    // each of them right after construction.
    for (int key = WIDTH; key <= EXPOSURE_MODE; ++key) m_tags[_meta_tag_type(key)] = notAvailable();
}

_preview_filedialog_metadata::~_preview_filedialog_metadata() = default;

bool _preview_filedialog_metadata::create(std::wstring path) {
    const QString name = QString::fromStdWString(path);
    const QString ext = GetFileExtension(name);
    if (ext.isEmpty()) return false;
    // The type is taken from the extension alone, not from the file's content.
    const e_vov_file_type type = _supported_file_formats(FA_OPEN, FT_NONE).get_type(ext);
    // names is a copy, so the raw fallback below can replace it.
    _fact_names names = type == FT_TIFF ? kTiff : type == FT_JPEG || type == FT_RAW ? kExif : kNone;
    std::unique_ptr<vov::image::_generic_image_meta> meta;
    try {
        vov::image::_generic_image_meta* read = nullptr;
        _doraravovoz::instance()->get_image_metadata(name, &read);
        meta.reset(read);
        // With no metadata, the call succeeds and the facts stay as they were.
        if (!meta) return true;
        m_tags[WIDTH] = std::to_wstring(meta->get_width());
        m_tags[HEIGHT] = std::to_wstring(meta->get_height());
    } catch (const std::exception&) {
        // The preview shows "n/a" for a file it cannot read.
        return false;
    }
    // The camera facts are reset only after a successful read, so a second create on the same
    // object does not keep the previous file's values where the new file has no such tag.
    for (int key = MODEL; key <= EXPOSURE_MODE; ++key) m_tags[_meta_tag_type(key)] = notAvailable();

    const auto& blocks = meta->get_format_blocks();
    // A raw file that has an "EXIF" block keeps the EXIF tag names.
    if (type == FT_RAW && !blocks.count(kExif.block)) names = kLibRaw;
    // Formats mapped to kNone stop here with only their size filled in.
    if (!names.block) return true;
    const auto block = blocks.find(names.block);
    if (block == blocks.end()) return true;
    const std::pair<_meta_tag_type, const char*> wanted[] = {
        {MODEL, names.model},           {DATETIME, names.datetime}, {EXPOSURE_TIME, names.exposure},
        {FNUMBER, names.fnumber},       {EXPOSURE_MODE, names.mode},
    };
    for (const auto& [key, tagName] : wanted) {
        if (!tagName) continue;
        const auto tag = block->second.find(tagName);
        if (tag == block->second.end()) continue;
        // Comparing pointers is enough here, because names is always a copy of one of the tables
        // above.
        const bool seconds = key == DATETIME && names.block == kLibRaw.block;
        m_tags[key] = seconds ? localTime(tag->second.data()) : storedText(tag->second.data());
    }
    return true;
}

bool _preview_filedialog_metadata::get_tag(_meta_tag_type key, std::wstring& text) const {
    // Only a key outside the seven that the constructor sets can be missing.
    const auto found = m_tags.find(key);
    if (found == m_tags.end()) return false;
    text = found->second;
    return true;
}
