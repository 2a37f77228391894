// Another program on the system clipboard, for the clipboard helper's
// tests under Xvfb: puts its argument on the clipboard as text, prints
// "ready" once it owns the clipboard, and serves the text until it is
// killed (or after a minute).

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) return 2;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QString::fromLocal8Bit(argv[1]), QClipboard::Clipboard);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!clipboard->ownsClipboard()) return;
        std::printf("ready\n");
        std::fflush(stdout);
        poll.stop();
    });
    poll.start(20);
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return app.exec();
}
