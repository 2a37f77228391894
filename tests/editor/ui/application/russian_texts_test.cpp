// The editor's own texts under the Russian translation the program carries:
// each reaches its translation through the context its code names.

#include <QCoreApplication>
#include <QSettings>
#include <QTranslator>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>

#include "core/batch/batch_stop.h"
#include "core/files/output_folder.h"
#include "ui/application/translator_path.h"
#include "ui/operations/tone/halo_slider.h"
#include "ui/widgets/slider_dblclk.h"

namespace {

class RussianTexts : public ::testing::Test {
protected:
    void SetUp() override {
        // 1049 is the stored language value that makes getTranslatorPath return the Russian file,
        // so it must be written before the path is read below.
        QSettings().setValue("Settings/Current language", 1049);
        // Empty directory, delimiter and suffix arguments make load use the returned path as it
        // is.
        ASSERT_TRUE(m_translator.load(getTranslatorPath(), QString(), QString(), QString()));
        QCoreApplication::installTranslator(&m_translator);
    }
    // Undoes SetUp in reverse order: the translator leaves the application before the setting is
    // removed, so later tests see the untranslated texts.
    void TearDown() override {
        QCoreApplication::removeTranslator(&m_translator);
        QSettings().remove("Settings/Current language");
    }

private:
    // Lives as long as the fixture, so it stays valid while it is installed; TearDown removes it
    // before it is destroyed.
    QTranslator m_translator;
};

// The tooltip comes from updateHaloSliderTooltip once the position is set. The parentless slider
// is owned by the unique_ptr and freed on return.
QString haloTooltip(int position) {
    std::unique_ptr<sliderDblclk> slider(makeHaloSlider(nullptr));
    slider->setValue(position);
    updateHaloSliderTooltip(*slider);
    return slider->toolTip();
}

TEST_F(RussianTexts, ReachTheTranslation) {
    struct Case {
        const char* name;
        std::function<QString()> text;
        const char* russian;
    };
    // Each case calls the code's own text function, so a text looked up under the wrong context
    // comes back untranslated and fails the comparison.
    const Case kCases[] = {
        {"a batch stopped by a full drive", [] { return batchStopReason(ENOSPC, "a.tif"); },
         "На диске не осталось места: пакетная обработка остановлена. a.tif"},
        {"a file the stopped batch left", [] { return batchNotProcessed(); },
         "Не обработано: пакетная обработка остановлена."},
        {"a batch whose folder went", [] { return batchFolderGone("/media/card/out"); },
         "Папка вывода «/media/card/out» пропала (её диск отключён или папка удалена): пакетная обработка "
         "остановлена."},
        {"no output folder", [] { return outputFolderProblem(QString()); }, "Папка вывода не указана."},
        {"a relative output folder", [] { return outputFolderProblem("out"); },
         "Путь к папке вывода «out» не полный: начните его с «/» или с «~» для домашней папки."},
        {"the halo slider's quality", [] { return haloTooltip(kHaloQuality); }, "Качественно (медленно)"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text(), QString::fromUtf8(c.russian));
    }
}

}  // namespace
