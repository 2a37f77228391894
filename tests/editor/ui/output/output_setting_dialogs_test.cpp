// The output settings dialogs of Vav, TIFF, JPEG and OpenEXR: what each
// hands the output driver right after construction and after the user's
// changes, what OK keeps in the settings and what the next construction
// restores, and the exchanged buttons with Return accepting.

#include "ui/output/output_setting_dialogs.h"

#include <QSignalSpy>
#include <QTest>

#include <set>

#include "core/files/vov_file_type.h"
#include "editor/support/output_settings_fixture.h"
#include "ui/output/exr_setting_dlg.h"
#include "ui/output/jpeg_setting_dlg.h"
#include "ui/output/tiff_setting_dlg.h"
#include "ui/output/vav_setting.h"

namespace {

using vov::configuration::_config_params;
using vov_test::OutputSettingsTest;

std::set<std::string> keysOf(const _config_params& params) {
    std::set<std::string> keys;
    for (const auto& [key, value] : params) keys.insert(key);
    return keys;
}

std::wstring wideText(const QString& text) { return text.toStdWString(); }

// Settings prefixes under which each dialog keeps its choices; kButtons repeats the same strings
// as plain literals, so a change here must be made there too.
const QString kVav = "Settings/Batch Output/vav";
const QString kTif = "Settings/Batch Output/tif";
const QString kJpg = "Settings/Batch Output/jpg";
const QString kExr = "Settings/Batch Output/exr";

// The buttons of each dialog: the left one is drawn as OK in the form.
struct ButtonsCase {
    // An FT_ constant handed to createOutputSetting to pick the dialog.
    int type;
    // Object name of the button that must read "Cancel", although for Vav it is named pushButtonOK
    // and for the others buttonOk.
    const char* left;
    const char* right;
    const char* prefix;
    // A key that, appended to the prefix, must exist after Return accepts; one key is enough to
    // show that OK wrote under the prefix.
    const char* storedKey;
};
// One row per format for which createOutputSetting builds a dialog; BMP and HDR are absent because
// they get none.
const ButtonsCase kButtons[] = {
    {FT_VAV, "pushButtonOK", "pushButtonCancel", "Settings/Batch Output/vav", "/quality"},
    {FT_TIFF, "buttonOk", "buttonCancel", "Settings/Batch Output/tif", "/bits"},
    {FT_JPEG, "buttonOk", "buttonCancel", "Settings/Batch Output/jpg", "/quality"},
    {FT_EXR, "buttonOk", "buttonCancel", "Settings/Batch Output/exr", "/format"},
};

TEST_F(OutputSettingsTest, CancelStandsLeftAndStoresNothingReturnAcceptsAndStores) {
    for (const auto& c : kButtons) {
        SCOPED_TRACE(c.type);
        // Clearing first keeps a key stored by the previous format from satisfying this format's
        // checks.
        QSettings().clear();
        {
            // A prefix is given but nothing is stored yet, so Cancel has a place to write and the
            // empty check below still holds.
            auto dialog = createOutputSetting(c.type, false, c.prefix, nullptr);
            ASSERT_TRUE(dialog);
            auto& left = child<QPushButton>(*dialog, c.left);
            auto& right = child<QPushButton>(*dialog, c.right);
            EXPECT_EQ(left.text(), "Cancel");
            EXPECT_EQ(right.text(), "OK");
            // The button reading OK is the default one, which is what lets the Return press in the
            // second block accept.
            EXPECT_TRUE(right.isDefault());
            EXPECT_FALSE(left.isDefault());
            // The title bar stays but the close button is removed, so the dialog is left only
            // through its buttons or keys.
            EXPECT_TRUE(dialog->windowFlags() & Qt::WindowTitleHint);
            EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
            dialog->show();
            left.click();
            EXPECT_EQ(dialog->result(), QDialog::Rejected);
            // Cancel writes no key at all, not even the ones OK would write.
            EXPECT_TRUE(QSettings().allKeys().isEmpty());
        }
        {
            auto dialog = createOutputSetting(c.type, false, c.prefix, nullptr);
            dialog->show();
            // Key events go to a window only once it is exposed, so the Return press is sent only
            // after this wait succeeds.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
            // Return triggers the default button, the one reading OK, so the result is Accepted.
            QTest::keyClick(dialog.get(), Qt::Key_Return);
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
            EXPECT_TRUE(QSettings().contains(QString(c.prefix) + c.storedKey));
        }
    }
}

TEST_F(OutputSettingsTest, AFormatWithoutOptionsHasNoDialog) {
    // Formats without options get no dialog, so the factory result tests false.
    EXPECT_FALSE(createOutputSetting(FT_BMP, false, QString(), nullptr));
    EXPECT_FALSE(createOutputSetting(FT_HDR, false, QString(), nullptr));
}

// ---- Vav ----

TEST_F(OutputSettingsTest, VavWithoutPrefixStartsAtOneVeAndStoresNothing) {
    // With an empty prefix the dialog neither reads nor writes settings.
    vavSetting dialog(false, QString(), nullptr);
    // Position 2 of the six slider steps is the 1 VE step.
    EXPECT_EQ(child<QSlider>(dialog, "sliderQuality").value(), 2);
    EXPECT_EQ(child<QLabel>(dialog, "labelQuality").text(), "1 VE");
    EXPECT_EQ(dialog.windowTitle(), "VAV quality setting");
    dialog.show();
    child<QPushButton>(dialog, "pushButtonCancel").click();  // reads "OK"
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const auto params = dialog.getConfiguration();
    // While the original box is unticked, the configuration holds exactly format and precision.
    EXPECT_EQ(keysOf(params), (std::set<std::string>{"format", "vav.precision"}));
    EXPECT_EQ(params.get_string("format"), L"vav");
    EXPECT_EQ(params.get_float("vav.precision"), 1.0f);
    // Even an accepted dialog stores nothing when it has no prefix.
    EXPECT_TRUE(QSettings().allKeys().isEmpty());
}

TEST_F(OutputSettingsTest, VavRestoresItsPositionWithoutBeingShown) {
    struct Case {
        int stored;
        int position;
        float precision;
    };
    // A stored 4 gives position 4 and 0.2; 9 lies past the last position and lands on 5, giving
    // 0.1; -3 lands on 0, giving 5.0.
    for (const Case& c : {Case{4, 4, 0.2f}, Case{9, 5, 0.1f}, Case{-3, 0, 5.0f}}) {
        SCOPED_TRACE(c.stored);
        store(kVav + "/quality", c.stored);
        // The dialog is never shown, so the restore must happen in the constructor.
        vavSetting dialog(false, kVav, nullptr);
        EXPECT_EQ(child<QSlider>(dialog, "sliderQuality").value(), c.position);
        const auto params = dialog.getConfiguration();
        EXPECT_EQ(keysOf(params), (std::set<std::string>{"format", "vav.precision"}));
        EXPECT_EQ(params.get_float("vav.precision"), c.precision);
    }
}

TEST_F(OutputSettingsTest, VavLabelReadsThePrecisionAlongTheSlider) {
    vavSetting dialog(false, QString(), nullptr);
    auto& slider = child<QSlider>(dialog, "sliderQuality");
    // Indexed by slider position: the precision gets finer as the position rises.
    const char* labels[] = {"5 VE", "2 VE", "1 VE", "0.5 VE", "0.2 VE", "0.1 VE"};
    for (int position = 0; position < 6; ++position) {
        SCOPED_TRACE(position);
        slider.setValue(position);
        EXPECT_EQ(child<QLabel>(dialog, "labelQuality").text(), labels[position]);
    }
}

TEST_F(OutputSettingsTest, VavOriginalQualityDisablesTheSliderAndReplacesThePrecision) {
    // A stored quality that must still read 1 after the accept below.
    store(kVav + "/quality", 1);
    // The first argument true enables the original-quality box; with false it stays disabled.
    vavSetting dialog(true, kVav, nullptr);
    auto& original = child<QCheckBox>(dialog, "checkBoxOriginalQualitySettings");
    ASSERT_TRUE(original.isEnabled());
    original.setChecked(true);
    // Ticking the box disables the slider.
    EXPECT_FALSE(child<QSlider>(dialog, "sliderQuality").isEnabled());
    dialog.show();
    child<QPushButton>(dialog, "pushButtonCancel").click();
    // Accepting with the box ticked still stores the slider position, which never moved from 1.
    EXPECT_EQ(stored(kVav + "/quality").toInt(), 1);
    const auto params = dialog.getConfiguration();
    // With the box ticked the precision key is dropped and original takes its place.
    EXPECT_EQ(keysOf(params), (std::set<std::string>{"format", "original"}));
    EXPECT_TRUE(params.get_bool("original"));
}

TEST_F(OutputSettingsTest, VavDisabledOriginalBoxNeverReplacesThePrecision) {
    vavSetting dialog(false, QString(), nullptr);
    auto& original = child<QCheckBox>(dialog, "checkBoxOriginalQualitySettings");
    EXPECT_FALSE(original.isEnabled());
    // Qt ignores mouse clicks on a disabled widget, so the box stays unticked.
    QTest::mouseClick(&original, Qt::LeftButton);
    EXPECT_TRUE(dialog.getConfiguration().has("vav.precision"));
    EXPECT_FALSE(dialog.getConfiguration().has("original"));
}

// ---- TIFF ----

TEST_F(OutputSettingsTest, TiffWithoutPrefixOpensOnFloatWithoutAProfile) {
    // Without a prefix TIFF opens on 32-bit float, with embedding disabled and unticked and
    // browsing disabled.
    tiffSettingDlg dialog(false, QString(), nullptr);
    EXPECT_EQ(dialog.windowTitle(), "TIFF Options");
    EXPECT_TRUE(child<QRadioButton>(dialog, "radio32bpp").isChecked());
    auto& embed = child<QCheckBox>(dialog, "checkBoxEnableICC");
    EXPECT_FALSE(embed.isEnabled());
    EXPECT_FALSE(embed.isChecked());
    EXPECT_FALSE(child<QPushButton>(dialog, "buttonBrowseIcc").isEnabled());
    // The profile path cannot be typed; it changes only through the browse button.
    EXPECT_TRUE(child<QLineEdit>(dialog, "editIccFile").isReadOnly());
    const auto params = dialog.getConfiguration();
    EXPECT_EQ(keysOf(params), (std::set<std::string>{"format", "tiff.type", "tiff.profile"}));
    EXPECT_EQ(params.get_string("format"), L"tiff");
    EXPECT_EQ(params.get_string("tiff.type"), L"float");
    EXPECT_EQ(params.get_string("tiff.profile"), L"");

    // Choosing an integer depth enables the embed box.
    child<QRadioButton>(dialog, "radio8bpp").setChecked(true);
    ASSERT_TRUE(embed.isEnabled());
    embed.setChecked(true);
    const auto embedded = dialog.getConfiguration();
    EXPECT_EQ(embedded.get_string("tiff.type"), L"8bit");
    // Ticking embed without browsing embeds the monitor profile.
    EXPECT_EQ(embedded.get_string("tiff.profile"), wideText(monitorProfile()));
}

TEST_F(OutputSettingsTest, TiffProfileSurvivesAFloatDetour) {
    tiffSettingDlg dialog(false, QString(), nullptr);
    child<QRadioButton>(dialog, "radio16bpp").setChecked(true);
    auto& embed = child<QCheckBox>(dialog, "checkBoxEnableICC");
    embed.setChecked(true);
    // The path the file chooser returns on the next browse.
    files.answer = "/usr/share/color/icc/colord/AdobeRGB1998.icc";
    child<QPushButton>(dialog, "buttonBrowseIcc").click();
    // The chooser opens in the system profile folder.
    EXPECT_EQ(files.folder, _cms_profile::profileFolder(_cms_profile::SYSTEM_PROFILES));
    // The edit shows only the base name, without folder or suffix.
    EXPECT_EQ(child<QLineEdit>(dialog, "editIccFile").text(), "AdobeRGB1998");

    // Float blanks the profile in the configuration and disables the box, yet the tick and the
    // browsed path remain.
    child<QRadioButton>(dialog, "radio32bpp").setChecked(true);
    auto params = dialog.getConfiguration();
    EXPECT_EQ(params.get_string("tiff.type"), L"float");
    EXPECT_EQ(params.get_string("tiff.profile"), L"");
    EXPECT_FALSE(embed.isEnabled());
    EXPECT_TRUE(embed.isChecked());

    // Going back to 16 bits brings the browsed path back.
    child<QRadioButton>(dialog, "radio16bpp").setChecked(true);
    params = dialog.getConfiguration();
    EXPECT_EQ(params.get_string("tiff.type"), L"16bit");
    EXPECT_EQ(params.get_string("tiff.profile"), L"/usr/share/color/icc/colord/AdobeRGB1998.icc");
    EXPECT_TRUE(child<QPushButton>(dialog, "buttonBrowseIcc").isEnabled());

    files.answer.clear();  // the chooser cancelled
    // A cancelled browse keeps the earlier profile and its displayed name.
    child<QPushButton>(dialog, "buttonBrowseIcc").click();
    EXPECT_EQ(dialog.getConfiguration().get_string("tiff.profile"), L"/usr/share/color/icc/colord/AdobeRGB1998.icc");
    EXPECT_EQ(child<QLineEdit>(dialog, "editIccFile").text(), "AdobeRGB1998");
}

TEST_F(OutputSettingsTest, TiffStoresFloatAndRestoresItWithoutReadingTheProfile) {
    {
        // A stored 8 bits that the float choice must overwrite.
        store(kTif + "/bits", 8);
        tiffSettingDlg dialog(false, kTif, nullptr);
        // The box is ticked while 8 bits enables it; float then disables it but the tick stays.
        child<QCheckBox>(dialog, "checkBoxEnableICC").setChecked(true);
        child<QRadioButton>(dialog, "radio32bpp").setChecked(true);
        dialog.show();
        child<QPushButton>(dialog, "buttonCancel").click();  // reads "OK"
    }
    EXPECT_EQ(stored(kTif + "/bits").toInt(), 32);
    // The tick is stored as 2 even though float had disabled the box.
    EXPECT_EQ(stored(kTif + "/embbed_icc").toInt(), 2);
    // A different profile stored afterwards; restoring float must not pick it up.
    store(kTif + "/profile", "/elsewhere/other.icc");
    tiffSettingDlg dialog(false, kTif, nullptr);
    EXPECT_TRUE(child<QRadioButton>(dialog, "radio32bpp").isChecked());
    EXPECT_FALSE(child<QCheckBox>(dialog, "checkBoxEnableICC").isChecked());
    // The edit falls back to the monitor profile's base name, not the stored other.icc.
    EXPECT_EQ(child<QLineEdit>(dialog, "editIccFile").text(), QFileInfo(monitorProfile()).baseName());
    EXPECT_EQ(dialog.getConfiguration().get_string("tiff.profile"), L"");
}

TEST_F(OutputSettingsTest, TiffRestoresBitsAndProfileWithoutBeingShown) {
    struct Case {
        // An invalid QVariant means the key is not stored at all.
        QVariant bits;
        QVariant embed;
        const wchar_t* type;
        bool profile;
    };
    // 8 or 16 bits with embed 2 give the stored profile; embed 0 or missing gives none; 24 bits,
    // which is neither 8 nor 16, and missing bits both give float and no profile.
    const Case cases[] = {
        {8, 2, L"8bit", true}, {16, 2, L"16bit", true}, {16, 0, L"16bit", false},
        {16, QVariant(), L"16bit", false}, {24, 2, L"float", false}, {QVariant(), 2, L"float", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits.toString().toStdString() + "/" + c.embed.toString().toStdString());
        QSettings().clear();
        if (c.bits.isValid()) store(kTif + "/bits", c.bits);
        if (c.embed.isValid()) store(kTif + "/embbed_icc", c.embed);
        store(kTif + "/profile", "/icc/stored.icc");
        tiffSettingDlg dialog(false, kTif, nullptr);
        const auto params = dialog.getConfiguration();
        EXPECT_EQ(params.get_string("tiff.type"), c.type);
        EXPECT_EQ(params.get_string("tiff.profile"), c.profile ? L"/icc/stored.icc" : L"");
        // The original key is absent while the box is disabled.
        EXPECT_FALSE(params.has("original"));
    }
}

TEST_F(OutputSettingsTest, OriginalQualityKeyAppearsOnlyOnceTheUserTouchedTheBox) {
    {
        tiffSettingDlg dialog(true, QString(), nullptr);
        // An enabled but untouched box adds no original key.
        EXPECT_FALSE(dialog.getConfiguration().has("original"));
    }
    tiffSettingDlg dialog(true, QString(), nullptr);
    auto& original = child<QCheckBox>(dialog, "checkBoxOriginalQuality");
    original.setChecked(true);
    EXPECT_TRUE(dialog.getConfiguration().get_bool("original"));
    // Unticking after ticking keeps the key, now false: touching the box is what adds it.
    original.setChecked(false);
    const auto params = dialog.getConfiguration();
    ASSERT_TRUE(params.has("original"));
    EXPECT_FALSE(params.get_bool("original"));
    EXPECT_EQ(params.get_string("tiff.type"), L"float");
}

// ---- JPEG ----

TEST_F(OutputSettingsTest, JpegWithoutPrefixGivesGoodQualityOptimisedAndNoProfile) {
    jpegSettingDlg dialog(false, QString(), nullptr);
    EXPECT_EQ(dialog.windowTitle(), "JPEG Options");
    EXPECT_EQ(child<QLabel>(dialog, "labelQuality").text(), "Good quality");
    EXPECT_TRUE(child<QCheckBox>(dialog, "checkBoxEnableICC").isEnabled());
    const auto params = dialog.getConfiguration();
    // Four keys; jpeg.progressive is absent until the user touches its box.
    EXPECT_EQ(keysOf(params), (std::set<std::string>{"format", "jpeg.quality", "jpeg.optimize", "jpeg.profile"}));
    EXPECT_EQ(params.get_string("format"), L"jpeg");
    EXPECT_EQ(params.get_string("jpeg.quality"), L"98");
    EXPECT_TRUE(params.get_bool("jpeg.optimize"));
    EXPECT_EQ(params.get_string("jpeg.profile"), L"");
}

TEST_F(OutputSettingsTest, JpegSliderPositionsGiveTheirPresets) {
    struct Case {
        int position;
        const char* label;
        const wchar_t* quality;
    };
    jpegSettingDlg dialog(false, QString(), nullptr);
    auto& slider = child<QSlider>(dialog, "sliderQuality");
    // Slider positions 0, 1 and 2 give qualities 75, 90 and 98.
    for (const Case& c : {Case{0, "Small size", L"75"}, Case{1, "Normal", L"90"}, Case{2, "Good quality", L"98"}}) {
        SCOPED_TRACE(c.label);
        slider.setValue(c.position);
        EXPECT_EQ(child<QLabel>(dialog, "labelQuality").text(), c.label);
        EXPECT_EQ(dialog.getConfiguration().get_string("jpeg.quality"), c.quality);
    }
}

TEST_F(OutputSettingsTest, JpegProgressiveAndEmbeddingAfterTheUsersChanges) {
    jpegSettingDlg dialog(false, QString(), nullptr);
    auto& progressive = child<QCheckBox>(dialog, "checkBoxProgressive");
    // Ticking and then unticking adds the key with false.
    progressive.setChecked(true);
    progressive.setChecked(false);
    auto params = dialog.getConfiguration();
    ASSERT_TRUE(params.has("jpeg.progressive"));
    EXPECT_FALSE(params.get_bool("jpeg.progressive"));

    child<QCheckBox>(dialog, "checkBoxEnableICC").setChecked(true);
    EXPECT_EQ(dialog.getConfiguration().get_string("jpeg.profile"), wideText(monitorProfile()));
    child<QPushButton>(dialog, "buttonBrowseIcc").click();  // cancelled
    // The chooser opened once, and its empty answer left the monitor profile in place.
    EXPECT_EQ(files.calls, 1);
    EXPECT_EQ(dialog.getConfiguration().get_string("jpeg.profile"), wideText(monitorProfile()));
    child<QCheckBox>(dialog, "checkBoxEnableICC").setChecked(false);
    // Unticking embed empties the profile.
    EXPECT_EQ(dialog.getConfiguration().get_string("jpeg.profile"), L"");
}

TEST_F(OutputSettingsTest, JpegStoresPositionsAndRestoresThem) {
    {
        jpegSettingDlg dialog(false, kJpg, nullptr);
        child<QSlider>(dialog, "sliderQuality").setValue(1);
        child<QCheckBox>(dialog, "checkBoxOptimize").setChecked(false);
        child<QCheckBox>(dialog, "checkBoxProgressive").setChecked(true);
        child<QCheckBox>(dialog, "checkBoxEnableICC").setChecked(true);
        // The browsed path ends in .icm; the restored edit shows only "browsed".
        files.answer = "/icc/browsed.icm";
        child<QPushButton>(dialog, "buttonBrowseIcc").click();
        dialog.show();
        child<QPushButton>(dialog, "buttonCancel").click();  // reads "OK"
    }
    // Slider position 1 is stored, not the quality 90.
    EXPECT_EQ(stored(kJpg + "/quality").toInt(), 1);
    // Unticked boxes are stored as 0 and ticked ones as 2.
    EXPECT_EQ(stored(kJpg + "/optimize").toInt(), 0);
    EXPECT_EQ(stored(kJpg + "/progressive").toInt(), 2);
    EXPECT_EQ(stored(kJpg + "/embbed_icc").toInt(), 2);
    EXPECT_EQ(stored(kJpg + "/profile").toString(), "/icc/browsed.icm");

    jpegSettingDlg dialog(false, kJpg, nullptr);
    const auto params = dialog.getConfiguration();
    EXPECT_EQ(params.get_string("jpeg.quality"), L"90");
    EXPECT_FALSE(params.get_bool("jpeg.optimize"));
    EXPECT_TRUE(params.get_bool("jpeg.progressive"));
    EXPECT_EQ(params.get_string("jpeg.profile"), L"/icc/browsed.icm");
    EXPECT_EQ(child<QLineEdit>(dialog, "editIccFile").text(), "browsed");
}

TEST_F(OutputSettingsTest, JpegStoredQualityOutsideTheSliderLandsOnItsEnd) {
    // 7 lies beyond the last position 2, so the slider lands on 2, which gives 98.
    store(kJpg + "/quality", 7);
    jpegSettingDlg dialog(false, kJpg, nullptr);
    EXPECT_EQ(child<QSlider>(dialog, "sliderQuality").value(), 2);
    const auto params = dialog.getConfiguration();
    EXPECT_EQ(params.get_string("jpeg.quality"), L"98");
    // Nothing was stored for progressive, so its key stays absent.
    EXPECT_FALSE(params.has("jpeg.progressive"));
    EXPECT_EQ(params.get_string("jpeg.profile"), L"");
}

// ---- OpenEXR ----

TEST_F(OutputSettingsTest, ExrWithoutPrefixGivesNoCompression) {
    exrSettingDlg dialog(false, QString(), nullptr);
    EXPECT_EQ(dialog.windowTitle(), "OpenEXR Options");
    EXPECT_TRUE(child<QRadioButton>(dialog, "radioButtonNoCompression").isChecked());
    EXPECT_FALSE(child<QComboBox>(dialog, "comboBoxLosslessCompression").isEnabled());
    EXPECT_FALSE(child<QComboBox>(dialog, "comboBoxLossyCompression").isEnabled());
    const auto params = dialog.getConfiguration();
    // EXR always hands over original, even when the box is disabled, unlike TIFF.
    EXPECT_EQ(keysOf(params), (std::set<std::string>{"format", "exr.compression", "original"}));
    EXPECT_EQ(params.get_string("format"), L"exr");
    EXPECT_EQ(params.get_string("exr.compression"), L"no");
    EXPECT_FALSE(params.get_bool("original"));
}

TEST_F(OutputSettingsTest, ExrEachListKeepsItsChoiceWhileTheOtherModeIsOn) {
    exrSettingDlg dialog(true, QString(), nullptr);
    auto& lossless = child<QComboBox>(dialog, "comboBoxLosslessCompression");
    auto& lossy = child<QComboBox>(dialog, "comboBoxLossyCompression");
    // Three lossless and four lossy codecs.
    EXPECT_EQ(lossless.count(), 3);
    EXPECT_EQ(lossy.count(), 4);
    child<QRadioButton>(dialog, "radioButtonLosslessCompression").setChecked(true);
    lossless.setCurrentText("zips");
    EXPECT_TRUE(lossless.isEnabled());
    EXPECT_FALSE(lossy.isEnabled());
    EXPECT_EQ(dialog.getConfiguration().get_string("exr.compression"), L"zips");
    // Switching mode disables the lossless list but keeps its zips choice.
    child<QRadioButton>(dialog, "radioButtonLossyCompression").setChecked(true);
    lossy.setCurrentText("pxr24");
    EXPECT_EQ(dialog.getConfiguration().get_string("exr.compression"), L"pxr24");
    child<QRadioButton>(dialog, "radioButtonLosslessCompression").setChecked(true);
    EXPECT_EQ(dialog.getConfiguration().get_string("exr.compression"), L"zips");

    // Original quality sits next to the codec rather than replacing it, unlike Vav's precision.
    child<QCheckBox>(dialog, "checkBoxOriginalQuality").setChecked(true);
    const auto params = dialog.getConfiguration();
    EXPECT_TRUE(params.get_bool("original"));
    EXPECT_EQ(params.get_string("exr.compression"), L"zips");
}

TEST_F(OutputSettingsTest, ExrStoresModeAndCodecAndRestoresThem) {
    {
        exrSettingDlg dialog(false, kExr, nullptr);
        child<QRadioButton>(dialog, "radioButtonLossyCompression").setChecked(true);
        child<QComboBox>(dialog, "comboBoxLossyCompression").setCurrentText("piz");
        dialog.show();
        child<QPushButton>(dialog, "buttonCancel").click();  // reads "OK"
    }
    // format 2 is the lossy mode; compression is piz's position in the lossy list.
    EXPECT_EQ(stored(kExr + "/format").toInt(), 2);
    EXPECT_EQ(stored(kExr + "/compression").toInt(), 2);
    {
        exrSettingDlg dialog(false, kExr, nullptr);
        EXPECT_EQ(dialog.getConfiguration().get_string("exr.compression"), L"piz");
        child<QRadioButton>(dialog, "radioButtonNoCompression").setChecked(true);
        dialog.show();
        child<QPushButton>(dialog, "buttonCancel").click();
    }
    // No compression stores format 0 but leaves the codec position from the previous accept.
    EXPECT_EQ(stored(kExr + "/format").toInt(), 0);
    EXPECT_EQ(stored(kExr + "/compression").toInt(), 2);
}

TEST_F(OutputSettingsTest, ExrRestoresTheStoredModeWithoutBeingShown) {
    struct Case {
        QVariant format;
        QVariant compression;
        const wchar_t* codec;
    };
    // format 1 is lossless and 2 lossy, while 3 or no value means no compression; a missing codec
    // position gives the list's first codec.
    const Case cases[] = {
        {1, QVariant(), L"rle"}, {1, 2, L"zips"}, {2, QVariant(), L"b44"}, {2, 3, L"pxr24"},
        {3, 1, L"no"}, {QVariant(), 1, L"no"},
        // A codec position beyond the list keeps the list's first codec.
        {1, 9, L"rle"}, {2, 4, L"b44"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format.toString().toStdString() + "/" + c.compression.toString().toStdString());
        QSettings().clear();
        if (c.format.isValid()) store(kExr + "/format", c.format);
        if (c.compression.isValid()) store(kExr + "/compression", c.compression);
        exrSettingDlg dialog(false, kExr, nullptr);
        const auto params = dialog.getConfiguration();
        EXPECT_EQ(params.get_string("exr.compression"), c.codec);
        EXPECT_FALSE(params.get_bool("original"));
    }
}

}  // namespace
