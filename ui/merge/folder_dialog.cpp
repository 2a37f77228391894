/*
 * Shows a modal chooser with a tree of the file system's directories and a field for the number of
 * source images per scene, and returns the folder that is current in the tree when the chooser is
 * accepted. folderDialog::getExistingDirectory builds a folderDialogMac, runs it through a
 * modalRunner and reads the tree's current index back through the sort proxy into the file system
 * model. The number is read from QSettings when the chooser is built and written back only on
 * acceptance. storedShotsPerScene gives other code the same stored value, or a fallback when it is
 * missing or out of range.
 */
#include "ui/merge/folder_dialog.h"

#include <QCoreApplication>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>

#include "ui/widgets/edit_validator_int.h"

const QString folderDialog::kShotsPerSceneKey = QStringLiteral("Settings/MergeShotsPerScene");

namespace {

// What the chooser shows when nothing usable is stored.
constexpr int kChooserShotsPerScene = 3;

// Translations are looked up under the context "folderDialogClass" rather than this class's own,
// so the chooser's strings share that context.
QString tr_form(const char* text) { return QCoreApplication::translate("folderDialogClass", text); }

}  // namespace

folderDialog::folderDialog(QWidget* parent) : QObject(parent) {}

folderDialog::~folderDialog() = default;

QString folderDialog::getExistingDirectory(const QString& start, QWidget* parent, modalRunner& runner) {
    folderDialogMac dialog(start, parent);
    // Any result other than Accepted, such as a rejection or a closed window, gives an empty
    // string, which callers read as cancelled.
    if (runner.exec(dialog) != QDialog::Accepted) return QString();
    return dialog.getExistingDirectory();
}

int folderDialog::storedShotsPerScene(int fallback) {
    bool ok = false;
    // toInt clears ok when the key is missing or not a number; a hand-edited 1 or 150 passes toInt
    // but fails the 2..99 check, so fallback is returned.
    const int stored = QSettings().value(kShotsPerSceneKey).toInt(&ok);
    return ok && stored >= kMinShotsPerScene && stored <= kMaxShotsPerScene ? stored : fallback;
}

folderDialogMac::folderDialogMac(QWidget* parent) : folderDialogMac(QString(), parent) {}

folderDialogMac::folderDialogMac(const QString& start, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
    // Connected first, so the shots value is stored whenever accept() runs.
    connect(this, &QDialog::accepted, this, &folderDialogMac::writeSettings);
    setObjectName("folderDialogClass");
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    setWindowTitle(tr_form("Add folder"));

    auto* layout = new QVBoxLayout(this);
    m_tree = new QTreeView(this);
    m_tree->setObjectName("treeView");
    m_tree->setFrameShape(QFrame::Box);
    m_tree->setAllColumnsShowFocus(true);
    m_tree->header()->hide();
    m_tree->setMinimumSize(320, 360);
    layout->addWidget(m_tree);

    auto* row = new QHBoxLayout;
    m_label = new QLabel(tr_form("Number of source images per scene:"), this);
    m_label->setObjectName("label");
    m_shots = new editValidatorInt(this);
    m_shots->setObjectName("lineEdit");
    m_shots->setFixedWidth(30);
    row->addWidget(m_label);
    row->addWidget(m_shots);
    row->addStretch();
    m_ok = new QPushButton(tr_form("OK"), this);
    m_ok->setObjectName("pushButtonOk");
    m_ok->setDefault(true);
    m_cancel = new QPushButton(tr_form("Cancel"), this);
    m_cancel->setObjectName("pushButtonCancel");
    row->addWidget(m_ok);
    row->addWidget(m_cancel);
    layout->addLayout(row);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // storedShotsPerScene already rejects values outside this range, so the initial text always
    // lies within the bounds set here.
    m_shots->setRange(folderDialog::kMinShotsPerScene, folderDialog::kMaxShotsPerScene);
    m_shots->setText(QString::number(folderDialog::storedShotsPerScene(kChooserShotsPerScene)));

    m_model = new QFileSystemModel(this);
    // Only real directories are listed; the dot entries and symbolic links are left out.
    m_model->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    m_model->setRootPath("/");
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    // Sorting happens in the proxy, so every index the view gives must go through mapToSource
    // before the file system model can read it.
    m_proxy->sort(0, Qt::AscendingOrder);
    m_tree->setModel(m_proxy);
    m_tree->setAutoScroll(true);

    // An empty or unknown start gives an invalid index, which leaves the tree with no current
    // folder, and getExistingDirectory then returns an empty string.
    const QModelIndex current = m_proxy->mapFromSource(m_model->index(start));
    m_tree->scrollTo(current);
    auto* selection = new QItemSelectionModel(m_proxy, this);
    QItemSelectionModel* old = m_tree->selectionModel();
    m_tree->setSelectionModel(selection);
    delete old;  // the view's own, replaced and no longer used
    selection->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    for (int column = 1; column < m_proxy->columnCount(); ++column) m_tree->hideColumn(column);
    QCoreApplication::processEvents();
}

folderDialogMac::~folderDialogMac() = default;

QString folderDialogMac::getExistingDirectory() const {
    const QModelIndex current = m_tree->currentIndex();
    if (!current.isValid()) return QString();
    // The current index belongs to the proxy and is mapped to the source model to get the path.
    return m_model->filePath(m_proxy->mapToSource(current));
}

// Stores whatever integer the field holds; text that does not parse is stored as 0, which
// storedShotsPerScene later rejects as out of range.
void folderDialogMac::writeSettings() { QSettings().setValue(folderDialog::kShotsPerSceneKey, m_shots->text().toInt()); }

// OK follows the validity it is given.
void folderDialogMac::isValidInput(bool valid) { m_ok->setEnabled(valid); }

void folderDialogMac::textEdited(const QString&) {
    // The validity signal that follows every edit decides about OK.
}

void folderDialogMac::showEvent(QShowEvent* event) {
    // Scrolling is repeated after the base show handling and pending events, because the
    // constructor's scrollTo ran before the dialog was visible.
    QDialog::showEvent(event);
    QCoreApplication::processEvents();
    const QModelIndex current = m_tree->currentIndex();
    if (current.isValid()) m_tree->scrollTo(current);
}
