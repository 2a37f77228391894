/*
 * Reads and writes the "Operations History" format block of a state's internal image. A save first
 * drops the caller's previous entry by its key. It then adds a history record keyed by the current
 * local time and hands that key back, so the next save from the same caller replaces it.
 */
#include "core/history_ex.h"

#include <QCoreApplication>
#include <QDateTime>

#include <string>
#include <vector>

#include "core/historic_image.h"
#include "vivirovar/history_op.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/meta/meta_adapter_history.h"

namespace {

const char* const kBlock = "Operations History";

}  // namespace

vov::image::_meta_collection _history_ex::readOperationsHistory(_historic_image* state) {
    vov::image::_internal_image* image = _historic_image::get_internal_image(state);
    if (!image) return {};
    auto& blocks = image->get_meta().get_format_blocks();
    const auto found = blocks.find(kBlock);
    return found == blocks.end() ? vov::image::_meta_collection() : found->second;
}

void _history_ex::saveOperationsHistory(_historic_image* state, const QStringList& operations,
                                        QString& key) {
    vov::image::_internal_image* image = _historic_image::get_internal_image(state);
    if (operations.isEmpty() || !image) return;
    // operator[] creates the block when the image does not have it yet.
    auto& block = image->get_meta().get_format_blocks()[kBlock];
    if (!key.isEmpty()) {
        // erase returns the next iterator, so the walk stays valid while removing. Every key equal
        // to the given one, ignoring case, is removed.
        for (auto it = block.begin(); it != block.end();) {
            if (QString::fromStdString(it->first).compare(key, Qt::CaseInsensitive) == 0)
                it = block.erase(it);
            else
                ++it;
        }
    }
    // This one text serves as the tag key, the record's time and the returned key. Saves within
    // the same second produce the same key.
    const QString now = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss");
    std::wstring software = QCoreApplication::applicationName().toStdWString();
    std::wstring version = QCoreApplication::applicationVersion().toStdWString();
    std::wstring when = now.toStdWString();
    std::vector<std::wstring> steps;
    for (const QString& step : operations) steps.push_back(step.toStdWString());
    const vov::image::_history_op record(software, version, when, steps);
    block.put_tag(now.toStdString(), vov::image::_meta_tag_write_history::create_tag(record));
    key = now;
}
