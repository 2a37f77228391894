/*
 * Holds a recipe's name, version and lines and moves them to and from a line-based text file.
 * Every way of setting the lines except the three-argument constructor passes them through unwrap,
 * so stored lines carry no enclosing recipe call. writefile renders the text with file_bytes and
 * refuses it past kMaxRecipeBytes. readfile reads within the same limit, parses through decode and
 * parse, then runs r_translate, whose errors are only printed.
 */
#include "core/recipes/recipe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <iostream>
#include <stdexcept>

#include "core/files/bounded_file.h"
#include "core/files/file_replacement.h"
#include "core/records/operation_type.h"
#include "core/recipes/recipe_translator.h"

namespace vov::image {

namespace {

constexpr const char* kWriteError = "Error writing recipe";
const QString kVersionTag = QStringLiteral("version:");
const QString kOperationsTag = QStringLiteral("operations:");

// What the messages say of a recipe over the limit.
QString overLimit() {
    return QStringLiteral("larger than %1 KiB, the most a recipe file may hold").arg(kMaxRecipeBytes >> 10);
}

[[noreturn]] void refuse(const QString& text) { throw std::runtime_error(text.toStdString()); }

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

QString unwrap(const QString& line) {
    using vov::ui::common_types::_operation_type;
    // Only a line that contains the recipe operation's name anywhere is unwrapped; the text
    // between the first '(' and the last ')' is kept, so 'Recipe (A(1)/B(2))' gives 'A(1)/B(2)'.
    if (!line.contains(_operation_type().name(_operation_type::OT_RECIPE))) return line;
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.lastIndexOf(')');
    // Without a '(' the kept text starts at 0, and without a ')' after it the kept text runs to
    // the end.
    const qsizetype from = open < 0 ? 0 : open + 1;
    const qsizetype to = close < from ? line.size() : close;
    return line.mid(from, to - from);
}

QString decode(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // One invalid UTF-8 sequence makes the whole file Latin-1, which maps each byte to one
    // character.
    if (utf8.hasError()) return QString::fromLatin1(bytes);
    return text;
}

}  // namespace

_recipe::_recipe() = default;

_recipe::_recipe(const QString& name, const QString& version, const QVector<QString>& operations)
    : m_name(name), m_version(version), m_operations(operations) {}

_recipe::_recipe(const QString& name, const QVector<QString>& operations)
    : m_name(name), m_version(QCoreApplication::applicationVersion()) {
    set_operations(operations);
}

_recipe::_recipe(const QVector<QString>& operations)
    : m_name(QCoreApplication::applicationName()), m_version(QCoreApplication::applicationVersion()) {
    set_operations(operations);
}

QString _recipe::get_name() const { return m_name; }

void _recipe::set_name(const QString& name) { m_name = name; }

QString _recipe::get_version() const { return m_version; }

void _recipe::set_version(const QString& version) { m_version = version; }

QVector<QString> _recipe::get_operations() const { return m_operations; }

void _recipe::set_operations(const QVector<QString>& operations) {
    m_operations.clear();
    m_operations.reserve(operations.size());
    for (const QString& line : operations) m_operations.push_back(unwrap(line));
}

QString _recipe::get_recipe_operations() const {
    QString joined;
    for (const QString& line : m_operations) {
        if (line.isEmpty()) continue;  // adds neither text nor a separator
        if (!joined.isEmpty()) joined += '/';
        joined += line;
    }
    return joined;
}

QByteArray _recipe::file_bytes() const {
    // The operations tag line carries a trailing space; parse finds tags with contains, so it
    // reads either form.
    QString text = QStringLiteral("version: ") + m_version + '\n' + QStringLiteral("operations: \n");
    for (const QString& line : m_operations) text += line + '\n';
    return text.toUtf8();
}

QString _recipe::size_problem() const {
    // Renders the whole text just to measure it.
    if (file_bytes().size() <= kMaxRecipeBytes) return QString();
    return QStringLiteral("This recipe would be %1.").arg(overLimit());
}

void _recipe::writefile(const QString& path) const {
    const QByteArray bytes = file_bytes();
    // Tested before replace_file, so an over-large recipe leaves any existing file as it was.
    if (bytes.size() > kMaxRecipeBytes) refuse(size_problem());
    if (!replace_file(path, bytes)) throw std::runtime_error(kWriteError);
}

_recipe _recipe::parse(const QByteArray& bytes, const QString& name) {
    _recipe recipe;
    recipe.m_name = name;
    QVector<QString> lines;
    for (QString line : decode(bytes).split('\n')) {
        // Files with CRLF line ends read the same as LF ones.
        if (line.endsWith('\r')) line.chop(1);
        if (line.contains(kVersionTag)) {
            // The tag is expected at the start: the version follows its eight characters.
            recipe.m_version = line.mid(kVersionTag.size()).trimmed();
        } else if (line.contains(kOperationsTag) || line.isEmpty()) {
            continue;
        } else {
            // A line of only spaces is not empty above; it is kept as an empty line after
            // trimming, and get_recipe_operations then skips it.
            lines.push_back(line.trimmed());
        }
    }
    // Unwraps any 'Recipe (...)' line read back.
    recipe.set_operations(lines);
    return recipe;
}

_recipe _recipe::readfile(const QString& path) {
    // The base name: the file name up to its first ".".
    const QString name = QFileInfo(path).baseName();
    bool tooLarge = false;
    const auto bytes = readBoundedFile(path, kMaxRecipeBytes, &tooLarge);
    // Tested before the missing bytes, so an over-limit file gets the message that names the
    // limit.
    if (tooLarge) refuse(QStringLiteral("The recipe '%1' is %2.").arg(shown(path), overLimit()));
    if (!bytes) refuse(QStringLiteral("The recipe '%1' cannot be read.").arg(shown(path)));
    _recipe recipe = parse(*bytes, name);
    // The tags are searched in the raw bytes, so a file holding a tag but no lines is returned as
    // an empty recipe, not refused.
    if (recipe.m_operations.isEmpty() && !bytes->contains(kVersionTag.toLatin1()) &&
        !bytes->contains(kOperationsTag.toLatin1()))
        refuse(QStringLiteral("The file '%1' holds no recipe.").arg(shown(path)));
    try {
        // Errors from the translation are printed and swallowed; the recipe is returned either
        // way.
        r_translate(recipe);
    } catch (const std::exception& e) {
        std::cout << "Exception: " << e.what() << std::endl;
    }
    return recipe;
}

}  // namespace vov::image
