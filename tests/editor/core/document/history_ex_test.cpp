// The operations history of a VAV image: one entry per opening that ended
// in a save, read back without the entries no translation table accepts,
// and the operation texts' numbers rewritten for display.

#include "core/document/history_ex.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/document/historic_image.h"
#include "editor/support/editing_fixture.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/meta/meta_adapter_history.h"
#include "vivirovar/meta/meta_adapter_int.h"

namespace history_ex_test {

// Exercises _history_ex, which writes and reads the "Operations History" block of an image's
// format metadata, where each entry is a history tag holding software, version, time and operation
// texts. saveOperationsHistory takes its key by reference. A non-empty key names this opening's
// earlier entry, which is replaced by one under a new time that is written back into the key. An
// empty key adds an entry, and an empty operation list writes nothing. readOperationsHistory
// returns a filtered collection and leaves the block as it was, and set_float_precision rewrites
// the numbers inside parenthesised groups.
const char* const kBlock = "Operations History";

vov::image::_meta_tag record(std::wstring version, std::vector<std::wstring> operations,
                             std::wstring software = L"REV Arozezor 2") {
    // Every record carries this same time inside; the tests keep their entries apart by the name
    // given to put_tag.
    std::wstring when = L"2020-01-01 00:00:00";
    return vov::image::_meta_tag_write_history::create_tag(
        vov::image::_history_op(software, version, when, operations));
}

class HistoryEx : public vov_test::EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        auto image = vov_test::ramp_internal(4, 3);
        m_state = vov_test::state_of(*image);
    }
    vov::image::_meta_collection& block() {
        return _historic_image::get_internal_image(m_state.get())->get_meta().get_format_blocks()[kBlock];
    }
    std::unique_ptr<_historic_image> m_state;
};

TEST_F(HistoryEx, SavesAfterOneOpeningKeepOneEntryAndAReopeningAddsOne) {
    // The entry an earlier save of this opening wrote, under its time.
    QString key = "2020-01-01 00:00:00";
    block().put_tag(key.toStdString(), record(L"2.15.29.4487", {L"Brightness(0.5EV)"}));

    // The key is passed by reference and comes back holding the new entry's time, which the checks
    // below compare with the block's single key.
    _history_ex::saveOperationsHistory(m_state.get(), {"Brightness(0.5EV)", "Contrast(1.2)"}, key);
    ASSERT_EQ(block().size(), 1u);
    EXPECT_EQ(block().begin()->first, key.toStdString());
    EXPECT_NE(key, "2020-01-01 00:00:00");
    const auto saved = vov::image::_meta_tag_read_history::get(block().begin()->second);
    EXPECT_EQ(saved.get_datetime(), key.toStdWString());
    EXPECT_EQ(saved.get_software(), QCoreApplication::applicationName().toStdWString());
    EXPECT_EQ(saved.get_version(), QCoreApplication::applicationVersion().toStdWString());
    EXPECT_EQ(saved.get_operations(), (std::vector<std::wstring>{L"Brightness(0.5EV)", L"Contrast(1.2)"}));

    // Opened again: the window starts without an entry name.
    block().put_tag("2020-01-01 00:00:00", record(L"2.15.29.4487", {L"Brightness(0.5EV)"}));
    // The saved entry is removed and the earlier one put back, as a reopened file would hold it;
    // clearing the key then stands for a fresh opening.
    block().erase(key.toStdString());
    key.clear();
    _history_ex::saveOperationsHistory(m_state.get(), {"Contrast(1.2)"}, key);
    EXPECT_EQ(block().size(), 2u);
    EXPECT_EQ(_history_ex::readOperationsHistory(m_state.get()).size(), 2u);

    // Nothing to record: no entry, and the name stays.
    const QString before = key;
    _history_ex::saveOperationsHistory(m_state.get(), {}, key);
    EXPECT_EQ(block().size(), 2u);
    EXPECT_EQ(key, before);
}

