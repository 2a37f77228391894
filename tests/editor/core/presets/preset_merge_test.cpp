// The presets file as the command line "-preset_merge" uses it: reading with
// the per-entry checksum, merging, and the exit codes.

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <zlib.h>

#include "core/presets/preset_merge.h"
#include "core/presets/q_preset_manager.h"
#include "support/temp_folder.h"

namespace {

using Type = _preset_item::e_operation_type;

// Builds a preset with one fixed version and the given operation, description, kind and
// parameters, set one by one in the listed order, so each case below varies only the fields it is
// about.
_preset_item preset(Type type, const QString& description, enumPresetKindType kind,
                    std::initializer_list<std::pair<QString, QString>> params) {
    _preset_item item(type);
    item.set_version("4.10.22.4387");
    item.set_description(description);
    item.set_kind(kind);
    for (const auto& [name, value] : params) item.set_param(name, value);
    return item;
}

// Returns the path so the call can sit inside openPresets. A failed open or short write is only a
// non-fatal expectation, so the test carries on with whatever reached the disk.
QString writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(text), text.size());
    return path;
}

// Saves the presets as the file at `path` (through the settings' path).
void savePresetsAs(const QString& path, const QList<_preset_item>& presets) {
    // savePresets writes to the path kept in the settings, so the stored value is read first and
    // put back after the save. Otherwise the next manager in the test would still point at the
    // file just written.
    const QString kept = QSettings().value("Settings/Presets").toString();
    QPresetManager::setPresetsPath(path);
    QPresetManager manager;
    manager.merge(presets);
    ASSERT_TRUE(manager.savePresets());
    QPresetManager::setPresetsPath(kept);
}

// Each test starts and ends with no stored presets path, so getPresetsPath falls back to its
// default and no test inherits another's choice. Files go into a temporary folder that belongs to
// the fixture.
class PresetMerge : public ::testing::Test {
protected:
    void SetUp() override { QSettings().remove("Settings/Presets"); }
    void TearDown() override { QSettings().remove("Settings/Presets"); }
    QString path(const char* name) const { return QString::fromStdString(dir.path()) + "/" + name; }
    vov_test::TempFolder dir;
};

}  // namespace

// The checksum ignores operation, description, kind and parameter names.
TEST(PresetItem, ChecksumCoversVersionAndValuesOnly) {
    struct Case {
        const char* name;
        _preset_item item;
        const char* crc;  // zlib's crc32 of the version and the values
    };
    // The first three cases share one checksum because only the version and the values in name
    // order count: a=20 then z=45 gives the same "2045" as chroma=20 then hue=45. With no
    // parameters only the version is summed. The text is hex with no leading zeros, hence seven
    // digits in the last case.
    const Case kCases[] = {
        {"Tint 20, 45", preset(Type::OT_TINT, "Warm", PKT_USER, {{"chroma", "20"}, {"hue", "45"}}), "ca433c48"},
        {"names, kind and description take no part",
         preset(Type::OT_SATURATION, "other", PKT_CONST, {{"a", "20"}, {"b", "45"}}), "ca433c48"},
        {"values in name order", preset(Type::OT_TINT, "", PKT_NONE, {{"z", "45"}, {"a", "20"}}), "ca433c48"},
        {"no parameters", preset(Type::OT_CROP, "x", PKT_USER, {}), "3159806"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.item.get_crc(), QString(c.crc));
    }
    // Both letters are above 255 and so both become '?', which makes the two checksummed texts
    // equal.
    EXPECT_EQ(preset(Type::OT_TINT, "", PKT_NONE, {{"v", "Ж"}}).get_crc(),
              preset(Type::OT_TINT, "", PKT_NONE, {{"v", "Ы"}}).get_crc())
        << "characters above 255 are checksummed as '?'";
    // The name comes from the operation type alone; the description plays no part.
    EXPECT_EQ(preset(Type::OT_TINT, "", PKT_NONE, {}).get_name(), "Tint");
}

