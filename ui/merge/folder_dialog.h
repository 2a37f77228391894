#pragma once
// The batch merge's source folder chooser: a tree of the file system's
// folders (no files, no symbolic links) and the number of source images per
// scene, stored under kShotsPerSceneKey when the chooser is accepted.
//
//   const QString folder = folderDialog::getExistingDirectory(start, this);
//   if (folder.isEmpty()) return;   // cancelled

#include <QDialog>
#include <QObject>

#include "ui/dialogs/modal_runner.h"

class QFileSystemModel;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTreeView;
class editValidatorInt;

class folderDialog : public QObject {
    Q_OBJECT
public:
    static const QString kShotsPerSceneKey;
    static constexpr int kMinShotsPerScene = 2;
    static constexpr int kMaxShotsPerScene = 99;

    explicit folderDialog(QWidget* parent);
    ~folderDialog() override;

    // Runs a chooser opened at start; the chosen folder when accepted, else
    // empty.
    static QString getExistingDirectory(const QString& start, QWidget* parent,
                                        modalRunner& runner = modalRunner::standard());

    // The stored number of shots per scene; `fallback` when none is stored
    // or the stored one lies outside the range the chooser accepts (the
    // settings file can be edited by hand).
    static int storedShotsPerScene(int fallback);
};

class folderDialogMac : public QDialog {
    Q_OBJECT
public:
    explicit folderDialogMac(QWidget* parent);
    folderDialogMac(const QString& start, QWidget* parent);
    ~folderDialogMac() override;

    // The current folder of the tree; empty when there is none.
    QString getExistingDirectory() const;

public slots:
    void writeSettings();
    void isValidInput(bool valid);
    void textEdited(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTreeView* m_tree;
    QLabel* m_label;
    editValidatorInt* m_shots;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QFileSystemModel* m_model;
    QSortFilterProxyModel* m_proxy;
};
