// quillo-doc: the editor's document loading and saving from the command line.
//   quillo-doc text FILE       the document's plain text as the editor holds it, UTF-8
//   quillo-doc resave IN OUT   IN read as the editor reads it, written as OUT's kind names
//   quillo-doc export NOTE OUT a note (or a folder, as one PDF) as PDF, ODT, HTML, Markdown
//                              or text, by OUT's extension
//   quillo-doc pack | list | unpack ...   packages (quillo-doc-packages.cpp)
//   quillo-doc --help | --version

#include "quillo-doc-packages.h"

#include "export/folderexport.h"
#include "export/noteexport.h"
#include "platform/atomicfile.h"
#include "rtf/rtfreader.h"
#include "store/documentio.h"
#include "store/paths.h"
#include "store/textcodec.h"
#include "version.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdio>
#include <cstring>

namespace {

void Fail(const QString &message) {
    std::fprintf(stderr, "quillo-doc: %s\n", message.toUtf8().constData());
}

int Usage() {
    Fail(QStringLiteral("использование: quillo-doc text ФАЙЛ | quillo-doc resave ИЗ В | "
                        "quillo-doc export ЗАМЕТКА ФАЙЛ | quillo-doc pack [--force] ЭЛЕМЕНТ "
                        "ПАКЕТ.QPK | quillo-doc list ПАКЕТ | "
                        "quillo-doc unpack ПАКЕТ ПАПКА [ЭЛЕМЕНТ...]"));
    return 2;
}

int Print(const char *text) {
    std::fputs(text, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int Help() {
    return Print(
        "использование: quillo-doc text ФАЙЛ | quillo-doc resave ИЗ В | export | pack | list |\n"
        "               unpack | --help | --version\n"
        "Читает и пишет документы по правилам редактора Quillo, без окна.\n"
        "  text ФАЙЛ    вывести текст документа в UTF-8\n"
        "  resave ИЗ В  прочитать ИЗ как редактор и записать в В: RTF для имён на .rtf и\n"
        "               .zotix, простой текст для остальных (в кодировке и с концами строк\n"
        "               исходного простого текста)\n"
        "  export ЗАМЕТКА ФАЙЛ\n"
        "               записать заметку в ФАЙЛ: PDF, ODT, HTML, Markdown или текст, по\n"
        "               расширению (.pdf, .odt, .html, .md, .txt); папка целиком\n"
        "               записывается в один PDF, каждая заметка с новой страницы\n"
        "  pack [--force] ЭЛЕМЕНТ ПАКЕТ.QPK\n"
        "                                  упаковать папку или документ в пакет (ZIP);\n"
        "                                  существующий пакет заменяется только с --force\n"
        "  list ПАКЕТ                      имена элементов пакета и их размеры в байтах\n"
        "  unpack ПАКЕТ ПАПКА [ЭЛЕМЕНТ...] распаковать все или названные элементы в ПАПКУ;\n"
        "               файлы там не заменяются, небезопасные имена отклоняются\n"
        "  --help       показать эту справку\n"
        "  --version    показать версию\n"
        "Код выхода: 0 успех, 1 файл не прочитан или не записан, 2 неверная командная строка.\n");
}

// A loaded document and, for plain text, the form it was stored in.
struct Loaded {
    bool rich = false;
    PlainText plain;
    QByteArray lineEnding = "\n";
};

bool Load(const QString &path, QTextDocument *doc, Loaded *loaded) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(QStringLiteral("не удалось открыть %1: %2").arg(path, file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        Fail(QStringLiteral("не удалось прочитать %1: %2").arg(path, file.errorString()));
        return false;
    }
    doc->setUndoRedoEnabled(false);
    if (LooksLikeRtf(bytes)) {
        QString error;
        if (!ReadRtf(bytes, doc, &error)) {
            Fail(QStringLiteral("не удалось прочитать %1: %2").arg(path, error));
            return false;
        }
        loaded->rich = true;
        return true;
    }
    loaded->plain = DecodePlainText(bytes);
    loaded->lineEnding = DominantLineEnding(loaded->plain.text);
    doc->setPlainText(WithLineFeeds(loaded->plain.text));
    return true;
}

int Text(const QString &path) {
    QTextDocument doc;
    Loaded loaded;
    if (!Load(path, &doc, &loaded))
        return 1;
    QByteArray out = doc.toPlainText().toUtf8();
    out.append('\n');
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int Resave(const QString &in, const QString &out) {
    QTextDocument doc;
    Loaded loaded;
    if (!Load(in, &doc, &loaded))
        return 1;
    // Plain text goes out in the form it came in; rich text read as RTF gives UTF-8.
    DocumentFileState form;
    if (!loaded.rich) {
        form.encoding = loaded.plain.encoding;
        form.bom = loaded.plain.bom;
        form.lineEnding = loaded.lineEnding;
    }
    QString error;
    if (!WriteFileAtomically(out, DocumentFileBytes(&doc, DocumentKindOf(out), form), &error)) {
        Fail(QStringLiteral("не удалось записать %1: %2").arg(out, error));
        return 1;
    }
    return 0;
}

int Export(const QString &note, const QString &out) {
    const std::optional<ExportKind> kind = ExportKindOf(out);
    if (!kind) {
        Fail(QStringLiteral("%1: расширение должно быть .pdf, .odt, .html, .md или .txt").arg(out));
        return 2;
    }
    QString error;
    if (QFileInfo(note).isDir()) {
        if (*kind != ExportKind::Pdf) {
            Fail(QStringLiteral("папка записывается только в PDF"));
            return 2;
        }
        QStringList skipped;
        const bool written = ExportFolderPdf(note, out, PageSetup(), &error, &skipped);
        for (const QString &line : skipped)
            Fail(QStringLiteral("пропущено %1").arg(line));
        if (!written) {
            Fail(QStringLiteral("не удалось записать %1: %2").arg(out, error));
            return 1;
        }
        return 0;
    }
    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    DocumentFileState state;
    if (!LoadDocumentFile(note, &doc, &state, &error)) {
        Fail(QStringLiteral("не удалось прочитать %1: %2").arg(note, error));
        return 1;
    }
    // The document read here is the tool's own: it is made ready in place, not copied.
    PrepareForExport(&doc);
    QByteArray bytes;
    if (!ExportedBytes(&doc, *kind, PageSetup(), &bytes)) {
        Fail(QStringLiteral("не удалось составить %1").arg(out));
        return 1;
    }
    if (!WriteFileAtomically(out, bytes, &error)) {
        Fail(QStringLiteral("не удалось записать %1: %2").arg(out, error));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
        return Help();
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return Print("quillo-doc (Quillo) " QUILLO_VERSION_STRING "\n");
    // A tool for the command line: no display needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (const int status = PackageCommand(argc, argv); status >= 0)
        return status;
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("text"))
        return Text(args.at(2));
    if (args.size() == 4 && args.at(1) == QLatin1String("resave"))
        return Resave(args.at(2), args.at(3));
    if (args.size() == 4 && args.at(1) == QLatin1String("export"))
        return Export(args.at(2), args.at(3));
    return Usage();
}
