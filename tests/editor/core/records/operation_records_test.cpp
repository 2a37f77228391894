// Operation records: the operation-type table, the step and operation values
// and their names, translated in the context "MainWindow".

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include "core/records/operation_lib.h"
#include "core/records/operation_type.h"
#include "core/records/operation_ui.h"

namespace {

using vov::configuration::_config_params;
using vov::ui::common_types::_operation_type;
using e_type = _operation_type::e_operation_type;

// Casts any int, including values with no name in the table such as -1 or 35, so gaps and
// out-of-range types can be probed.
e_type type_of(int n) { return static_cast<e_type>(n); }

// Builds a parameter set from pairs of a key and a wide-string value through set_string.
_config_params params(std::initializer_list<std::pair<const char*, const wchar_t*>> entries) {
    _config_params p;
    for (const auto& [key, value] : entries) p.set_string(key, value);
    return p;
}

// Answers only in the context "MainWindow", as a loaded translation would.
class RussianMainWindow : public QTranslator {
public:
    // Returns text only for source "Crop" in context "MainWindow"; for anything else the empty
    // result lets Qt fall back to the source text, which is why "Tint" stays English.
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (QByteArray(context) != "MainWindow") return {};
        if (QByteArray(source) == "Crop") return QString::fromUtf8("Кадрирование");
        return {};
    }
    // Reports itself as non-empty: QCoreApplication::installTranslator returns false for a
    // translator that says it is empty, and the test asserts that the install succeeds.
    bool isEmpty() const override { return false; }
};

// Sets the application's version for one test and restores it afterwards.
class OperationRecords : public testing::Test {
protected:
    // Every step built during a test stamps this version, and the version-carrying test checks for
    // exactly "2.15.29.4487".
    void SetUp() override {
        m_version = QCoreApplication::applicationVersion();
        QCoreApplication::setApplicationVersion("2.15.29.4487");
    }
    // Restores the saved version, which also undoes the "9.9" that one test sets partway through,
    // so later tests start from the original.
    void TearDown() override { QCoreApplication::setApplicationVersion(m_version); }

private:
    QString m_version;
};