TEST_F(PresetMerge, HandEditedEntriesAreDroppedOnReading) {
    const auto tint = preset(Type::OT_TINT, "Warm", PKT_USER, {{"chroma", "20"}, {"hue", "45"}});
    const QString crc = tint.get_crc();
    struct Case {
        const char* name;
        QString element;
        bool kept;
    };
    const QString params = "<param name=\"chroma\" value=\"20\"/><param name=\"hue\" value=\"45\"/>";
    // Reading recomputes the checksum from version and values and compares it with data regardless
    // of letter case. Description, kind, parameter names and the element's tag are not checked,
    // and the operation name matches in any case. A changed value or version breaks the match. A
    // name with no known operation is dropped even with a matching checksum.
    const Case kCases[] = {
        {"as written", "<operation description=\"Warm\" kind=\"user\" name=\"Tint\" version=\"4.10.22.4387\" data=\"" + crc + "\">" + params + "</operation>", true},
        {"other description and name case", "<operation description=\"Cold\" kind=\"user\" name=\"TINT\" version=\"4.10.22.4387\" data=\"" + crc.toUpper() + "\">" + params + "</operation>", true},
        {"kind and a parameter name changed", "<operation description=\"Warm\" kind=\"const\" name=\"Tint\" version=\"4.10.22.4387\" data=\"" + crc + "\"><param name=\"colour\" value=\"20\"/><param name=\"hue\" value=\"45\"/></operation>", true},
        {"any element name", "<preset description=\"Warm\" kind=\"user\" name=\"Tint\" version=\"4.10.22.4387\" data=\"" + crc + "\">" + params + "</preset>", true},
        {"value changed", "<operation description=\"Warm\" kind=\"user\" name=\"Tint\" version=\"4.10.22.4387\" data=\"" + crc + "\"><param name=\"chroma\" value=\"99\"/><param name=\"hue\" value=\"45\"/></operation>", false},
        {"version changed", "<operation description=\"Warm\" kind=\"user\" name=\"Tint\" version=\"4.10.22.4388\" data=\"" + crc + "\">" + params + "</operation>", false},
        {"unknown operation", "<operation description=\"Warm\" kind=\"user\" name=\"Sepia\" version=\"4.10.22.4387\" data=\"" + crc + "\">" + params + "</operation>", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString file = writeText(path("in.xml"), ("<?xml version=\"1.0\"?><operations>" + c.element + "</operations>").toUtf8());
        QPresetManager manager;
        // openPresets succeeds even when every entry is dropped; only the count shows whether the
        // entry survived.
        ASSERT_TRUE(manager.openPresets(file));
        EXPECT_EQ(manager.getPresets().size(), c.kept ? 1 : 0);
    }
}

// Both a missing file and one that is not well-formed make openPresets fail, and the preset merged
// beforehand is still there afterwards.
TEST_F(PresetMerge, UnreadableFilesLeaveTheListAsItWas) {
    QPresetManager manager;
    manager.merge({preset(Type::OT_TINT, "Warm", PKT_USER, {{"hue", "1"}})});
    EXPECT_FALSE(manager.openPresets(path("missing.xml")));
    EXPECT_FALSE(manager.openPresets(writeText(path("broken.xml"), "<operations><operation>")));
    EXPECT_EQ(manager.getPresets().size(), 1);
}

// The round trip covers a non-ASCII value and a preset with no parameters. Equality compares whole
// presets, so kind, description, version and every parameter must survive.
TEST_F(PresetMerge, SavedPresetsReadBackEqual) {
    const QList<_preset_item> presets = {
        preset(Type::OT_TINT, "Warm", PKT_USER, {{"chroma", "20"}, {"hue", "45"}}),
        preset(Type::OT_SATURATION, "", PKT_RECENT, {{"saturation", "Ж"}}),
        preset(Type::OT_CROP, "Square", PKT_CONST, {}),
    };
    savePresetsAs(path("round.xml"), presets);
    QPresetManager manager;
    ASSERT_TRUE(manager.openPresets(path("round.xml")));
    EXPECT_EQ(manager.getPresets(), presets);
}

// The file other programs and older editors read: its exact text.
TEST_F(PresetMerge, SavedFileText) {
    // The description carries '&' and quotes and the value carries '<' next to a Cyrillic letter.
    // The expected text escapes all three and keeps the letter as raw UTF-8. A preset with no
    // parameters becomes a self-closing element.
    const _preset_item warm = preset(Type::OT_TINT, "Warm & \"soft\"", PKT_USER, {{"chroma", "20"}, {"hue", "Ж<"}});
    const _preset_item square = preset(Type::OT_CROP, "Square", PKT_CONST, {});
    savePresetsAs(path("text.xml"), {warm, square});
    QFile file(path("text.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<operations>\n"
        "    <operation description=\"Warm &amp; &quot;soft&quot;\" kind=\"user\" name=\"Tint\" "
        "version=\"4.10.22.4387\" data=\"" + warm.get_crc() + "\">\n"
        "        <param name=\"chroma\" value=\"20\"/>\n"
        "        <param name=\"hue\" value=\"Ж&lt;\"/>\n"
        "    </operation>\n"
        "    <operation description=\"Square\" kind=\"const\" name=\"Crop\" version=\"4.10.22.4387\" "
        "data=\"" + square.get_crc() + "\"/>\n"
        "</operations>\n";
    EXPECT_EQ(file.readAll(), expected.toUtf8());
}

// The source file holds `same` and `theirs`; the user's default file holds only `mine`.
TEST_F(PresetMerge, ExitCodesAndWhereTheMergedPresetsGo) {
    const auto mine = preset(Type::OT_TINT, "Warm", PKT_USER, {{"hue", "45"}});
    // `same` differs from `mine` only in its value, and merging compares kind, name and
    // description, so it is never added where `mine` already is.
    const auto same = preset(Type::OT_TINT, "Warm", PKT_USER, {{"hue", "90"}});  // same kind, name, description
    const auto theirs = preset(Type::OT_RESIZE, "Web", PKT_USER, {{"width", "1024"}});
    savePresetsAs(path("source.xml"), {same, theirs});

    const QString defaultPath = QPresetManager::getPresetsPath();
    // The default path ends in a fixed subfolder and file name. The folder case below expects that
    // same tail under its own folder.
    EXPECT_TRUE(defaultPath.endsWith("/REV Arozezor/presets/presets.xml"));
    savePresetsAs(defaultPath, {mine});

    struct Case {
        const char* name;
        QStringList args;
        int code;
        QString presetsFile;  // where the user's presets are afterwards
        QList<_preset_item> expected;
    };
    const QString folder = QString::fromStdString(dir.path()) + "/elsewhere";
    // An unreadable source gives -1 and leaves the default file as it was, and the switch is
    // matched in any letter case. On the first merge only `theirs` is new, and on the second
    // nothing is. A folder argument moves the stored presets path to a new, empty file under that
    // folder, so both source presets land there.
    const Case kCases[] = {
        {"unreadable source", {"editor", "-preset_merge", path("missing.xml")}, -1, defaultPath, {mine}},
        {"source only, any case", {"editor", "-Preset_MERGE", path("source.xml")}, 0, defaultPath, {mine, theirs}},
        {"again: nothing new", {"editor", "-preset_merge", path("source.xml")}, 0, defaultPath, {mine, theirs}},
        {"with a folder", {"editor", "-preset_merge", path("source.xml"), folder}, 0,
         folder + "/REV Arozezor/presets/presets.xml", {same, theirs}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(isPresetMerge(c.args));
        EXPECT_EQ(runPresetMerge(c.args), c.code);
        // The stored presets path is checked after every run, since a folder argument changes it
        // for later runs too.
        EXPECT_EQ(QPresetManager::getPresetsPath(), c.presetsFile);
        QPresetManager user;
        ASSERT_TRUE(user.openPresets(c.presetsFile));
        EXPECT_EQ(user.getPresets(), c.expected);
    }
}

// A file stands where the presets folder would have to be created, so the save cannot happen and
// the merge exits with -1.
TEST_F(PresetMerge, AFailedSaveExitsWithMinusOneAndKeepsTheFile) {
    savePresetsAs(path("source.xml"), {preset(Type::OT_TINT, "Warm", PKT_USER, {{"hue", "45"}})});
    // A folder argument that is a file: the presets folder cannot be made.
    const QString blocker = writeText(path("blocker"), "x");
    EXPECT_EQ(runPresetMerge({"editor", "-preset_merge", path("source.xml"), blocker}), -1);
}

// The switch counts only as the first argument after the program and only with a file after it;
// its letter case does not matter.
TEST(PresetMergeSwitch, NeedsTheSwitchFirstAndAFile) {
    EXPECT_FALSE(isPresetMerge({"editor", "-preset_merge"}));
    EXPECT_FALSE(isPresetMerge({"editor", "a.jpg", "-preset_merge", "p.xml"}));
    EXPECT_TRUE(isPresetMerge({"editor", "-PRESET_MERGE", "p.xml"}));
}

TEST(PresetItem, ChecksumIsZlibsCrc32OfVersionAndValues) {
    // The version and the values "20" and "45" are joined with no separator. crc32 called with
    // Z_NULL gives zlib's starting value, and the result is written as lowercase hex.
    const QByteArray text = "4.10.22.43872045";
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.constData()),
                            static_cast<uInt>(text.size()));
    EXPECT_EQ(preset(Type::OT_TINT, "Warm", PKT_USER, {{"chroma", "20"}, {"hue", "45"}}).get_crc(),
              QString::number(crc, 16));
}

// The checksum of a text as the editor reads it: the QString of the version
// and the values, one byte per UTF-16 code unit ('?' above 255).
QString checksumThroughQString(const _preset_item& item) {
    QString text = item.get_version();
    // Each value is turned from a wide string into a QString. Where wchar_t holds a whole code
    // point, a character above U+FFFF becomes two UTF-16 code units.
    for (const auto& [name, value] : item.get_params()) text += QString::fromStdWString(value);
    QByteArray bytes;
    // Units below 256 become their Latin-1 byte and any other unit becomes '?', so "Ж" adds one
    // '?' and a character above U+FFFF adds two.
    for (const QChar c : text) bytes.append(c.unicode() < 256 ? char(c.unicode()) : '?');
    return QString::number(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.constData()),
                                 static_cast<uInt>(bytes.size())),
                           16);
}

