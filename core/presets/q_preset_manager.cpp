/*
 * Keeps the presets of one file in memory and moves them to and from disk. openPresets reads a
 * size-bounded file through readPresetsXml into presetCollector and replaces the list only when
 * the whole text parsed. savePresets writes the list with writePresetsXml and replaces the file at
 * getPresetsPath after background file jobs are flushed; savePresetsLater queues the same bytes
 * instead. Insert, update and remove identify a preset by type and description, while merge
 * compares kind, name and description.
 */
#include "core/presets/q_preset_manager.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSettings>

#include <optional>

#include "core/files/background_file_jobs.h"
#include "core/files/bounded_file.h"
#include "core/files/documents_folder.h"
#include "core/files/file_replacement.h"
#include "core/presets/presets_xml.h"

namespace {
const char* const kPresetsKey = "Settings/Presets";
}  // namespace

QString QPresetManager::getPresetsPath() {
    // A stored path wins, otherwise the documents folder; the folder is created at each call, so
    // the file can be written there.
    QString path = QSettings().value(QLatin1String(kPresetsKey)).toString();
    if (path.isEmpty())
        path = documentsFolder() + QStringLiteral("/presets/presets.xml");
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
    // An empty answer leaves the stored path unchanged.
    if (path.isEmpty()) return false;
    setPresetsPath(path);
    return true;
}

namespace {

// The presets of a file: the root's child elements are the presets, whatever
// their names, and every "param" element anywhere below one belongs to it.
// A preset whose operation name is unknown or whose checksum does not match
// is dropped.
class presetCollector final : public presetsXmlSink {
public:
    void startElement(int depth, QAnyStringView name, const presetsXmlAttributes& attributes) override {
        if (depth == 2) {
            m_item.reset();
            _preset_item::e_operation_type type{};
            // An unknown name or type 0 leaves m_item empty, so that element's params and its end
            // are ignored.
            if (!m_types.find(attributes.value(QLatin1StringView("name")), type) || type == 0) return;
            m_item.emplace(type);
            m_item->set_description(attributes.value(QLatin1StringView("description")));
            m_item->set_kind(_preset_item::get_kind(attributes.value(QLatin1StringView("kind"))));
            m_item->set_version(attributes.value(QLatin1StringView("version")));
            // Kept to compare with the checksum, computed once all params are in.
            m_data = attributes.value(QLatin1StringView("data"));
        } else if (depth > 2 && m_item && name == QLatin1StringView("param")) {
            m_item->set_param(attributes.utf8Value(QLatin1StringView("name")),
                              attributes.wideValue(QLatin1StringView("value")));
        }
    }
    void endElement(int depth) override {
        if (depth != 2 || !m_item) return;
        // Case is ignored, so a checksum in upper-case hex also matches; a mismatch drops the
        // preset.
        if (m_item->get_crc().compare(m_data, Qt::CaseInsensitive) == 0) m_presets.append(std::move(*m_item));
        m_item.reset();
    }
    void clear() override {
        m_presets.clear();
        m_item.reset();
    }
    QList<_preset_item>& presets() { return m_presets; }

private:
    const vov::ui::common_types::_operation_type m_types;
    QList<_preset_item> m_presets;
    std::optional<_preset_item> m_item;
    QString m_data;
};

}  // namespace

bool QPresetManager::openPresets(const QString& path) {
    _background_file_jobs::instance().flush();
    // A presets file holds at most some thousand presets; a larger file is
    // refused before its text is parsed.
    constexpr qint64 kMaxPresetsBytes = qint64(64) << 20;
    const auto bytes = readBoundedFile(path, kMaxPresetsBytes);
    if (!bytes) return false;
    presetCollector collector;
    // A preset takes some hundred bytes of text.
    collector.presets().reserve(bytes->size() / 200);
    // A text that is no well-formed XML leaves the list as it was.
    if (!readPresetsXml(*bytes, collector)) return false;
    // Reached only after a full parse, so a failed read keeps the old list.
    m_presets = std::move(collector.presets());
    return true;
}

bool QPresetManager::savePresets() const {
    // Built before anything touches the file; when no text can be written, false is returned and
    // the file stays as it was.
    const std::optional<QByteArray> text = writePresetsXml(m_presets);
    if (!text) return false;
    // After any write still waiting, which would otherwise overwrite this one.
    _background_file_jobs::instance().flush();
    // A failed save keeps the old presets.
    return replace_file(getPresetsPath(), *text);
}

void QPresetManager::savePresetsLater() const {
    // A list that cannot be written queues nothing and reports nothing.
    if (const std::optional<QByteArray> text = writePresetsXml(m_presets))
        _background_file_jobs::instance().replace(getPresetsPath(), *text);
}

void QPresetManager::merge(const QList<_preset_item>& presets) {
    // New presets are gathered apart, so each is compared only with the list as it was; two
    // matching presets in `presets` are then both appended.
    QList<_preset_item> added;
    for (const _preset_item& item : presets) {
        const bool present = std::any_of(m_presets.begin(), m_presets.end(), [&](const _preset_item& mine) {
            return mine.get_kind() == item.get_kind() && mine.get_name() == item.get_name() &&
                   mine.get_description() == item.get_description();
        });
        if (!present) added.append(item);
    }
    m_presets.append(added);
}

template <class Keep>
QList<_preset_item> QPresetManager::select(Keep keep) const {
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
    // Identity is type and description; kind is not compared, so a user and a recent preset of one
    // type with equal descriptions match the same entry, the first one.
    for (qsizetype i = 0; i < m_presets.size(); ++i)
        if (m_presets[i].get_type() == item.get_type() && m_presets[i].get_description() == item.get_description())
            return i;
    return -1;
}

bool QPresetManager::insertPresetItem(const _preset_item& item) {
    if (find(item) >= 0) return false;
    m_presets.append(item);
    return true;
}

bool QPresetManager::updatePresetItem(const _preset_item& item) {
    const qsizetype at = find(item);
    if (at < 0) return false;
    // The whole item is replaced, its kind and params included.
    m_presets[at] = item;
    return true;
}

bool QPresetManager::removePresetItem(const _preset_item& item) {
    const qsizetype at = find(item);
    if (at < 0) return false;
    m_presets.removeAt(at);
    return true;
}
