// The batch report: one row per failure, file and message in the order they
// came, texts of any script intact; translated headers and title.

#include "ui/batch_processing_error.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTranslator>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Finds the report's tree by object name; null when absent, which the tests check before use.
QTreeWidget* listOf(const batchProcessingError& dialog) {
    return dialog.findChild<QTreeWidget*>("errorList");
}

}  // namespace

TEST(BatchProcessingError, ListsEachFailureWithItsMessageInOrder) {
    // The first and third records name the same file, so repeats must stay separate rows in their
    // order; the Cyrillic path and message check that texts of any script pass through unchanged.
    const QList<_batch_processor::errorBatchProcessor> errors = {
        {QStringLiteral("/photos/a.jpg"), QStringLiteral("Unsupported file type")},
        {QStringLiteral("/фото/закат №2.tif"), QStringLiteral("Не удалось прочитать файл")},
        {QStringLiteral("/photos/a.jpg"), QStringLiteral("Merge images must all be of the same size")},
    };
    batchProcessingError dialog(nullptr, errors);
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Batch processing report"));

    QTreeWidget* list = listOf(dialog);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->columnCount(), 2);
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("File"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Message"));
    // One top-level row per record, none merged or dropped.
    ASSERT_EQ(list->topLevelItemCount(), errors.size());
    for (int i = 0; i < errors.size(); ++i) {
        // Labels any failure with the row index it happened at.
        SCOPED_TRACE(i);
        EXPECT_EQ(list->topLevelItem(i)->text(0), errors[i].file);
        EXPECT_EQ(list->topLevelItem(i)->text(1), errors[i].message);
    }
}

TEST(BatchProcessingError, CloseEndsTheDialogAndTheCallersTitleStays) {
    batchProcessingError dialog(nullptr, {{QStringLiteral("x.tif"), QStringLiteral("broken")}});
    // Set after construction: the caller's title must survive showing and closing the dialog.
    dialog.setWindowTitle(QStringLiteral("Merge to HDR report"));
    dialog.show();
    // Found without a name: the first button box among the dialog's children.
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    ASSERT_NE(close, nullptr);
    close->click();
    EXPECT_FALSE(dialog.isVisible());
    // Close rejects the dialog rather than accepting it.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Merge to HDR report"));
}

TEST(BatchProcessingError, RussianReachesTitleAndHeaders) {
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/translations/translations/ru_RU.qm")));
    QCoreApplication::installTranslator(&translator);
    {
        // An empty list still builds the headers and title, and gives no rows.
        batchProcessingError dialog(nullptr, {});
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Отчёт о пакетной обработке"));
        QTreeWidget* list = listOf(dialog);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Файл"));
        EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Сообщение"));
        EXPECT_EQ(list->topLevelItemCount(), 0);
    }
    // Removed after the dialog's block ends, so later tests see the English texts.
    QCoreApplication::removeTranslator(&translator);
}
