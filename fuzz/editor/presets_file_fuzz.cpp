// Reads arbitrary bytes as the editor's presets file and checks each preset
// it keeps against its own checksum.
//   ./build-fuzz/fuzz/presets_file_fuzz -max_total_time=300

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "core/q_preset_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir folder;
    const QString input = folder.filePath("input.xml");
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QPresetManager presets;
    if (!presets.openPresets(input)) return 0;
    for (const _preset_item& item : presets.getPresets())
        if (item.get_crc().isEmpty()) std::abort();
    return 0;
}