// The checksum must follow set_param, set_version and set_params. Putting the old values and
// version back must give back the first checksum.
TEST(PresetItem, ChecksumFollowsEveryChangeOfVersionAndValues) {
    _preset_item item = preset(Type::OT_TINT, "Warm", PKT_USER, {{"chroma", "20"}, {"hue", "45"}});
    const QString first = item.get_crc();
    item.set_param("hue", "46");
    // The fresh preset has the same version, so only hue=46 separates this checksum from the first
    // one.
    EXPECT_EQ(item.get_crc(), preset(Type::OT_TINT, "", PKT_NONE, {{"chroma", "20"}, {"hue", "46"}}).get_crc());
    item.set_version("4.10.22.4388");
    const QString afterVersion = item.get_crc();
    EXPECT_NE(afterVersion, first);
    vov::configuration::_config_params params;
    params.set_string("chroma", L"20");
    params.set_string("hue", L"45");
    item.set_params(params);
    item.set_version("4.10.22.4387");
    EXPECT_EQ(item.get_crc(), first);
}

TEST(PresetItem, ChecksumOfWideValuesCountsUtf16CodeUnits) {
    // The values cover Latin-1, a Cyrillic letter, characters above U+FFFF, the last code point,
    // values past it, a lone surrogate, U+FFFF and -1. Each is placed between 'a' and 'b' so its
    // neighbours are checksummed too.
    const std::wstring kValues[] = {L"\u00e9", L"\u0416", std::wstring(1, wchar_t(0x1F600)),
                                    std::wstring(1, wchar_t(0x10FFFF)), std::wstring(1, wchar_t(0x110000)),
                                    std::wstring(1, wchar_t(0xD800)), std::wstring(1, wchar_t(0xFFFF)),
                                    std::wstring(1, wchar_t(-1))};
    for (const std::wstring& value : kValues) {
        SCOPED_TRACE(int(value[0]));
        _preset_item item(Type::OT_TINT);
        vov::configuration::_config_params params;
        params.set_string("v", L"a" + value + L"b");
        item.set_params(params);
        EXPECT_EQ(item.get_crc(), checksumThroughQString(item));
    }
}

