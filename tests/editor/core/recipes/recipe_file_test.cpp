// Recipe files: written and read back, their lines unwrapped and joined.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <stdexcept>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/recipes/recipe.h"
#include "support/small_file_limit.h"

namespace {

using vov::image::_recipe;

// The temporary folder and every file in it are removed when each test ends.
class RecipeFile : public testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    // A failed open is only a non-fatal expectation and yields empty bytes.
    QByteArray bytes(const QString& file) const {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        return f.readAll();
    }
    void put(const QString& file, const QByteArray& data) const {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(data), data.size());
    }
    QTemporaryDir dir;
};

const QVector<QString> kLines{"Crop(0, 0, 100, 100, 200, 200)", "Resize(50, 50, %)"};
// The exact bytes written: the version line, "operations: " with its trailing space, then one line
// per operation, each ended by a line feed.
const QByteArray kFile = "version: 2.15.29.4487\noperations: \nCrop(0, 0, 100, 100, 200, 200)\nResize(50, 50, %)\n";

TEST_F(RecipeFile, IsWrittenAsFourLinesAndReadsBack) {
    const QString file = path("Portrait.warm.recipe");
    // The name passed in is not written. Reading takes the name from the file name up to its first
    // dot, so "Portrait.warm.recipe" reads back as "Portrait".
    _recipe("any", "2.15.29.4487", kLines).writefile(file);
    EXPECT_EQ(bytes(file), kFile);

    const _recipe back = _recipe::readfile(file);
    EXPECT_EQ(back.get_name(), "Portrait");
    EXPECT_EQ(back.get_version(), "2.15.29.4487");
    EXPECT_EQ(back.get_operations(), kLines);
}

TEST_F(RecipeFile, NonAsciiTextReadsBackUnchanged) {
    const QVector<QString> lines{QString::fromUtf8("Free Rotate(12.500°)"), QString::fromUtf8("Hue(-10°)")};
    _recipe("r", "2.15.29.4487", lines).writefile(path("u.recipe"));
    // The text is written as UTF-8 with no byte-order mark.
    EXPECT_FALSE(bytes(path("u.recipe")).startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(_recipe::readfile(path("u.recipe")).get_operations(), lines);
    // A file that is not UTF-8 is read as Latin-1.
    put(path("l.recipe"), "version: 2.12.0\nHue(10\xB0)\n");
    EXPECT_EQ(_recipe::readfile(path("l.recipe")).get_operations(), QVector<QString>({QString::fromUtf8("Hue(10°)")}));
}

struct readCase {
    const char* name;
    QByteArray text;
    const char* version;
    QVector<QString> lines;
};

// CRLF ends are accepted and trailing spaces are cut, so "B(2)  " reads as "B(2)". The last
// "version:" line wins, and a "Recipe (...)" line is unwrapped to its inner text.
const readCase kReads[] = {
    {"crlf", "version: 2.15.29.4487\r\noperations: \r\nCrop(0, 0, 100, 100, 200, 200)\r\nResize(50, 50, %)\r\n",
     "2.15.29.4487", kLines},
    {"no version", "Brightness(1EV)\n", "", {"Brightness(1EV)"}},
    {"indented version", "  version: 2.0.0\n", "n: 2.0.0", {}},
    {"lines anywhere", "A(1)\nversion: 1.5.0\n\n  \nB(2)  \n", "1.5.0", {"A(1)", "", "B(2)"}},
    {"later version wins", "version: 2.0.0\nversion: 2.11.0\n", "2.11.0", {}},
    {"wrapped", "version: 2.12.0\nRecipe (A(1)/B(2))\nC(3)\n", "2.12.0", {"A(1)/B(2)", "C(3)"}},
};

TEST_F(RecipeFile, LinesAreReadWhereverTheyStand) {
    for (const auto& c : kReads) {
        SCOPED_TRACE(c.name);
        put(path("r.recipe"), c.text);
        const _recipe r = _recipe::readfile(path("r.recipe"));
        EXPECT_EQ(r.get_version(), c.version);
        EXPECT_EQ(r.get_operations(), c.lines);
        EXPECT_EQ(r.get_name(), "r");
    }
}

// A recipe whose file is `size` bytes: lines of "Rotate CW" and "Rotate CCW"
// (10 and 11 bytes with their line ends) after the header.
_recipe recipeOfSize(qint64 size) {
    // The header takes 35 bytes: 22 for the version line and 13 for "operations: ".
    const qint64 header = QByteArray("version: 2.15.29.4487\noperations: \n").size();
    // Each 11-byte line stands in for a 10-byte one and adds one byte. For example, a body of 103
    // bytes gives 3 long lines and (103 - 33) / 10 = 7 short ones, and 7*10 + 3*11 = 103.
    const qint64 longer = (size - header) % 10;
    QVector<QString> lines(int((size - header - 11 * longer) / 10), "Rotate CW");
    lines.append(QVector<QString>(int(longer), "Rotate CCW"));
    return _recipe("r", "2.15.29.4487", lines);
}

// The writer never writes what the reader refuses: a recipe of exactly the
// limit is written and read back, one byte more is refused before any file
// is touched.
TEST_F(RecipeFile, ARecipeOverTheLimitIsNotWritten) {
    // At exactly the limit there is no size problem, and the file written is exactly the limit in
    // bytes.
    const _recipe full = recipeOfSize(vov::image::kMaxRecipeBytes);
    EXPECT_TRUE(full.size_problem().isEmpty());
    full.writefile(path("full.recipe"));
    EXPECT_EQ(bytes(path("full.recipe")).size(), vov::image::kMaxRecipeBytes);
    EXPECT_EQ(_recipe::readfile(path("full.recipe")).get_operations(), full.get_operations());

    const _recipe over = recipeOfSize(vov::image::kMaxRecipeBytes + 1);
    const QString problem = "This recipe would be larger than 32 KiB, the most a recipe file may hold.";
    EXPECT_EQ(over.size_problem(), problem);
    put(path("keep.recipe"), kFile);
    // The size check comes before any file is opened: an existing file and a new name both throw
    // the same text as size_problem.
    for (const char* name : {"keep.recipe", "new.recipe"}) {
        SCOPED_TRACE(name);
        try {
            over.writefile(path(name));
            ADD_FAILURE() << "written";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), problem);
        }
    }
    EXPECT_EQ(bytes(path("keep.recipe")), kFile);
    // No file for the refused recipe and no leftover file of any other name may remain in the
    // folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"full.recipe", "keep.recipe"}));
}

