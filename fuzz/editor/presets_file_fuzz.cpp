// Reads arbitrary bytes as the editor's presets file and checks each preset
// it keeps against its own checksum; the fast scan of plain text must read
// what Qt's XML reader reads, the same way, and the presets read must be
// written as Qt's writer writes them.
//   ./build-fuzz/fuzz/presets_file_fuzz -max_total_time=300

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "core/presets/presets_xml.h"
#include "core/presets/q_preset_manager.h"

namespace {

class recorder final : public presetsXmlSink {
public:
    void startElement(int depth, QAnyStringView name, const presetsXmlAttributes& attributes) override {
        QString line = QString::number(depth) + " <" + name.toString();
        for (const char* key : {"name", "description", "kind", "version", "data", "value"})
            line += QString(" %1=[%2]").arg(QLatin1String(key), attributes.value(QLatin1StringView(key)));
        events << line;
    }
    void endElement(int depth) override { events << QString::number(depth) + " >"; }
    void clear() override { events.clear(); }
    QStringList events;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView text(reinterpret_cast<const char*>(data), qsizetype(size));
    recorder plain, qt;
    if (readPlainPresetsXml(text, plain) == plainXmlScan::read &&
        (!readPresetsXmlWithQt(text, qt) || plain.events != qt.events))
        std::abort();

    static QTemporaryDir folder;
    const QString input = folder.filePath("input.xml");
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        file.write(text.data(), text.size());
    }
    QPresetManager presets;
    if (!presets.openPresets(input)) return 0;
    for (const _preset_item& item : presets.getPresets())
        if (item.get_crc().isEmpty()) std::abort();
    if (const auto written = writePlainPresetsXml(presets.getPresets()))
        if (written != writePresetsXmlWithQt(presets.getPresets())) std::abort();
    return 0;
}
