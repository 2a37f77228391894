#pragma once
// One preset: a named set of parameter values of one operation, as the
// presets file keeps it. The operation's English name comes from its type;
// a new preset carries the library's version. The checksum guards the
// version and the parameter values (not their names, the description or the
// kind) so that an entry edited by hand is dropped on reading.

#include <QString>

#include "core/records/operation_type.h"
#include "vivirovar/config_params.h"

enum enumPresetKindType : int {
    PKT_NONE = 0,
    PKT_USER = 1,    // "user": made with "Add preset"
    PKT_RECENT = 2,  // "recent": last values confirmed with OK, one per operation
    PKT_CONST = 3,   // "const": only read, listed, removed and rewritten
};

class _preset_item {
public:
    using e_operation_type = vov::ui::common_types::_operation_type::e_operation_type;

    explicit _preset_item(const e_operation_type& type);
    _preset_item(const _preset_item&) = default;
    _preset_item& operator=(const _preset_item&) = default;
    virtual ~_preset_item() = default;

    bool operator==(const _preset_item& other) const;

    e_operation_type get_type() const { return m_type; }
    QString get_name() const { return m_name; }
    QString get_version() const { return m_version; }
    void set_version(const QString& version) {
        m_version = version;
        m_crc.clear();
    }
    QString get_description() const { return m_description; }
    void set_description(const QString& description) { m_description = description; }
    enumPresetKindType get_kind() const { return m_kind; }
    void set_kind(enumPresetKindType kind) { m_kind = kind; }

    const vov::configuration::_config_params& get_params() const { return m_params; }
    void set_params(const vov::configuration::_config_params& params) {
        m_params = params;
        m_crc.clear();
    }
    // Stores one parameter; an existing value of that name is replaced.
    void set_param(const QString& name, const QString& value);
    void set_param(const std::string& name, std::wstring value);

    // The kind of a file text ("user", "recent", "const"; anything else 0)
    // and the file text of a kind (empty for 0).
    static enumPresetKindType get_kind(const QString& text);
    static QString get_kind(enumPresetKindType kind);

    // CRC-32 of the version followed by the parameter values in name order,
    // one byte per character ('?' above 255), as lower-case hexadecimal;
    // computed once for each version and set of values.
    QString get_crc() const;

private:
    e_operation_type m_type;
    QString m_name;
    QString m_version;
    QString m_description;
    enumPresetKindType m_kind = PKT_NONE;
    vov::configuration::_config_params m_params;
    mutable QString m_crc;  // empty until asked for
};
