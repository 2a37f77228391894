// Writes the licence agreement's text into a PDF document, one A4 page per
// page of text, in the build (make_license_pdf <text> <pdf>). Paragraphs are
// separated by blank lines and reflowed to the page's width; a first line
// standing alone is the title.

#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

// The GUI application object is created before any font or painter is used.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_license_pdf <text> <pdf>\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QStringList paragraphs;
    QString current;
    // Lines are trimmed and joined with single spaces, and a blank or whitespace-only line closes
    // the paragraph: "a", " b", "", "c" yield "a b" and "c".
    for (const QString& line : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) {
            if (!current.isEmpty()) paragraphs.append(current);
            current.clear();
        } else {
            current += (current.isEmpty() ? QString() : QStringLiteral(" ")) + line.trimmed();
        }
    }
    // The last paragraph needs no blank line after it.
    if (!current.isEmpty()) paragraphs.append(current);

    const QString out = QString::fromLocal8Bit(argv[2]);
    {
        QPdfWriter pdf(out);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setResolution(300);
        pdf.setTitle(QStringLiteral("REV Arozezor Licence Agreement"));
        pdf.setCreator(QStringLiteral("REV Arozezor"));
        QPainter painter(&pdf);
        if (!painter.isActive()) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
        const int margin = 250;  // pixels at 300 dpi
        const QRect page(margin, margin, pdf.width() - 2 * margin, pdf.height() - 2 * margin);
        QFont body(QStringLiteral("DejaVu Sans"), 10);
        QFont title = body;
        title.setPointSize(15);
        title.setBold(true);
        int y = page.top();
        for (qsizetype i = 0; i < paragraphs.size(); ++i) {
            // Only the first paragraph gets the 15-point bold title font; the others use the
            // 10-point body font.
            painter.setFont(i == 0 ? title : body);
            // Measured at the full page height only to learn how tall the wrapped paragraph is.
            const QRect box = painter.boundingRect(QRect(page.left(), 0, page.width(), page.height()),
                                                   Qt::TextWordWrap, paragraphs[i]);
            // A paragraph that does not fit below y starts a new page; paragraphs are never split
            // across pages.
            if (y + box.height() > page.bottom()) {
                pdf.newPage();
                y = page.top();
            }
            painter.drawText(QRect(page.left(), y, page.width(), box.height()), Qt::TextWordWrap, paragraphs[i]);
            // One line's height of space follows each paragraph.
            y += box.height() + painter.fontMetrics().height();
        }
    }
    QFile written(out);
    // Exits with 0 only when the output exists and is not empty.
    return written.exists() && written.size() > 0 ? 0 : 1;
}
