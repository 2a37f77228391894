// The batch report: one row per failure, file and message in the order they
// came, texts of any script intact; one OK button with the summary beside
// it; long texts wrapped in their rows with the whole text as the tip;
// translated title and headers.

#include "ui/batch/batch_processing_error.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include "editor/support/painted_texts.h"
#include "ui/widgets/q_tree_widget_tool_tip.h"

namespace {

QTreeWidgetToolTip* listOf(const batchProcessingError& dialog) {
    return dialog.findChild<QTreeWidgetToolTip*>("treeWidget");
}

TEST(BatchProcessingError, ListsEachFailureWithItsMessageInOrder) {
    const QList<_batch_processor::errorBatchProcessor> errors = {
        {QStringLiteral("/photos/a.jpg"), QStringLiteral("Unsupported file type")},
        {QStringLiteral("/фото/закат №2.tif"), QStringLiteral("Не удалось прочитать файл")},
        {QStringLiteral("/photos/a.jpg"), QStringLiteral("Merge images must all be of the same size")},
    };
    batchProcessingError dialog(nullptr, errors);
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Batch Processing"));
    EXPECT_EQ(dialog.size(), QSize(484, 313));

    QTreeWidgetToolTip* list = listOf(dialog);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->columnCount(), 2);
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Source filename"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Error message"));
    EXPECT_EQ(list->header()->defaultSectionSize(), 233);
    EXPECT_FALSE(list->rootIsDecorated());
    ASSERT_EQ(list->topLevelItemCount(), errors.size());
    for (int i = 0; i < errors.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list->topLevelItem(i)->text(0), errors[i].file);
        EXPECT_EQ(list->topLevelItem(i)->text(1), errors[i].message);
    }
}

TEST(BatchProcessingError, AnEmptyListShowsOnlyTheOkButtonWhichAccepts) {
    batchProcessingError dialog(nullptr, {});
    dialog.setWindowTitle(QStringLiteral("Merge to HDR report"));
    EXPECT_EQ(listOf(dialog)->topLevelItemCount(), 0);
    const auto buttons = dialog.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.front()->text(), QStringLiteral("OK"));
    EXPECT_TRUE(buttons.front()->isDefault());
    dialog.show();
    buttons.front()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Merge to HDR report"));
}

TEST(BatchProcessingError, ALongPathsTipShowsItWhole) {
    const QString path = "/home/someone/pictures/" + QString(40, 'x') + "/the last folder/final.tif";
    batchProcessingError dialog(nullptr, {{path, QStringLiteral("Can't save image")}});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTreeWidgetToolTip* list = listOf(dialog);
    EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
    const QRect cell = list->visualRect(list->model()->index(0, 0));
    ASSERT_TRUE(cell.isValid());
    EXPECT_EQ(list->toolTipAt(cell.center()), path);
    // The message fits its column: no tip there, nor below the rows.
    EXPECT_EQ(list->toolTipAt(list->visualRect(list->model()->index(0, 1)).center()), QString());
    EXPECT_EQ(list->toolTipAt(QPoint(5, list->viewport()->height() - 2)), QString());
}

// A long path or message is read whole by widening the window or a column.
TEST(BatchProcessingError, TheWindowAndItsColumnsCanBeResized) {
    batchProcessingError dialog(nullptr, {{"/photos/" + QString(80, 'x') + ".tif", "Unsupported file type"}});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(dialog.isSizeGripEnabled());
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    dialog.resize(900, 500);
    EXPECT_EQ(dialog.size(), QSize(900, 500));
    dialog.resize(300, 200);
    EXPECT_EQ(dialog.size(), QSize(300, 200));

    QHeaderView* header = listOf(dialog)->header();
    for (int column = 0; column < 2; ++column)
        EXPECT_EQ(header->sectionResizeMode(column), QHeaderView::Interactive) << column;
    header->resizeSection(0, 600);
    EXPECT_EQ(header->sectionSize(0), 600);
}

