// The Presets menu of an operation dialog on a large presets file: 10,000
// presets over 20 operations. Building the menu reads the file, checks
// every preset's checksum and picks the operation's presets; saving the
// recent preset (each OK) reads the file again, updates it and writes it
// back. One thread. The peer does the least any reader of that file must:
// libxml2 parses the same bytes (xmlReadMemory) and zlib's crc32 runs over
// them, in the same program.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <zlib.h>

#include "core/records/operation_type.h"
#include "core/presets/q_preset_manager.h"
#include "ui/operations/operation_base_dlg.h"
#include "ui/presets/q_preset_menu.h"

namespace {

using e_type = vov::ui::common_types::_operation_type::e_operation_type;
constexpr int kPresets = 10000;
constexpr int kOperations = 20;
const e_type kMine = e_type::OT_BRIGHTNESS_CONTRAST;

// A dialog with nothing of its own: the base's preset slots answer the menu.
class plainDialog : public operationBaseDlg {
public:
    plainDialog() : operationBaseDlg(nullptr, kMine) {}
    _operation_ui _get_operations() override { return _operation_ui(getType()); }
    void createPreset(_preset_item& preset) override {
        preset.set_param("EV", "1.25");
        preset.set_param("contrast", "0.50");
    }
};

struct presetsFile {
    presetsFile() {
        QPresetManager::setPresetsPath(dir.path() + "/presets.xml");
        const auto& names = vov::ui::common_types::_operation_type().names();
        QList<e_type> types;
        for (auto it = names.begin(); it != names.end() && types.size() < kOperations; ++it)
            if (it.key() != e_type::OT_NONE) types.append(it.key());
        QList<_preset_item> presets;
        for (int i = 0; i < kPresets; ++i) {
            _preset_item item(types[i % types.size()]);
            item.set_description(QString("Preset %1").arg(i));
            item.set_kind(i % 7 == 0 ? PKT_CONST : PKT_USER);
            item.set_param("EV", QString::number(i * 0.01, 'f', 2));
            item.set_param("contrast", QString::number(i % 100));
            item.set_param("radius", QString::number(i % 13));
            presets.append(item);
        }
        QPresetManager manager;
        manager.merge(presets);
        if (!manager.savePresets()) std::abort();
        QFile file(QPresetManager::getPresetsPath());
        if (!file.open(QIODevice::ReadOnly)) std::abort();
        bytes = file.readAll();
    }
    QTemporaryDir dir;
    QByteArray bytes;
};

presetsFile& file() {
    static presetsFile f;
    return f;
}

void BM_BuildPresetMenu(benchmark::State& state) {
    file();
    plainDialog dlg;
    for (auto _ : state) {
        dlg.presetMenu()->createMenu(kMine);
        // The old menu's actions go when the event loop next runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["listed"] = double(dlg.presetMenu()->listedPresets().size());
}
BENCHMARK(BM_BuildPresetMenu)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveRecentPreset(benchmark::State& state) {
    file();
    plainDialog dlg;
    for (auto _ : state) dlg.presetMenu()->saveRecentPreset();
}
BENCHMARK(BM_SaveRecentPreset)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerLibxml2ReadAndCrc32(benchmark::State& state) {
    const QByteArray& bytes = file().bytes;
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), "presets.xml", nullptr, 0);
        if (!doc) state.SkipWithError("libxml2 refused the file");
        uLong crc = crc32(0L, Z_NULL, 0);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()));
        benchmark::DoNotOptimize(crc);
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_PeerLibxml2ReadAndCrc32)->Unit(benchmark::kMillisecond)->UseRealTime();

// The usual table, then each of ours against the peer's time.
class ratioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) m_ms[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double peer = m_ms["BM_PeerLibxml2ReadAndCrc32"];
        for (const char* ours : {"BM_BuildPresetMenu", "BM_SaveRecentPreset"})
            if (peer > 0)
                std::printf("%s: %.1f ms vs libxml2 xmlReadMemory + zlib crc32 %.1f ms: %.2fx the peer's time "
                            "(goal: under 50 ms)\n",
                            ours, m_ms[ours], peer, m_ms[ours] / peer);
    }

private:
    std::map<std::string, double> m_ms;
};

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("ZUZ_NUM_THREADS", "1", 1);
    QCoreApplication::setOrganizationName("ZUZ");
    QCoreApplication::setApplicationName("REV Arozezor bench");
    QApplication app(argc, argv);
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ratioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    QSettings().clear();
    return 0;
}
