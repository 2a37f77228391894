#pragma once
// Test support: running the editor's real program (built beside the tests)
// and collecting its exit code and what it printed.

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

namespace editor_test {

struct ProgramRun {
    int exitCode = -1000;  // -1000: did not start or end normally
    QString errors;        // standard error
};

// Suppressions for the leak checker of the (sanitised) program: the
// process-wide allocations of Qt, fontconfig and D-Bus that the test
// program's own entry point also suppresses. The file's name has no blank
// (the default name would carry the application's name, "REV Arozezor"):
// the sanitiser's options are separated by blanks.
inline QString leakSuppressionsFile() {
    static QTemporaryFile file(QDir::tempPath() + "/arozezor-leaks-XXXXXX.supp");
    if (!file.isOpen() && file.open()) {
        file.write("leak:libfontconfig.so\nleak:libQt6Gui.so\nleak:libQt6Core.so\nleak:libdbus-1.so\n");
        file.flush();
    }
    return file.fileName();
}

// Runs `program` (the editor's real program, here or where a test laid it
// out) with `args` in `env` and waits up to `timeoutMs`.
inline ProgramRun runProgram(const QString& program, const QStringList& args, QProcessEnvironment env,
                             int timeoutMs) {
    env.insert("LSAN_OPTIONS", "suppressions=" + leakSuppressionsFile());
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    ProgramRun run;
    if (!process.waitForStarted(30000)) return run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    if (process.exitStatus() == QProcess::NormalExit) run.exitCode = process.exitCode();
    return run;
}

// Runs the editor built beside the tests with the arguments in `env` (the
// test's own environment, HOME included, unless changed) and waits up to
// `timeoutMs`.
inline ProgramRun runEditor(const QStringList& args, QProcessEnvironment env = QProcessEnvironment::systemEnvironment(),
                            int timeoutMs = 120000) {
    return runProgram(QStringLiteral(VOV_EDITOR_PROGRAM), args, std::move(env), timeoutMs);
}

}  // namespace editor_test
