#pragma once
// The editor's application object. Besides being the QApplication, it
// collects the files the desktop asks the editor to open (QFileOpenEvent):
// paths that arrive together are handed on in one list, one event-loop turn
// after the first of them, through exportFinished. At launch, main takes the
// collected paths itself with popFileNames().

#include <QApplication>
#include <QStringList>

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    // The paths collected so far; the list is empty afterwards.
    QStringList popFileNames();

signals:
    void exportFinished(QStringList files);

protected:
    bool event(QEvent* e) override;

private:
    QStringList m_files;
};
