#include "ui/application/application.h"

#include <QFileOpenEvent>

namespace {
// Posted to the application when the first path of a batch arrives; by the
// time it is delivered, every path the desktop sent together is collected.
constexpr QEvent::Type kHandOverEvent = static_cast<QEvent::Type>(6666);
}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

QStringList Application::popFileNames() {
    QStringList files;
    files.swap(m_files);
    return files;
}

bool Application::event(QEvent* e) {
    if (e->type() == QEvent::FileOpen) {
        if (m_files.isEmpty()) QCoreApplication::postEvent(this, new QEvent(kHandOverEvent));
        m_files.append(static_cast<QFileOpenEvent*>(e)->file());
        return true;
    }
    if (e->type() == kHandOverEvent) emit exportFinished(popFileNames());
    return QApplication::event(e);
}
