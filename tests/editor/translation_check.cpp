// The editor's texts against its Russian translation, through Qt's lupdate:
//
//   arozezor_translation_check <lupdate> <source tree> <ts file>
//       lists every text of the editor's sources (ui/, task/, core/,
//       helpers/) that the .ts file has no finished translation for, every
//       entry of the .ts file that no source has any more, and every text
//       lupdate cannot place in a context; fails when it lists any (the
//       ctest entry editor.translation_complete).
//   arozezor_translation_check --update <lupdate> <source tree> <ts file>
//       brings the .ts file up to date with the sources: new texts are added
//       unfinished, for a translator to finish, and entries no source has
//       any more are dropped (the build's target update_translation).
//
// A source file may translate its texts through a helper of its own that
// states the context once:
//
//   QString tr(const char* text) { return QCoreApplication::translate("context", text); }
//   QString tr(const char* text) { return MainWindow::tr(text); }
//   const auto tr = [](const char* text) { return QCoreApplication::translate("context", text); };
//   #define TR(text) QT_TRANSLATE_NOOP("context", text)
//
// lupdate knows none of them: it takes such a call for the enclosing class's
// tr(), or finds no context and leaves the text out. So lupdate reads a copy
// of the sources in which each call of a file's helper on a literal names
// the helper's context itself. A helper inside a class that translates with
// a tr() of its own is not reached by the class's calls, which C++ sends to
// the class's tr(); such a file keeps the two apart by name.
//
// A text that is deliberately the same in Russian (a format's name) has a
// finished translation equal to its source.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QXmlStreamReader>

#include <cstdio>
#include <optional>
#include <tuple>

namespace {

// The folders of the editor's sources, as lupdate reads them.
const char* const kSourceFolders[] = {"ui", "task", "core", "helpers"};

// What a call of a file's own translating helper becomes for lupdate: its
// name and the opening of the call with the context stated.
struct helperCall {
    QString name;
    QString opening;
};

// The file's translating helpers (see the head of this file).
QList<helperCall> helpersOf(const QString& source) {
    static const QRegularExpression function(
        R"((\w+)\s*(?:=\s*\[\]\s*)?\(\s*const\s+char\s*\*\s*(\w+)\s*\)\s*(?:->\s*QString\s*)?\{\s*return\s+)"
        R"((?:QCoreApplication::translate\(\s*("[^"]*")\s*,\s*\2\s*\)|([\w:]+)::tr\(\s*\2\s*\))\s*;\s*\})");
    static const QRegularExpression macro(
        R"(#\s*define\s+(\w+)\(\s*(\w+)\s*\)\s+QT_TRANSLATE_NOOP\(\s*("[^"]*")\s*,\s*\2\s*\))");
    QList<helperCall> helpers;
    for (auto it = function.globalMatch(source); it.hasNext();) {
        const auto m = it.next();
        helpers.append({m.captured(1), m.captured(3).isEmpty()
                                           ? m.captured(4) + QStringLiteral("::tr(")
                                           : QStringLiteral("QCoreApplication::translate(%1, ").arg(m.captured(3))});
    }
    for (auto it = macro.globalMatch(source); it.hasNext();) {
        const auto m = it.next();
        helpers.append({m.captured(1), QStringLiteral("QT_TRANSLATE_NOOP(%1, ").arg(m.captured(3))});
    }
    return helpers;
}

// The source with each call of its helpers on a literal naming the context;
// the lines stay where they were, so lupdate's messages name the real lines.
QString withContextsStated(QString source) {
    for (const helperCall& helper : helpersOf(source)) {
        const QRegularExpression call(QStringLiteral(R"((?<![\w:.>])%1\s*\((?=\s*"))")
                                          .arg(QRegularExpression::escape(helper.name)));
        source.replace(call, helper.opening);
    }
    return source;
}

bool copySources(const QString& root, const QString& copy) {
    for (const char* folder : kSourceFolders) {
        QDirIterator it(QDir(root).filePath(QLatin1String(folder)), {"*.cpp", "*.h", "*.ui"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString target = QDir(copy).filePath(QDir(root).relativeFilePath(path));
            QFile in(path);
            QFile out(target);
            if (!QDir().mkpath(QFileInfo(target).path()) || !in.open(QIODevice::ReadOnly) ||
                !out.open(QIODevice::WriteOnly)) {
                std::fprintf(stderr, "Cannot copy %s into %s\n", qPrintable(path), qPrintable(target));
                return false;
            }
            QByteArray bytes = in.readAll();
            if (!path.endsWith(QLatin1String(".ui")))
                bytes = withContextsStated(QString::fromUtf8(bytes)).toUtf8();
            if (out.write(bytes) != bytes.size()) return false;
        }
    }
    return true;
}

// Runs lupdate over the copy of the sources into `ts`; returns its messages,
// the copy's paths turned back into the sources', or nothing when it failed.
std::optional<QStringList> runLupdate(const QString& lupdate, const QString& copy, const QString& root,
                                      const QString& ts, const QStringList& options) {
    QStringList arguments{QStringLiteral("-I"), copy, QStringLiteral("-locations"), QStringLiteral("none")};
    arguments += options;
    for (const char* folder : kSourceFolders) arguments.append(QDir(copy).filePath(QLatin1String(folder)));
    arguments += {QStringLiteral("-ts"), ts};
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(lupdate, arguments);
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n%s", qPrintable(lupdate), qPrintable(process.errorString()),
                     process.readAll().constData());
        return std::nullopt;
    }
    QString output = QString::fromLocal8Bit(process.readAll());
    output.replace(QDir(copy).absolutePath(), QDir(root).absolutePath());
    return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A message of a .ts file: its context, its source text and its
