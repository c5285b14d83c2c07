// Turns the README into the user guide the installed program opens (its Website item):
// one HTML file, with the pictures it shows linked by their relative paths as in the README.
// Usage: trq-make-user-guide README.md OUTPUT.html

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QTextDocument>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: trq-make-user-guide README.md OUTPUT.html\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "trq-make-user-guide: cannot read %s\n", argv[1]);
        return 1;
    }
    QTextDocument document;
    // Qt's default of 9 points is small in a browser.
    document.setDefaultFont(QFont(QStringLiteral("Sans Serif"), 11));
    document.setMarkdown(QString::fromUtf8(in.readAll()), QTextDocument::MarkdownDialectGitHub);
    document.setMetaInformation(QTextDocument::DocumentTitle,
                                QStringLiteral("TRQ_GMouse user guide"));
    QFile out(QString::fromLocal8Bit(argv[2]));
    // A column a browser window can read, pictures no wider than it.
    QString text = document.toHtml();
    text.replace(QStringLiteral("</style>"),
                 QStringLiteral("body { max-width: 60em; margin: 1em auto; }\n"
                                "img { max-width: 100%; }\n</style>"));
    const QByteArray html = text.toUtf8();
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(html) != html.size() ||
        !out.flush()) {
        std::fprintf(stderr, "trq-make-user-guide: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
