#pragma once
// The metadata panel of the window's "Metadata" dock: a read-only tree of
// the current image's format blocks ("EXIF", "TIFF", "LibRaw", the colour
// space's, ...) under "Tag Name" and "Tag Value", one row per tag with its
// value as text, and for "Operations History" one row per saved opening
// with the operations applied in it, their numbers at three decimals:
//
//   Operations History
//     2026-01-02 03:04:05
//       Brightness(0.500EV)
//       Recipe
//         Contrast(1.200)
//
// Blocks without tags are left out. load() refills it from an image state,
// loadMetadata() from a file or a meta object, clear() empties it.

#include <QStandardItemModel>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QResizeEvent;
class QShowEvent;
class QStandardItem;
class QTreeView;
class _historic_image;

namespace vov::image {
class _generic_image_meta;
class _meta_tag;
}

namespace Ui {
class Metadata;
}

class cMetaData : public QWidget {
    Q_OBJECT
public:
    explicit cMetaData(QWidget* parent = nullptr, Qt::WindowFlags f = {});
    ~cMetaData() override;

    // The state's blocks; the panel keeps what it shows when the state has
    // no image in memory or no metadata.
    void load(const _historic_image& image);
    // The file's metadata; the reader's errors pass on, the panel empty.
    void loadMetadata(const QString& path);
    // The meta's blocks; the caller keeps the meta.
    void loadMetadata(const vov::image::_generic_image_meta* meta);
    // No rows and no header labels until the next load.
    void clear();

    // The tag's first value as text (integer, float with six significant
    // digits, Latin-1 text, or numerator/denominator); empty for any other
    // tag or one that does not read.
    static QString getValue(const vov::image::_meta_tag& tag);
    // True, with `steps` the "/"-separated parts inside the outermost
    // parentheses, when the text before "(" (less the character right
    // before it) is `name`, compared without regard to case.
    static bool check_auto_adjustment(const QString& text, const QString& name, std::vector<QString>& steps);

    QTreeView* treeView() const;
    QStandardItemModel* model() { return &m_model; }

public slots:
    void sectionResized(int logicalIndex, int oldSize, int newSize);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // One entry row and its operation rows; nothing for a tag the history
    // reader refuses.
    void getHistory(QStandardItem* blockRow, const vov::image::_meta_tag& tag);
    void deleteEmptyItems();
    // The rows below parent show their name across both columns.
    void spanFirstColumn(const QModelIndex& parent);
    void setColsWidth();

    std::unique_ptr<Ui::Metadata> m_ui;
    QStandardItemModel m_model;
    int m_tree_width = 0;
};