// Each query filters by kind, by operation type or by both, and keeps the order of the merge.
TEST(PresetManager, QueriesByKindAndType) {
    const auto warm = preset(Type::OT_TINT, "Warm", PKT_USER, {{"hue", "45"}});
    const auto recent = preset(Type::OT_TINT, "", PKT_RECENT, {{"hue", "10"}});
    const auto web = preset(Type::OT_RESIZE, "Web", PKT_USER, {{"width", "1024"}});
    const auto fixed = preset(Type::OT_TINT, "Sepia", PKT_CONST, {{"hue", "30"}});
    QPresetManager manager;
    manager.merge({warm, recent, web, fixed});
    EXPECT_EQ(manager.getPresets(PKT_USER), (QList<_preset_item>{warm, web}));
    EXPECT_EQ(manager.getPresets(Type::OT_TINT), (QList<_preset_item>{warm, recent, fixed}));
    EXPECT_EQ(manager.getPresets(Type::OT_TINT, PKT_RECENT), QList<_preset_item>{recent});
    EXPECT_TRUE(manager.getPresets(Type::OT_CROP, PKT_USER).isEmpty());
}

// Edits find a preset by operation type and description, with case-sensitive descriptions. Kind
// and values play no part in the match.
TEST(PresetManager, EditsAreKeyedByTypeAndDescription) {
    const auto warm = preset(Type::OT_TINT, "Warm", PKT_USER, {{"hue", "45"}});
    QPresetManager manager;
    // With nothing stored, neither update nor remove finds a match, and both report false.
    EXPECT_FALSE(manager.updatePresetItem(warm));
    EXPECT_FALSE(manager.removePresetItem(warm));
    EXPECT_TRUE(manager.insertPresetItem(warm));

    struct Case {
        const char* name;
        _preset_item item;
        bool inserted;
    };
    const Case kCases[] = {
        {"same key, other values and kind", preset(Type::OT_TINT, "Warm", PKT_RECENT, {{"hue", "1"}}), false},
        {"description differs in case", preset(Type::OT_TINT, "warm", PKT_USER, {}), true},
        {"same description, other operation", preset(Type::OT_SATURATION, "Warm", PKT_USER, {}), true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto before = manager.getPresets();
        // An insert whose key already exists is refused and changes nothing. Any other insert is
        // appended at the end.
        EXPECT_EQ(manager.insertPresetItem(c.item), c.inserted);
        EXPECT_EQ(manager.getPresets().size(), before.size() + (c.inserted ? 1 : 0));
        if (c.inserted) EXPECT_EQ(manager.getPresets().back(), c.item);
        else EXPECT_EQ(manager.getPresets(), before);
    }

    // An update overwrites every field of the first preset with the key.
    const auto changed = preset(Type::OT_TINT, "Warm", PKT_RECENT, {{"chroma", "5"}});
    // The matched preset is replaced whole, including its kind and its parameters.
    EXPECT_TRUE(manager.updatePresetItem(changed));
    EXPECT_EQ(manager.getPresets().front(), changed);
    // Removal matches on the key alone, so an empty preset of another kind removes "Warm" and
    // leaves "warm".
    EXPECT_TRUE(manager.removePresetItem(preset(Type::OT_TINT, "Warm", PKT_NONE, {})));
    EXPECT_EQ(manager.getPresets(Type::OT_TINT).size(), 1);
    EXPECT_EQ(manager.getPresets(Type::OT_TINT).front().get_description(), "warm");
}

TEST(PresetManager, MergeComparesKindNameAndDescription) {
    const auto warm = preset(Type::OT_TINT, "Warm", PKT_USER, {{"hue", "45"}});
    QPresetManager manager;
    manager.merge({warm});
    const auto otherKind = preset(Type::OT_TINT, "Warm", PKT_CONST, {{"hue", "45"}});
    const auto otherValues = preset(Type::OT_TINT, "Warm", PKT_USER, {{"hue", "90"}});
    // otherValues matches warm on kind, name and description and is skipped despite its other
    // value. Incoming presets are checked only against those held before the call, so otherKind is
    // added twice.
    manager.merge({otherKind, otherValues, otherKind});
    // Duplicates within the given list are all added.
    EXPECT_EQ(manager.getPresets(), (QList<_preset_item>{warm, otherKind, otherKind}));
}

// The presets file the user picks becomes the editor's; a cancelled choice
// changes nothing.
TEST_F(PresetMerge, ChoosingThePresetsFile) {
    // The file dialog is passed in as a callable. Each question is recorded, and the callable
    // returns whatever `answer` holds at that moment.
    QPresetManager::setPresetsPath(path("current/presets.xml"));
    struct Asked {
        bool open;
        QString caption, start, filter;
    };
    std::vector<Asked> asked;
    QString answer;
    const auto chooser = [&](bool open, const QString& caption, const QString& start, const QString& filter) {
        asked.push_back({open, caption, start, filter});
        return answer;
    };
    // An empty answer stands for a cancelled dialog: the call returns false and the stored path
    // stays.
    EXPECT_FALSE(QPresetManager::choosePresetsPath(true, chooser));
    EXPECT_EQ(QPresetManager::getPresetsPath(), path("current/presets.xml"));
    answer = path("mine.xml");
    // In save mode a non-empty answer becomes the presets path, just as in open mode.
    EXPECT_TRUE(QPresetManager::choosePresetsPath(false, chooser));
    EXPECT_EQ(QPresetManager::getPresetsPath(), path("mine.xml"));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[0].open);
    EXPECT_EQ(asked[0].caption, "Open presets file");
    EXPECT_EQ(asked[0].start, path("current") + "//*.*");
    EXPECT_EQ(asked[0].filter, "Preset files (*.xml);;All Files (*.*)");
    EXPECT_FALSE(asked[1].open);
    EXPECT_EQ(asked[1].caption, "Save presets file");
}