TEST_F(HistoryEx, ReadingLeavesOutWhatNoTableTranslatesAndTheImageKeepsIt) {
    struct Case { const char* name; vov::image::_meta_tag tag; bool read; };
    const Case kCases[] = {
        {"a current entry", record(L"2.15.29.4487", {L"Brightness(0.5EV)"}), true},
        {"a version with commas and blanks", record(L"2, 0, 0, 1", {L"Brightness(0.5EV)"}), true},
        // Veiling Glare came with 2.11.0: the 2.0.0 table is the one used.
        {"an operation newer than its version", record(L"2, 0, 0, 1", {L"Veiling Glare(1.5EV, 50%)"}), false},
        {"the same operation in its version", record(L"2, 11, 0, 1", {L"Veiling Glare(1.5EV, 50%)"}), true},
        {"an entry older than every table", record(L"1.9.0", {L"Brightness(0.5EV)"}), false},
        {"no history tag", vov::image::_meta_tag_write_int::create_tag(7), false},
        {"an applied recipe", record(L"2.15.29.4487", {L"Recipe (Brightness(1.5EV)/Contrast(2))"}), false},
        {"a record without operations", record(L"2.15.29.4487", {}), false},
    };
    // Each case is stored under its own name, so the read result can be checked entry by entry
    // with count.
    for (const Case& c : kCases) block().put_tag(c.name, c.tag);

    const vov::image::_meta_collection read = _history_ex::readOperationsHistory(m_state.get());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read.count(c.name), c.read ? 1u : 0u);
        // Reading filters only its returned copy; every stored tag, accepted or not, stays in the
        // image's block unchanged.
        EXPECT_EQ(block().get_tag(c.name), c.tag);
    }
    EXPECT_EQ(block().size(), std::size(kCases));
}

TEST_F(HistoryEx, NoBlockAndNoStateReadEmpty) {
    EXPECT_TRUE(_history_ex::readOperationsHistory(m_state.get()).empty());
    // A state without the block and a null state both give an empty collection rather than an
    // error.
    EXPECT_TRUE(_history_ex::readOperationsHistory(nullptr).empty());
}

TEST(HistoryExPrecision, RewritesNumbersWithDecimalPointsInEveryGroup) {
    struct Case { const wchar_t* text; const wchar_t* expected; bool result; };
    const Case kCases[] = {
        {L"Brightness(0.5EV)/Contrast(1.2)", L"Brightness(0.500EV)/Contrast(1.200)", true},
        {L"White Balance ZUZ(0.1234, -0.05, 0, 1)", L"White Balance ZUZ(0.123, -0.050, 0, 1)", true},
        {L"Veiling Glare(1.5EV, 50%)", L"Veiling Glare(1.500EV, 50%)", true},
        {L"Color Tuning(0.1, 0.2, 0.3, 0.4, )", L"Color Tuning(0.100, 0.200, 0.300, 0.400)", true},
        {L"Tint(10%, 45°)", L"Tint(10%, 45°)", true},
        {L"Rotate CW", L"Rotate CW", false},
        {L"Crop(1, 2", L"Crop(1, 2", false},
        {L"(1,2.5)", L"(1, 2.500)", true},
        // A unit written alone stays; a point that is no number stays.
        {L"Resize(50.5, 40, %)", L"Resize(50.500, 40, %)", true},
        {L"A(., 1.25)", L"A(., 1.250)", true},
        // A ")" before the first "(" closes nothing; an unclosed last group stays.
        {L"x)A(1.5)B(2.5", L"x)A(1.500)B(2.5", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        std::wstring text = c.text;
        // With precision 3, a number with a point gets exactly three decimals (0.1234 becomes
        // 0.123, -0.05 becomes -0.050), while integers such as 0, 40 and 50% stay; items are
        // rejoined with ", ", an empty trailing item is dropped, and the result is false for a
        // text with no complete group.
        EXPECT_EQ(_history_ex::set_float_precision(3, text), c.result);
        EXPECT_EQ(text, c.expected);
    }
}

}  // namespace history_ex_test
