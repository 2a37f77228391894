#pragma once
// A recipe: a named, versioned list of recipe lines, the texts the operation
// dialogs write for what the user applied ("Crop(0, 0, 640, 480, 800, 600)",
// several joined by "/" in one line), kept in a ".recipe" file:
//
//   version: 2.15.29.4487
//   operations: 
//   Crop(0, 0, 640, 480, 800, 600)
//   Brightness(0.500EV)/Contrast(1.200)
//
// each line ended by a line feed, UTF-8 without a byte-order mark. The name
// is not stored: a read recipe is named after its file.
//
//   vov::image::_recipe recipe(lines);              // this application's name and version
//   recipe.writefile(path);                         // throws "Error writing recipe"
//   auto back = vov::image::_recipe::readfile(path);   // throws when it cannot be read
//
// Lines naming an earlier recipe ("Recipe (A(1)/B(2))") are stored unwrapped
// ("A(1)/B(2)"), so a recipe never nests.

#include <QString>
#include <QVector>

namespace vov::image {

// The largest recipe file that is read, and so the largest that is written:
// a recipe is a few dozen lines of a few dozen characters, and this holds
// hundreds. A larger file is refused as one that cannot be read.
inline constexpr qint64 kMaxRecipeBytes = 32 << 10;

class _recipe {
public:
    _recipe();
    // All three stored as given, without unwrapping.
    _recipe(const QString& name, const QString& version, const QVector<QString>& operations);
    // The application's version.
    _recipe(const QString& name, const QVector<QString>& operations);
    // The application's name and version.
    explicit _recipe(const QVector<QString>& operations);

    QString get_name() const;
    void set_name(const QString& name);
    QString get_version() const;
    void set_version(const QString& version);

    QVector<QString> get_operations() const;
    // Stores the lines, each unwrapped from an enclosing "Recipe (...)".
    void set_operations(const QVector<QString>& operations);

    // All lines joined by "/"; an empty line adds no separator.
    QString get_recipe_operations() const;

    // Why this recipe cannot be written: its file would hold more than
    // kMaxRecipeBytes, which readfile refuses. Empty when it can be.
    QString size_problem() const;

    // Writes through a temporary file that replaces `path` only when all of
    // it was written: on any failure std::runtime_error "Error writing
    // recipe" and an existing file keeps its bytes. A recipe over the limit
    // is std::runtime_error with size_problem(), and nothing is written.
    void writefile(const QString& path) const;

    // The recipe in the file at `path`, named after it. std::runtime_error
    // naming the file when the file cannot be read, holds more than
    // kMaxRecipeBytes, or holds nothing of a recipe (no "version:" or
    // "operations:" line and no recipe line: an empty file). A recipe that
    // does not translate is returned all the same, after "Exception: " and
    // the error on standard output.
    static _recipe readfile(const QString& path);

    // The recipe that the file text `bytes` holds (UTF-8, or Latin-1 when it
    // is not valid UTF-8), named `name`, without the trial translation.
    static _recipe parse(const QByteArray& bytes, const QString& name);

private:
    // The file's text as writefile writes it.
    QByteArray file_bytes() const;

    QString m_name;
    QString m_version;
    QVector<QString> m_operations;
};

}  // namespace vov::image