// Numbers 0 to 34 are named except the gaps 8, 12, 16, 20 and 21; the gaps and the out-of-range 35
// and -1 give an empty name and are missing from names(). Two numbers, 13 and 14, share
// "Sharpness".
TEST(OperationType, NamesEveryUsedNumberAndLeavesTheGapsEmpty) {
    const _operation_type table;
    struct Case { int number; const char* name; };
    const Case cases[] = {
        {0, "None"}, {1, "Crop"}, {2, "Rotate CW"}, {3, "Rotate CCW"}, {4, "Resize"},
        {5, "Fast Resize"}, {6, "Brightness/Contrast"}, {7, "Tint"}, {8, ""},
        {9, "Noise Elimination"}, {10, "Shadow"}, {11, "Highlight"}, {12, ""},
        {13, "Sharpness"}, {14, "Sharpness"}, {15, "Local Contrast"}, {16, ""},
        {17, "Auto-enchancement"}, {18, "Dynamic Range Fit"}, {19, "Unsharp Mask"}, {20, ""},
        {21, ""}, {22, "Free Rotate"}, {23, "Recipe"}, {24, "Shadow/Highlight"},
        {25, "Veiling Glare"}, {26, "Merge to HDR"}, {27, "White Balance"},
        {28, "White Balance Manual"}, {29, "Color Tuning"}, {30, "Dynamic Range Mapping Fast"},
        {31, "Dynamic Range Mapping Optimal"}, {32, "Dynamic Range Mapping Quality"},
        {33, "Saturation"}, {34, "Whiteness"}, {35, ""}, {-1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(table.name(type_of(c.number)), QString(c.name));
        // A type is in names() exactly when its expected name is non-empty.
        EXPECT_EQ(table.names().contains(type_of(c.number)), *c.name != '\0');
    }
}

// find() ignores case but compares the whole name, so "Auto-enhancement" misses the table's
// "Auto-enchancement", and the empty name matches no gap. On a shared name the lower number wins,
// and on a miss the output is left as it was.
TEST(OperationType, FindsByNameIgnoringCaseInAscendingNumber) {
    const _operation_type table;
    struct Case { const char* name; bool found; int number; };
    const Case cases[] = {
        {"tint", true, 7},
        {"MERGE TO HDR", true, 26},
        {"sharpness", true, 13},  // 13 comes before 14
        {"Auto-enhancement", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // -7 names no type, so an output that find() left untouched can be detected.
        e_type type = type_of(-7);
        EXPECT_EQ(table.find(c.name, type), c.found);
        EXPECT_EQ(type, c.found ? type_of(c.number) : type_of(-7));
    }
}

// An _operation_ui takes its name from the table, duplicates and empty gap names included. Its
// description stays empty until setRecipe() is called and then equals that name, which for a gap
// is still empty; the recipe text is kept exactly.
TEST_F(OperationRecords, OperationNamesComeFromTheTable) {
    struct Case { int number; const char* name; };
    const Case cases[] = {
        {13, "Sharpness"}, {14, "Sharpness"}, {31, "Dynamic Range Mapping Optimal"},
        {32, "Dynamic Range Mapping Quality"}, {8, ""}, {12, ""}, {16, ""}, {20, ""}, {21, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        _operation_ui op(type_of(c.number));
        EXPECT_EQ(op.get_name(), QString(c.name));
        EXPECT_TRUE(op.get_description().isEmpty());
        op.setRecipe("Settings(1)");
        EXPECT_EQ(op.get_description(), QString(c.name));
        EXPECT_EQ(op.getRecipe(), QString("Settings(1)"));
    }
}

// get_name() consults the installed translators on each call: crop's name is translated only while
// the translator is installed, and the same object gives "Crop" again after removal.
TEST_F(OperationRecords, NamesAreTranslatedInTheMainWindowContext) {
    RussianMainWindow russian;
    ASSERT_TRUE(QCoreApplication::installTranslator(&russian));
    _operation_ui crop(_operation_type::OT_CROP);
    _operation_ui tint(_operation_type::OT_TINT);
    const QString crop_name = crop.get_name();
    const QString tint_name = tint.get_name();
    QCoreApplication::removeTranslator(&russian);

    EXPECT_EQ(crop_name, QString::fromUtf8("Кадрирование"));
    EXPECT_EQ(tint_name, QString("Tint"));  // no translation: the English name
    EXPECT_EQ(crop.get_name(), QString("Crop"));
}

// operator== looks only at parameters: the driver name (crop vs rotcw) is ignored, and an empty
// step equals a name-only one. Values compare whole, so "1" differs from "10", and a missing or
// renamed key makes steps differ. Each case checks both orders and self-equality.
TEST_F(OperationRecords, StepsCompareByTheirParametersOnly) {
    struct Case {
        const char* what;
        _operation_lib a;
        _operation_lib b;
        bool equal;
    };
    const Case cases[] = {
        {"other name, same parameters", _operation_lib("crop", params({{"x", L"1"}})),
         _operation_lib("rotcw", params({{"x", L"1"}})), true},
        {"both empty", _operation_lib(), _operation_lib("crop"), true},
        {"one value differs", _operation_lib("crop", params({{"x", L"1"}, {"y", L"2"}})),
         _operation_lib("crop", params({{"x", L"1"}, {"y", L"3"}})), false},
        {"value is a prefix", _operation_lib("crop", params({{"x", L"1"}})),
         _operation_lib("crop", params({{"x", L"10"}})), false},
        {"one key missing", _operation_lib("crop", params({{"x", L"1"}, {"y", L"2"}})),
         _operation_lib("crop", params({{"x", L"1"}})), false},
        {"other key, same value", _operation_lib("crop", params({{"x", L"1"}})),
         _operation_lib("crop", params({{"y", L"1"}})), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.b == c.a, c.equal);
        EXPECT_TRUE(c.a == c.a);
    }

    _operation_lib versioned("crop", params({{"x", L"1"}}));
    _operation_lib other = versioned;
    other.setRecipeVersion("1.0");
    EXPECT_TRUE(versioned == other);  // the version takes no part either
}

// Each constructor stamps the application version current at construction, here the one SetUp
// sets.
TEST_F(OperationRecords, StepsCarryTheApplicationVersionUntilReplaced) {
    const _operation_lib built[] = {_operation_lib(), _operation_lib("crop"),
                                    _operation_lib("crop", params({{"x", L"1"}}))};
    for (const auto& step : built) EXPECT_EQ(step.getRecipeVersion(), QString("2.15.29.4487"));

    _operation_lib step("crop", params({{"x", L"1"}}));
    step.setRecipeVersion("2.10.0.1");
    QCoreApplication::setApplicationVersion("9.9");
    const _operation_lib copied(step);
    _operation_lib assigned;
    assigned = step;
    const _operation_lib* steps[] = {&step, &copied, &assigned};
    for (const _operation_lib* s : steps) {
        EXPECT_EQ(s->getRecipeVersion(), QString("2.10.0.1"));
        EXPECT_EQ(s->get_name_driver(), "crop");
        EXPECT_EQ(s->get_parameters(), params({{"x", L"1"}}));
    }
}

TEST_F(OperationRecords, ParametersAndStepListsAreHandedOutAsCopies) {
    _operation_lib step("crop", params({{"x", L"1"}}));
    // get_parameters() gives a copy; set_int on it changes the step only after set_parameters().
    // The value written as L"1" reads back through get_int as 1.
    auto p = step.get_parameters();
    p.set_int("x", 2);
    EXPECT_EQ(step.get_parameters().get_int("x"), 1);
    step.set_parameters(p);
    EXPECT_EQ(step.get_parameters().get_int("x"), 2);

    // Built from one step, the operation holds a one-item list with that step, at x = 2.
    _operation_ui op(step, _operation_type::OT_CROP);
    // The list is a copy too: appending to it and editing it leave the operation with one step at
    // x = 2 until set_operation_list replaces the whole list.
    auto list = op.get_operation_list();
    list.append(_operation_lib("rotcw"));
    list[0].set_parameters(params({{"x", L"5"}}));
    ASSERT_EQ(op.get_operation_list().size(), 1);
    EXPECT_EQ(op.get_operation_list()[0].get_parameters().get_int("x"), 2);

    op.set_operation_list(list);
    ASSERT_EQ(op.get_operation_list().size(), 2);
    EXPECT_EQ(op.get_operation_list()[1].get_name_driver(), "rotcw");
    EXPECT_EQ(op.get_operation_list()[0].get_parameters().get_int("x"), 5);
}

TEST_F(OperationRecords, CopiesCarryEveryField) {
    // A copy keeps the type, the list in order, the recipe text and the description that
    // setRecipe() filled from the type's name.
    _operation_ui op(QList<_operation_lib>{_operation_lib("a"), _operation_lib("b")},
                     _operation_type::OT_TINT);
    op.setRecipe(QString::fromUtf8("Tint(20%, 30°)"));
    const _operation_ui copy = op;
    EXPECT_EQ(copy.get_type(), _operation_type::OT_TINT);
    EXPECT_EQ(copy.get_description(), QString("Tint"));
    EXPECT_EQ(copy.getRecipe(), QString::fromUtf8("Tint(20%, 30°)"));
    ASSERT_EQ(copy.get_operation_list().size(), 2);
    EXPECT_EQ(copy.get_operation_list()[0].get_name_driver(), "a");
    EXPECT_EQ(copy.get_operation_list()[1].get_name_driver(), "b");
}

}  // namespace
