/*
 * Keeps presets as a list of _preset_item in memory and moves it to and from the presets XML file,
 * whose path is kept in QSettings. openPresets parses the whole file in one streaming pass and
 * replaces the list only when the whole text parsed. savePresets builds the whole text in memory,
 * then writes it to the stored presets path in one replacing write. The edit methods look entries
 * up through find, by type and description, and the getters filter copies through select. Nothing
 * is written to disk until savePresets is called.
 */
#include "core/q_preset_manager.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <optional>

#include "core/bounded_file.h"

namespace {
// The key shared by getPresetsPath and setPresetsPath; a default-constructed QSettings reads and
// writes under the application's organization and name.
const char* const kPresetsKey = "Settings/Presets";
}  // namespace

QString QPresetManager::getPresetsPath() {
    QString path = QSettings().value(QLatin1String(kPresetsKey)).toString();
    // An unset or empty setting falls back to the default under Documents, its separators made '/'
    // so that the appended part joins it.
    if (path.isEmpty())
        path = QDir::fromNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)) +
               QStringLiteral("/REV Arozezor/presets/") + QStringLiteral("presets.xml");
    // Runs on every call, so a caller may open or save the returned path without making its folder
    // first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

void QPresetManager::setPresetsPath(const QString& path) {
    QSettings().setValue(QLatin1String(kPresetsKey), path);
}

QString QPresetManager::askPresetsPath(bool open, const fileChooser& choose) {
    const QString start = QFileInfo(getPresetsPath()).absolutePath() + QStringLiteral("//*.*");
    const QString caption = open ? QObject::tr("Open presets file") : QObject::tr("Save presets file");
    return choose(open, caption, start, QObject::tr("Preset files (*.xml);;All Files (*.*)"));
}

bool QPresetManager::choosePresetsPath(bool open, const fileChooser& choose) {
    const QString path = askPresetsPath(open, choose);
    if (path.isEmpty()) return false;
    setPresetsPath(path);
    return true;
}

bool QPresetManager::openPresets(const QString& path) {
    // A presets file holds at most some thousand presets; a larger file is
    // refused before its text is parsed.
    constexpr qint64 kMaxPresetsBytes = qint64(64) << 20;
    // An empty result ends here, with the list untouched.
    const auto bytes = readBoundedFile(path, kMaxPresetsBytes);
    if (!bytes) return false;

    // One pass over the text (a file may hold thousands of presets): the
    // root's child elements are the presets, whatever their names, and every
    // "param" element anywhere below one belongs to it.
    const vov::ui::common_types::_operation_type types;
    // Presets are gathered here and replace m_presets only after the whole text parsed, so an
    // error part-way keeps the old list.
    QList<_preset_item> presets;
    // The preset being read; it stays empty inside an operation whose name is unknown or whose
    // type is 0, so that operation's params are skipped.
    std::optional<_preset_item> item;
    // The checksum from the operation's data attribute, compared when its element closes.
    QString data;
    // Element nesting level: 1 is the root, 2 each preset, and anything deeper belongs to that
    // preset.
    int depth = 0;
    QXmlStreamReader xml(*bytes);
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QXmlStreamAttributes attributes = xml.attributes();
            if (depth == 2) {
                // Drops any preset left from before, so each depth-2 element starts fresh.
                item.reset();
                _preset_item::e_operation_type type{};
                // The continue skips only the attribute reads; depth was already counted, so the
                // matching end element still balances it.
                if (!types.find(attributes.value("name").toString(), type) || type == 0) continue;
                item.emplace(type);
                item->set_description(attributes.value("description").toString());
                item->set_kind(_preset_item::get_kind(attributes.value("kind").toString()));
                item->set_version(attributes.value("version").toString());
                data = attributes.value("data").toString();
            } else if (depth > 2 && item && xml.qualifiedName() == QLatin1String("param")) {
                item->set_param(attributes.value("name").toString(), attributes.value("value").toString());
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 2 && item) {
                // The checksum recomputed from what was read must equal the stored one, ignoring
                // letter case; otherwise the preset is dropped without notice.
                if (item->get_crc().compare(data, Qt::CaseInsensitive) == 0) presets.append(*item);
                item.reset();
            }
            // Decremented after the depth-2 test, so that test sees the closing preset's own
            // level.
            --depth;
        }
    }
    // A text that is no well-formed XML leaves the list as it was.
    if (xml.hasError()) return false;
    m_presets = presets;
    return true;
}

