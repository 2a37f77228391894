#include "core/document/history_ex.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QVector>

#include <exception>

#include "core/document/historic_image.h"
#include "core/recipes/recipe.h"
#include "core/recipes/recipe_translator.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/meta/meta_adapter_history.h"

namespace {

const char* const kBlock = "Operations History";

// Throws when the record cannot be read or the translator refuses it.
void translate(const vov::image::_meta_tag& tag) {
    const vov::image::_history_op record = vov::image::_meta_tag_read_history::get(tag);
    // Older editors stored their version as "2, 0, 0, 1".
    QString version = QString::fromStdWString(record.get_version());
    version.replace(',', '.').remove(' ');
    QVector<QString> operations;
    for (const std::wstring& op : record.get_operations()) operations.push_back(QString::fromStdWString(op));
    vov::image::r_translate(
        vov::image::_recipe(QString::fromStdWString(record.get_software()), version, operations));
}

// One argument of a group: its leading run of digits, "-" and "." rewritten
// when it holds a decimal point; the unit after it kept.
QString rewriteArgument(const QString& argument, int decimals, bool& rewritten) {
    qsizetype numeric = 0;
    while (numeric < argument.size()) {
        const QChar c = argument[numeric];
        if (!(c.isDigit() && c.unicode() < 128) && c != '-' && c != '.') break;
        ++numeric;
    }
    QString number = argument.left(numeric);
    if (number.contains('.')) {
        bool ok = false;
        const double value = number.toDouble(&ok);
        // A lone "." or "-." is no number: written back as it stands.
        if (ok) {
            number = QString::number(value, 'f', decimals);
            rewritten = true;
        }
    }
    return number + argument.mid(numeric);
}

QString rewriteGroup(const QString& group, int decimals, bool& rewritten) {
    QStringList written;
    static const QRegularExpression separators("[, ]");
    for (const QString& argument : group.split(separators, Qt::SkipEmptyParts))
        written << rewriteArgument(argument, decimals, rewritten);
    return written.join(", ");
}

}  // namespace

_history_ex::_history_ex(std::wstring& software, std::wstring& version, std::wstring& datetime,
                         std::vector<std::wstring>& operations)
    : _history_op(software, version, datetime, operations) {}

_history_ex::_history_ex(const vov::image::_history_op& record) : _history_op(record) {}

vov::image::_meta_collection _history_ex::readOperationsHistory(_historic_image* state) {
    vov::image::_internal_image* image = _historic_image::get_internal_image(state);
    if (!image) return {};
    const auto& blocks = image->get_meta().get_format_blocks();
    const auto found = blocks.find(kBlock);
    if (found == blocks.end()) return {};
    vov::image::_meta_collection history = found->second;
    for (auto it = history.begin(); it != history.end();) {
        try {
            translate(it->second);
            ++it;
        } catch (const std::exception&) {
            // Written elsewhere or by a version whose operations no table
            // knows: the image keeps the entry, the reader leaves it out.
            it = history.erase(it);
        }
    }
    return history;
}

void _history_ex::saveOperationsHistory(_historic_image* state, const QStringList& operations,
                                        QString& key) {
    vov::image::_internal_image* image = _historic_image::get_internal_image(state);
    if (operations.isEmpty() || !image) return;
    auto& block = image->get_meta().get_format_blocks()[kBlock];
    if (!key.isEmpty()) {
        for (auto it = block.begin(); it != block.end();) {
            if (QString::fromStdString(it->first).compare(key, Qt::CaseInsensitive) == 0)
                it = block.erase(it);
            else
                ++it;
        }
    }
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

bool _history_ex::set_float_precision(int decimals, std::wstring& text) {
    const QString in = QString::fromStdWString(text);
    qsizetype open = in.indexOf('(');
    qsizetype close = in.indexOf(')');
    if (open < 0 || close < 0) return false;
    QString out = in.left(open + 1);
    bool rewritten = false;
    // A ")" before the first "(" closes no group: the first group ends at
    // the first ")" after its "(".
    if (close < open) close = in.indexOf(')', open);
    while (open >= 0 && close >= 0) {
        out += rewriteGroup(in.mid(open + 1, close - open - 1), decimals, rewritten) + ')';
        open = in.indexOf('(', close + 1);
        out += open < 0 ? in.mid(close + 1) : in.mid(close + 1, open - close);
        if (open < 0) break;
        close = in.indexOf(')', open);
        // An unclosed last group is written back as it stands.
        if (close < 0) out += in.mid(open + 1);
    }
    if (rewritten) text = out.toStdWString();
    return true;
}