// A file that cannot be read as a recipe is refused with a text naming it,
// never taken for a recipe without steps.
TEST_F(RecipeFile, AFileThatIsNoReadableRecipeIsRefusedByName) {
    // A folder named like a recipe exists but cannot be read as a file.
    QDir(dir.path()).mkdir("folder.recipe");
    QByteArray over;
    {
        const QString full = path("full.recipe");
        recipeOfSize(vov::image::kMaxRecipeBytes).writefile(full);
        // A recipe file at the limit plus one line feed is one byte over the limit.
        over = bytes(full) + "\n";
    }
    struct Case {
        const char* name;
        std::optional<QByteArray> bytes;  // none: not written
        const char* error;                // %1 the file's path
    };
    // A path whose folder is missing and a folder both give the same "cannot be read" text. A file
    // with no bytes, or with only line ends, holds no recipe.
    const Case cases[] = {
        {"gone/Night.v2.recipe", std::nullopt, "The recipe '%1' cannot be read."},
        {"folder.recipe", std::nullopt, "The recipe '%1' cannot be read."},
        {"over.recipe", over, "The recipe '%1' is larger than 32 KiB, the most a recipe file may hold."},
        {"empty.recipe", QByteArray(), "The file '%1' holds no recipe."},
        {"blank.recipe", "\n\r\n\n", "The file '%1' holds no recipe."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bytes) put(path(c.name), *c.bytes);
        try {
            _recipe::readfile(path(c.name));
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString(c.error).arg(path(c.name)));
        }
    }
}

TEST(Recipe, LinesAreUnwrappedAndJoined) {
    _recipe r("n", "2.12.0", {});
    // Each "Recipe (" line loses that prefix and its last character, so "Recipe (X(1)" gives
    // "X(1". A bare "Recipe" with no '(' stays as it is.
    r.set_operations({"Recipe (A(1)/B(2))", "A(1)", "Recipe", "Recipe (X(1)", "x) Recipe ("});
    EXPECT_EQ(r.get_operations(), QVector<QString>({"A(1)/B(2)", "A(1)", "Recipe", "X(1", ""}));
    // Lines are joined with '/', and the empty line adds nothing.
    EXPECT_EQ(_recipe("n", "v", {"A(1)", "", "B(2)"}).get_recipe_operations(), "A(1)/B(2)");
    // The three-argument form stores the lines as given.
    EXPECT_EQ(_recipe("n", "v", {"Recipe (A(1))"}).get_operations(), QVector<QString>({"Recipe (A(1))"}));

    // The two-argument form takes its version from the application version, and the one-argument
    // form unwraps "Recipe (" lines. The version is reset afterwards so no other test sees it.
    QCoreApplication::setApplicationVersion("2.15.29.4487");
    const _recipe fast("Dynamic Range Mapping Fast", {"Dynamic Range Mapping Fast"});
    EXPECT_EQ(fast.get_version(), "2.15.29.4487");
    EXPECT_EQ(_recipe({"Recipe (A(1))"}).get_operations(), QVector<QString>({"A(1)"}));
    QCoreApplication::setApplicationVersion(QString());
}

// A failed write leaves an existing recipe as it was.
TEST_F(RecipeFile, AFailedWriteKeepsTheOldFile) {
    const QString file = path("keep.recipe");
    put(file, kFile);
    // The target's folder does not exist.
    EXPECT_THROW(_recipe("r", "2.12.0", kLines).writefile(path("none/keep.recipe")), std::runtime_error);

    // The file system refuses the bytes: no file may grow past 8 bytes.
    std::string what;
    {
        // Within this scope no file may grow past 8 bytes. The write must fail with "Error writing
        // recipe" while keeping the old file and leaving no other file behind.
        vov_test::SmallFileLimit full(8);
        try {
            _recipe("r", "2.12.0", {"Brightness(1EV)"}).writefile(file);
        } catch (const std::runtime_error& e) {
            what = e.what();
        }
    }
    EXPECT_EQ(what, "Error writing recipe");
    EXPECT_EQ(bytes(file), kFile);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"keep.recipe"}));
}

TEST_F(RecipeFile, AReadOnlyFolderRefusesTheRecipe) {
    // The super-user ignores folder permissions, so the refusal could not be observed.
    if (geteuid() == 0) GTEST_SKIP() << "the super-user writes into read-only folders";
    const QString file = path("keep.recipe");
    put(file, kFile);
    // Only the folder is made read-only; the recipe file's own permissions stay as they were.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_THROW(_recipe("r", "2.12.0", {"Brightness(1EV)"}).writefile(file), std::runtime_error);
    // Write permission is restored so the file can be read back and the temporary folder can be
    // removed.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(bytes(file), kFile);
}

}  // namespace
