#include "core/presets/preset_item.h"

#include <string>

#include "core/presets/crc32.h"
#include "vivirovar/init.h"

namespace {
const char* const kKindTexts[] = {"", "user", "recent", "const"};

// Built once: a presets file makes thousands of items.
const vov::ui::common_types::_operation_type& operationNames() {
    static const vov::ui::common_types::_operation_type names;
    return names;
}
// Shared by every new preset (a presets file makes thousands of them).
const QString& libraryVersion() {
    static const QString version = QString::fromStdString(vov::get_library_version());
    return version;
}
}  // namespace

_preset_item::_preset_item(const e_operation_type& type)
    : m_type(type),
      m_name(operationNames().name(type)),
      m_version(libraryVersion()) {}

bool _preset_item::operator==(const _preset_item& other) const {
    return m_version == other.m_version && m_description == other.m_description && m_kind == other.m_kind &&
           m_type == other.m_type && m_name == other.m_name && m_params == other.m_params;
}

void _preset_item::set_param(const QString& name, const QString& value) {
    set_param(name.toStdString(), value.toStdWString());
}

void _preset_item::set_param(const std::string& name, std::wstring value) {
    m_params[name] = std::move(value);
    m_crc.clear();
}

enumPresetKindType _preset_item::get_kind(const QString& text) {
    for (int kind = PKT_USER; kind <= PKT_CONST; ++kind)
        if (text == QLatin1String(kKindTexts[kind])) return static_cast<enumPresetKindType>(kind);
    return PKT_NONE;
}

QString _preset_item::get_kind(enumPresetKindType kind) {
    if (kind < PKT_USER || kind > PKT_CONST) return QString();
    return QString::fromLatin1(kKindTexts[kind]);
}

QString _preset_item::get_crc() const {
    if (!m_crc.isEmpty()) return m_crc;
    // The text is taken as UTF-16, one byte per code unit: a wide character
    // above U+FFFF is two code units, as QString::fromStdWString splits it
    // (even one outside Unicode).
    std::string bytes;
    bytes.reserve(64);
    for (const QChar c : m_version) bytes += c.unicode() < 256 ? static_cast<char>(c.unicode()) : '?';
    for (const auto& [name, value] : m_params)
        for (const wchar_t c : value) {
            const auto code = static_cast<char32_t>(c);
            if (code < 256) bytes += static_cast<char>(code);
            else bytes.append(code >= 0x10000 ? 2 : 1, '?');
        }
    const uint32_t crc =
        CRC32::computeCRC32(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    m_crc = QString::number(crc, 16);
    return m_crc;
}