bool QPresetManager::savePresets() const {
    // The text is made in memory and written in one piece: the writer makes
    // many small writes, each of which costs more when it goes to the file.
    QByteArray text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartDocument();
    xml.writeStartElement("operations");
    for (const _preset_item& item : m_presets) {
        xml.writeStartElement("operation");
        xml.writeAttribute("description", item.get_description());
        xml.writeAttribute("kind", _preset_item::get_kind(item.get_kind()));
        xml.writeAttribute("name", item.get_name());
        xml.writeAttribute("version", item.get_version());
        // The checksum of the item as it now is, which openPresets recomputes and compares on
        // reading.
        xml.writeAttribute("data", item.get_crc());
        for (const auto& [name, value] : item.get_params()) {
            xml.writeEmptyElement("param");
            // Names are narrow and values wide strings in the item; both go out as Qt strings, so
            // the byte array holds UTF-8 text.
            xml.writeAttribute("name", QString::fromStdString(name));
            xml.writeAttribute("value", QString::fromStdWString(value));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    if (xml.hasError()) return false;
    // Written through a temporary file that replaces the presets only when
    // everything was written, so a failed save keeps the old presets.
    QSaveFile file(getPresetsPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // A short write skips commit, and QSaveFile then discards its temporary file when destroyed.
    return file.write(text) == text.size() && file.commit();
}

void QPresetManager::merge(const QList<_preset_item>& presets) {
    QList<_preset_item> added;
    for (const _preset_item& item : presets) {
        // Compared only against m_presets, not against `added`, so two equal given items that the
        // list lacks are both appended.
        const bool present = std::any_of(m_presets.begin(), m_presets.end(), [&](const _preset_item& mine) {
            return mine.get_kind() == item.get_kind() && mine.get_name() == item.get_name() &&
                   mine.get_description() == item.get_description();
        });
        if (!present) added.append(item);
    }
    // Appended after the scan, so every given item is tested against the list as it was.
    m_presets.append(added);
}

template <class Keep>
QList<_preset_item> QPresetManager::select(Keep keep) const {
    // Each kept preset is copied, in list order.
    QList<_preset_item> out;
    for (const _preset_item& item : m_presets)
        if (keep(item)) out.append(item);
    return out;
}

QList<_preset_item> QPresetManager::getPresets(enumPresetKindType kind) const {
    return select([&](const _preset_item& p) { return p.get_kind() == kind; });
}

QList<_preset_item> QPresetManager::getPresets(const e_operation_type& type) const {
    return select([&](const _preset_item& p) { return p.get_type() == type; });
}

QList<_preset_item> QPresetManager::getPresets(const e_operation_type& type, enumPresetKindType kind) const {
    return select([&](const _preset_item& p) { return p.get_type() == type && p.get_kind() == kind; });
}

qsizetype QPresetManager::find(const _preset_item& item) const {
    // Linear scan for the first match by type and exact, case-sensitive description; -1 when none.
    for (qsizetype i = 0; i < m_presets.size(); ++i)
        if (m_presets[i].get_type() == item.get_type() && m_presets[i].get_description() == item.get_description())
            return i;
    return -1;
}

bool QPresetManager::insertPresetItem(const _preset_item& item) {
    // Keys stay unique only through this path: openPresets and merge add entries without this
    // test, and find then returns the first of any duplicates.
    if (find(item) >= 0) return false;
    m_presets.append(item);
    return true;
}

bool QPresetManager::updatePresetItem(const _preset_item& item) {
    const qsizetype at = find(item);
    if (at < 0) return false;
    // Every field is replaced, kind and params included; the position in the list stays.
    m_presets[at] = item;
    return true;
}

bool QPresetManager::removePresetItem(const _preset_item& item) {
    const qsizetype at = find(item);
    if (at < 0) return false;
    m_presets.removeAt(at);
    return true;
}
