/*
 * Reads an image's metadata into a two-column item model shown in the form's tree view. Each load
 * clears the model and adds one top row per format block, with its tags or history entries as
 * children. It then resets the view's model, column widths, spans and expansion, and drops empty
 * blocks. Resize and show split the width in half, and sectionResized corrects drags of the first
 * divider while it is detached from the header.
 */
#include "ui/window/c_meta_data.h"

#include <QHeaderView>
#include <QLayout>
#include <QTreeView>

#include <exception>
#include <memory>
#include <string>

#include "core/facade/doraravovoz.h"
#include "core/document/history_ex.h"
#include "core/metadata/image_metadata.h"
#include "core/records/operation_type.h"
#include "ui_c_meta_data.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_history.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta/meta_adapter_rational.h"
#include "vivirovar/meta/meta_adapter_string.h"

namespace {

// Matched against block names without regard to case, both to parse history and to span its rows.
const char* const kHistoryBlock = "Operations History";
const int kDecimals = 3;

// Every cell is read-only; its tool tip repeats its text unless tip is false.
QStandardItem* row(const QString& text, bool tip = true) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    if (tip) item->setToolTip(text);
    return item;
}

// set_float_precision rewrites a wide string in place, hence the round trip.
QString precise(const QString& text) {
    std::wstring rewritten = text.toStdWString();
    _history_ex::set_float_precision(kDecimals, rewritten);
    return QString::fromStdWString(rewritten);
}

}  // namespace

cMetaData::cMetaData(QWidget* parent, Qt::WindowFlags f)
    : QWidget(parent, f), m_ui(std::make_unique<Ui::Metadata>()) {
    m_ui->setupUi(this);
    if (layout()) layout()->setSpacing(0);
    m_ui->gridLayout->setContentsMargins(0, 0, 0, 0);
    m_ui->treeView->header()->setMinimumSectionSize(100);
    connect(m_ui->treeView->header(), &QHeaderView::sectionResized, this, &cMetaData::sectionResized);
    m_tree_width = m_ui->treeView->width();
}

cMetaData::~cMetaData() {
    // The view lets go of the model before the model, a member, goes.
    m_ui->treeView->setModel(nullptr);
}

QTreeView* cMetaData::treeView() const { return m_ui->treeView; }

void cMetaData::load(const _historic_image& image) {
    vov::image::_internal_image_meta meta(1, 1, -1.f);
    // The model is cleared only after the state gave its metadata, so a failure leaves the panel
    // as it was.
    if (!_image_metadata::set_meta(image, &meta)) return;
    m_model.clear();
    loadMetadata(&meta);
}

void cMetaData::loadMetadata(const QString& path) {
    // Cleared before reading, so a reader that throws or returns nothing leaves the panel empty.
    m_model.clear();
    vov::image::_generic_image_meta* read = nullptr;
    _doraravovoz::instance()->get_image_metadata(path, &read);
    const std::unique_ptr<vov::image::_generic_image_meta> meta(read);
    if (meta) loadMetadata(meta.get());
}

void cMetaData::loadMetadata(const vov::image::_generic_image_meta* meta) {
    const auto& blocks = meta->get_format_blocks();
    int r = 0;
    for (const auto& [name, tags] : blocks) {
        QStandardItem* block = row(QString::fromLatin1(name));
        m_model.setItem(r++, 0, block);
        // Decided once per block from its name: history tags become entry subtrees, the others one
        // name and value row each.
        const bool history = QString::fromLatin1(name).compare(kHistoryBlock, Qt::CaseInsensitive) == 0;
        for (const auto& [tagName, tag] : tags) {
            if (history)
                getHistory(block, tag);
            else
                block->appendRow({row(QString::fromLatin1(tagName)), row(getValue(tag))});
        }
    }
    // Set after the rows, since clear() also removes the header labels.
    m_model.setHorizontalHeaderLabels({tr("Tag Name"), tr("Tag Value")});
    m_ui->treeView->setModel(&m_model);
    setColsWidth();
    m_ui->treeView->header()->setStretchLastSection(true);
    m_ui->treeView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Runs after filling, so a history block whose every tag was refused goes as well.
    deleteEmptyItems();
    // History rows have no value: their texts may use the whole width.
    for (int r = 0; r < m_model.rowCount(); ++r)
        if (m_model.item(r)->text().compare(kHistoryBlock, Qt::CaseInsensitive) == 0)
            spanFirstColumn(m_model.index(r, 0));
    m_ui->treeView->setRootIsDecorated(false);
    m_ui->treeView->expandAll();
}

void cMetaData::spanFirstColumn(const QModelIndex& parent) {
    // Recurses through every depth, so operation rows under an entry and steps under a recipe span
    // too.
    for (int r = 0; r < m_model.rowCount(parent); ++r) {
        m_ui->treeView->setFirstColumnSpanned(r, parent, true);
        spanFirstColumn(m_model.index(r, 0, parent));
    }
}

void cMetaData::clear() {
    m_model.clear();
    m_ui->treeView->setModel(&m_model);
}