// What a cell shows: the runs of text painted inside it, in painting order.
QString shownIn(QTreeWidgetToolTip& list, const QModelIndex& index) {
    const QRect cell = list.visualRect(index);
    QString shown;
    for (const auto& run : vov_test::paintedTexts(*list.viewport()))
        if (cell.contains(run.at.toPoint())) shown += run.text;
    return shown;
}

QString withoutBlanks(QString text) { return text.remove(' '); }

// At the window's own size a long path (one word to the layout) and a long
// system message wrap in their row and show whole, with the whole text as
// the tip too; a short row keeps one line, and the rows follow a wider
// window.
TEST(BatchProcessingError, ALongPathAndALongMessageShowWholeAtTheOwnSize) {
    const QString path = "/home/someone/pictures/" + QString(50, 'x') + "/holiday-2026/IMG_0042.CR2";
    const QString message = QStringLiteral(
        "Can't write the file '/home/someone/merged/IMG_0042.tif': No space left on device. Free some space "
        "on the drive that holds the output folder, or choose another output folder, and run it again.");
    batchProcessingError dialog(nullptr, {{path, message}, {"/photos/a.jpg", "Unsupported file type"}});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.size(), QSize(484, 313));

    QTreeWidgetToolTip* list = listOf(dialog);
    const int oneLine = QFontMetrics(list->font()).height();
    const QString texts[] = {path, message};
    for (int column = 0; column < 2; ++column) {
        SCOPED_TRACE(column);
        const QModelIndex index = list->model()->index(0, column);
        const QRect cell = list->visualRect(index);
        ASSERT_TRUE(cell.isValid());
        EXPECT_GE(cell.height(), 3 * oneLine) << "the text wraps at this size";
        EXPECT_LE(cell.bottom(), list->viewport()->height()) << "within the window";
        const QString shown = shownIn(*list, index);
        EXPECT_EQ(withoutBlanks(shown), withoutBlanks(texts[column])) << shown.toStdString();
        EXPECT_EQ(list->toolTipAt(cell.center()), texts[column]);
    }
    EXPECT_EQ(shownIn(*list, list->model()->index(1, 1)), "Unsupported file type");
    EXPECT_LT(list->visualRect(list->model()->index(1, 1)).height(), 2 * oneLine);

    const int tall = list->visualRect(list->model()->index(0, 1)).height();
    dialog.resize(1600, 313);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_LT(list->visualRect(list->model()->index(0, 1)).height(), tall);
    EXPECT_EQ(withoutBlanks(shownIn(*list, list->model()->index(0, 1))), withoutBlanks(message));
}

TEST(BatchProcessingError, RussianReachesTitleAndHeaders) {
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/translations/translations/ru_RU.qm")));
    QCoreApplication::installTranslator(&translator);
    {
        batchProcessingError dialog(nullptr, {});
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Пакетная обработка"));
        QTreeWidgetToolTip* list = listOf(dialog);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Исходный файл"));
        EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Сообщение об ошибке"));
    }
    QCoreApplication::removeTranslator(&translator);
}

// The summary (a cancel, the results written) stands on the OK button's
// row, to its left; without one the row is the OK button alone.
TEST(BatchProcessingError, TheSummaryStandsBesideTheOkButton) {
    batchProcessingError dialog(nullptr, {{"/photos/a.jpg", "Unsupported file type"}});
    const QString text = "Cancelled: 12 of 120 results were written.";
    dialog.setSummary(text);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QLabel* shown = nullptr;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->text() == text && label->isVisible()) shown = label;
    ASSERT_NE(shown, nullptr);
    auto* ok = dialog.findChild<QPushButton*>("pushButtonOk");
    const QRect summary(shown->mapTo(&dialog, QPoint()), shown->size());
    const QRect button(ok->mapTo(&dialog, QPoint()), ok->size());
    EXPECT_LT(summary.right(), button.left());
    EXPECT_TRUE(summary.center().y() >= button.top() && summary.center().y() <= button.bottom());
    EXPECT_GT(summary.top(), listOf(dialog)->geometry().bottom());
}

}  // namespace