// disambiguation.
struct tsEntry {
    bool finished = false;
    bool live = false;  // neither obsolete nor vanished
};
using tsKey = std::tuple<QString, QString, QString>;

// The messages of a .ts file; nothing when it cannot be read.
std::optional<QMap<tsKey, tsEntry>> readTs(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Cannot read %s\n", qPrintable(path));
        return std::nullopt;
    }
    QMap<tsKey, tsEntry> entries;
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    QString comment;
    tsEntry entry;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto name = xml.name();
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            source.clear();
            comment.clear();
            entry = {};
        } else if (name == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (name == QLatin1String("comment")) {
            comment = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            const auto type = xml.attributes().value(QLatin1String("type")).toString();
            entry.live = type != QLatin1String("obsolete") && type != QLatin1String("vanished");
            // Finished, and every text given: the translation's, or each of
            // its plural forms.
            bool given = true;
            bool plain = true;
            QString text;
            while (!(xml.isEndElement() && xml.name() == QLatin1String("translation")) && !xml.atEnd()) {
                xml.readNext();
                if (xml.isCharacters()) text += xml.text();
                if (xml.isStartElement() && xml.name() == QLatin1String("numerusform")) {
                    plain = false;
                    if (xml.readElementText().isEmpty()) given = false;
                }
            }
            if (plain) given = !text.isEmpty();
            entry.finished = type.isEmpty() && given;
            entries.insert({context, source, comment}, entry);
        }
    }
    if (xml.hasError()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(xml.errorString()));
        return std::nullopt;
    }
    return entries;
}

QString shown(const tsKey& key) {
    QString text = std::get<1>(key);
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    QString line = QStringLiteral("  %1: \"%2\"").arg(std::get<0>(key), text);
    if (!std::get<2>(key).isEmpty()) line += QStringLiteral(" (%1)").arg(std::get<2>(key));
    return line;
}

// lupdate's messages about texts it cannot place in a context.
QStringList unplaced(const QStringList& messages) {
    QStringList found;
    for (const QString& line : messages)
        if (line.contains(QLatin1String("cannot be called without context")) ||
            line.contains(QLatin1String("lacks Q_OBJECT macro")))
            found.append(QStringLiteral("  ") + line.trimmed());
    return found;
}

void print(const char* heading, const QStringList& lines) {
    if (lines.isEmpty()) return;
    std::printf("%s\n%s\n", heading, qPrintable(lines.join(QLatin1Char('\n'))));
}

int check(const QString& lupdate, const QString& root, const QString& ts, const QString& work) {
    const QString found = QDir(work).filePath(QStringLiteral("found.ts"));
    const auto messages = runLupdate(lupdate, QDir(work).filePath(QStringLiteral("src")), root, found, {});
    if (!messages) return 2;
    const auto texts = readTs(found);
    const auto translation = readTs(ts);
    if (!texts || !translation) return 2;

    QStringList missing;
    for (auto it = texts->cbegin(); it != texts->cend(); ++it) {
        const auto translated = translation->constFind(it.key());
        if (translated == translation->cend() || !translated->finished) missing.append(shown(it.key()));
    }
    QStringList stale;
    for (auto it = translation->cbegin(); it != translation->cend(); ++it)
        if (it->live && !texts->contains(it.key())) stale.append(shown(it.key()));
    const QStringList lost = unplaced(*messages);

    print("Texts of the sources without a finished translation in the .ts file:", missing);
    print("Entries of the .ts file that no source has any more (drop them):", stale);
    print("Texts lupdate cannot place in a context (translate them in a class with tr(), "
          "through QCoreApplication::translate or a helper this check knows):",
          lost);
    if (!missing.isEmpty() || !stale.isEmpty() || !lost.isEmpty()) {
        std::printf("Translate the texts in %s; the build's target update_translation adds the new ones "
                    "and drops those no source has.\n",
                    qPrintable(ts));
        return 1;
    }
    std::printf("%s translates all %lld texts of the sources\n", qPrintable(QFileInfo(ts).fileName()),
                static_cast<long long>(texts->size()));
    return 0;
}

int update(const QString& lupdate, const QString& root, const QString& ts, const QString& work) {
    const QString copy = QDir(work).filePath(QFileInfo(ts).fileName());
    if (!QFile::copy(ts, copy)) {
        std::fprintf(stderr, "Cannot copy %s\n", qPrintable(ts));
        return 2;
    }
    const auto messages = runLupdate(lupdate, QDir(work).filePath(QStringLiteral("src")), root, copy,
                                     {QStringLiteral("-no-obsolete")});
    if (!messages) return 2;
    std::printf("%s\n", qPrintable(messages->join(QLatin1Char('\n'))));
    QFile target(ts);
    QFile updated(copy);
    if (!updated.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        target.write(updated.readAll()) != updated.size()) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(ts));
        return 2;
    }
    print("Texts lupdate cannot place in a context:", unplaced(*messages));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool updating = arguments.value(0) == QLatin1String("--update");
    if (updating) arguments.removeFirst();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "Usage: %s [--update] <lupdate> <source tree> <ts file>\n", argv[0]);
        return 2;
    }
    const QString& lupdate = arguments[0];
    const QString root = QDir(arguments[1]).absolutePath();
    const QString ts = QFileInfo(arguments[2]).absoluteFilePath();
    QTemporaryDir work;
    if (!work.isValid() || !copySources(root, QDir(work.path()).filePath(QStringLiteral("src")))) return 2;
    return updating ? update(lupdate, root, ts, work.path()) : check(lupdate, root, ts, work.path());
}