QString cMetaData::getValue(const vov::image::_meta_tag& tag) {
    // The first reader that takes the tag gives its text; a refusal passes
    // the tag on to the next.
    try {
        // The readers' order decides the text of a tag that more than one of them would take.
        return QString("%1").arg(qlonglong(vov::image::_meta_tag_read_int::get(tag)), 0, 10);
    } catch (const std::exception&) {
    }
    try {
        return QString("%1").arg(double(vov::image::_meta_tag_read_float::get(tag)), 0, 'g', 6);
    } catch (const std::exception&) {
    }
    try {
        return QString::fromLatin1(vov::image::_meta_tag_read_string::get(tag));
    } catch (const std::exception&) {
    }
    try {
        const vov::image::_rational value = vov::image::_meta_tag_read_rational::get(tag);
        return QString("%1/%2").arg(qlonglong(value.numerator)).arg(qulonglong(value.denominator));
    } catch (const std::exception&) {
    }
    return QString();
}

void cMetaData::getHistory(QStandardItem* blockRow, const vov::image::_meta_tag& tag) {
    // The recipe operation's display name, both the text check_auto_adjustment looks for and the
    // label of the recipe row.
    const QString recipe = vov::ui::common_types::_operation_type().name(vov::ui::common_types::_operation_type::OT_RECIPE);
    std::unique_ptr<_history_ex> record;
    try {
        record = std::make_unique<_history_ex>(vov::image::_meta_tag_read_history::get(tag));
    } catch (const std::exception&) {
        // A tag that holds no history record was written elsewhere: the
        // panel shows the entries it can read and goes on.
        return;
    }
    // The entry's date and time heads its operations and carries no tool tip.
    QStandardItem* entry = row(QString::fromStdWString(record->get_datetime()), false);
    blockRow->appendRow(entry);
    for (const std::wstring& op : record->get_operations()) {
        const QString text = QString::fromStdWString(op);
        std::vector<QString> steps;
        if (check_auto_adjustment(text, recipe, steps)) {
            QStandardItem* recipeRow = row(recipe);
            entry->appendRow(recipeRow);
            for (const QString& step : steps) recipeRow->appendRow(row(precise(step)));
        } else {
            entry->appendRow(row(precise(text)));
        }
    }
}

bool cMetaData::check_auto_adjustment(const QString& text, const QString& name, std::vector<QString>& steps) {
    const qsizetype open = text.indexOf('(');
    const qsizetype close = text.lastIndexOf(')');
    // A text without '(' or starting with it is no match, and steps stay untouched. Example: in
    // "Recipe (Contrast(1.200)/Gamma(2.2))" the '(' is at 7 and left(6) is "Recipe", so the steps
    // are "Contrast(1.200)" and "Gamma(2.2)".
    if (open < 1 || text.left(open - 1).compare(name, Qt::CaseInsensitive) != 0) return false;
    steps.clear();
    const QString inner = (open >= 0 && close > open ? text.mid(open + 1, close - open - 1) : QString()) + '/';
    qsizetype start = 0;
    // The appended '/' closes the last part; empty parentheses leave "/", whose slash at 0 ends
    // the loop with no steps.
    for (qsizetype slash = inner.indexOf('/', start); slash > 0; slash = inner.indexOf('/', start)) {
        steps.push_back(inner.mid(start, slash - start));
        start = slash + 1;
    }
    return true;
}

void cMetaData::deleteEmptyItems() {
    // Only top-level rows are checked; the index advances only when a row stays, because a removal
    // shifts the rest up.
    for (int r = 0; r < m_model.rowCount();) {
        if (m_model.item(r, 0) && !m_model.item(r, 0)->hasChildren())
            m_model.removeRow(r);
        else
            ++r;
    }
}

void cMetaData::setColsWidth() {
    const int w = m_ui->treeView->width();
    m_tree_width = w;
    // The panel's own sizing is no drag of the divider: the rule that keeps
    // the value column visible stays out of it.
    QHeaderView* header = m_ui->treeView->header();
    disconnect(header, &QHeaderView::sectionResized, this, &cMetaData::sectionResized);
    // Each column gets half the width less 2, for example 198 and 198 for a 400-pixel tree.
    m_ui->treeView->setColumnWidth(0, w / 2 - 2);
    m_ui->treeView->setColumnWidth(1, w / 2 - 2);
    connect(header, &QHeaderView::sectionResized, this, &cMetaData::sectionResized);
}

void cMetaData::sectionResized(int logicalIndex, int oldSize, int newSize) {
    QHeaderView* header = m_ui->treeView->header();
    disconnect(header, &QHeaderView::sectionResized, this, &cMetaData::sectionResized);
    // Only drags of the first divider are handled.
    if (header && logicalIndex == 0) {
        const int minimum = header->minimumSectionSize();
        // With tree width 400 and minimum 100, dragging column 0 to 320 leaves 80, so column 1
        // becomes 100 and column 0 becomes 296.
        if (m_tree_width - m_ui->treeView->columnWidth(0) < minimum) {
            m_ui->treeView->setColumnWidth(1, minimum);
            m_ui->treeView->setColumnWidth(0, m_tree_width - minimum - 4);
        } else {
            // Otherwise column 1 gives up what column 0 gained plus 2: column 0 going from 198 to
            // 228 takes column 1 from 198 to 166.
            m_ui->treeView->setColumnWidth(1, m_ui->treeView->columnWidth(1) - (newSize - oldSize) - 2);
        }
    }
    connect(header, &QHeaderView::sectionResized, this, &cMetaData::sectionResized);
}

void cMetaData::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new panel size splits the columns in half again and records the width.
    setColsWidth();
}

void cMetaData::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setColsWidth();
}
