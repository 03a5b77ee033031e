// quillo-doc: the editor's document loading and saving from the command line.
//   quillo-doc text FILE       the document's plain text as the editor holds it, UTF-8
//   quillo-doc resave IN OUT   IN read as the editor reads it, written as OUT's kind names
//   quillo-doc export NOTE OUT a note (or a folder, as one PDF) as PDF, ODT, HTML, Markdown
//                              or text, by OUT's extension
//   quillo-doc spell FILE...   the misspelled words of the documents, as the editor marks them
//   quillo-doc pack | list | unpack ...   packages (quillo-doc-packages.cpp)
//   quillo-doc search [--case] [--word] [--folder DIR] QUERY
//                              every line of the notes that holds QUERY, as PATH:LINE: TEXT
//   quillo-doc history NOTE [--show N | --restore N]   the note's kept versions
//   quillo-doc --help | --version

#include "quillo-doc-packages.h"

#include "export/folderexport.h"
#include "export/noteexport.h"
#include "history/notehistory.h"
#include "platform/atomicfile.h"
#include "platform/nativepath.h"
#include "rtf/rtfreader.h"
#include "search/textsearch.h"
#include "spelling/personaldictionary.h"
#include "spelling/spellchecker.h"
#include "store/documentio.h"
#include "store/paths.h"
#include "store/textcodec.h"
#include "version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdio>
#include <cstring>

namespace {

// Writes the message to stderr as UTF-8, after the prefix "quillo-doc: " and followed by a
// newline. It returns nothing, so each caller picks its own exit status.
void Fail(const QString &message) {
    std::fprintf(stderr, "quillo-doc: %s\n", message.toUtf8().constData());
}

// Every command that rejects its arguments ends here, and the 2 it returns is the status the help
// text gives for a wrong command line.
int Usage() {
    Fail(QStringLiteral("использование: quillo-doc text ФАЙЛ | quillo-doc resave ИЗ В | "
                        "quillo-doc export ЗАМЕТКА ФАЙЛ | "
                        "quillo-doc pack [--force] ЭЛЕМЕНТ ПАКЕТ.QPK | quillo-doc list ПАКЕТ | "
                        "quillo-doc unpack ПАКЕТ ПАПКА [ЭЛЕМЕНТ...] | "
                        "quillo-doc search [--case] [--word] [--folder ПАПКА] ЗАПРОС | "
                        "quillo-doc history ЗАМЕТКА [--show N | --restore N] | "
                        "quillo-doc spell ФАЙЛ..."));
    return 2;
}

// Adds no newline of its own. The status comes from the flush, so a full disk or a closed pipe on
// stdout gives 1 instead of a silent 0.
int Print(const char *text) {
    std::fputs(text, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// The status is Print's, so even --help returns 1 when stdout cannot be written.
int Help() {
    return Print(
        "использование: quillo-doc text ФАЙЛ | quillo-doc resave ИЗ В | export | pack | list |\n"
        "               unpack | search | history | spell | --help | --version\n"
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
        "  search [--case] [--word] [--folder ПАПКА] ЗАПРОС\n"
        "               найти ЗАПРОС в тексте заметок (в папке UserFiles или в ПАПКЕ) и\n"
        "               вывести строки с ним как ПУТЬ:СТРОКА: ТЕКСТ; --case учитывает\n"
        "               регистр, --word ищет только слово целиком; е и ё не различаются.\n"
        "               Код выхода: 0 найдено, 1 не найдено, 2 ошибка\n"
        "  history ЗАМЕТКА                 сохранённые версии заметки хранилища Quillo:\n"
        "                                  номер, время, размер, первая изменённая строка\n"
        "  history ЗАМЕТКА --show N        вывести версию N\n"
        "  history ЗАМЕТКА --restore N     записать версию N в заметку (её текущее\n"
        "                                  содержимое само становится версией)\n"
        "  spell ФАЙЛ...                   вывести слова с ошибками, которые отмечает\n"
        "               редактор, по одному в строке: ФАЙЛ:СТРОКА:СТОЛБЕЦ: СЛОВО, после\n"
        "               табуляции варианты замены через запятую; код выхода 1, если\n"
        "               ошибки найдены (словари Hunspell ru_RU и en_US и личный словарь\n"
        "               программы)\n"
        "  --help       показать эту справку\n"
        "  --version    показать версию\n"
        "Код выхода: 0 успех, 1 файл не прочитан или не записан, 2 неверная командная строка.\n"
        "У spell: 0 ошибок нет, 1 ошибки найдены, 2 файл не прочитан, словарей нет или\n"
        "неверная командная строка.\n");
}

// A loaded document and, for plain text, the form it was stored in.
struct Loaded {
    // True only when the bytes were read as RTF; then plain and lineEnding keep their defaults and
    // Resave does not use them.
    bool rich = false;
    PlainText plain;
    // Stays "\n" for rich text, where no line ending was found.
    QByteArray lineEnding = "\n";
};

// Reads path into doc and records its stored form in loaded. On any failure it reports through
// Fail and returns false, and doc and loaded may then be partly filled.
bool Load(const QString &path, QTextDocument *doc, Loaded *loaded) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(QStringLiteral("не удалось открыть %1: %2").arg(path, file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll gives back whatever it got, so the device's error is the only sign that a read
    // stopped partway.
    if (file.error() != QFileDevice::NoError) {
        Fail(QStringLiteral("не удалось прочитать %1: %2").arg(path, file.errorString()));
        return false;
    }
    // The document is only read and then written or printed, so no undo stack is kept while it is
    // filled.
    doc->setUndoRedoEnabled(false);
    // The format is chosen from the content, not from the file's name.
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
    // The ending is taken from the decoded text before WithLineFeeds turns every ending into '\n',
    // because the document afterwards holds only line feeds.
    loaded->lineEnding = DominantLineEnding(loaded->plain.text);
    doc->setPlainText(WithLineFeeds(loaded->plain.text));
    return true;
}

int Text(const QString &path) {
    QTextDocument doc;
    Loaded loaded;
    if (!Load(path, &doc, &loaded))
        return 1;
    // One '\n' is always added after the text, so an empty document prints a single empty line.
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
    // For rich input the defaults of DocumentFileState are used as they stand.
    if (!loaded.rich) {
        form.encoding = loaded.plain.encoding;
        form.bom = loaded.plain.bom;
        form.lineEnding = loaded.lineEnding;
    }
    QString error;
    // The written kind follows OUT's name and not IN's. The help text gives RTF for .rtf and
    // .zotix and plain text for any other name.
    const QByteArray bytes = DocumentFileBytes(&doc, DocumentKindOf(out), form);
    // A note of the store keeps the content it loses, as the editor's saves do.
    NoteHistory history(ProgramFolder());
    // A version that could not be kept is only reported; it does not change the exit status.
    QObject::connect(&history, &NoteHistory::versionNotKept,
                     [](const QString &, const QString &why) {
                         Fail(QStringLiteral("прежняя версия не сохранена в истории: %1").arg(why));
                     });
    // Called before the write, while the old content is still on disk, with OUT made absolute
    // against the current folder and with the new bytes. The callback it returns may be empty.
    const std::function<void(bool)> replaced =
        history.aboutToReplace(QDir(QDir::currentPath()).absoluteFilePath(out), bytes);
    const bool written = WriteFileAtomically(out, bytes, &error);
    // The history is told whether the write succeeded, whatever the outcome.
    if (replaced)
        replaced(written);
    // Waits for the history's work to finish, then runs pending events so that a versionNotKept
    // report can reach stderr before the process exits.
    history.waitForIdle();
    QCoreApplication::processEvents();
    // A failed write is reported only after the history has been told of it.
    if (!written) {
        Fail(QStringLiteral("не удалось записать %1: %2").arg(out, error));
        return 1;
    }
    return 0;
}

// "search": lines as `grep -n` prints them, the path relative to the searched folder.
int Search(const QStringList &args) {
    SearchOptions options;
    QString folder = UserFilesFolder();
    QString query;
    bool haveQuery = false;
    // Options count only before the query; anything after the query, or any unknown "--" word,
    // ends in Usage.
    for (qsizetype i = 2; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--case") && !haveQuery) {
            options.matchCase = true;
        } else if (a == QLatin1String("--word") && !haveQuery) {
            options.wholeWord = true;
        } else if (a == QLatin1String("--folder") && !haveQuery && i + 1 < args.size()) {
            folder = args.at(++i);
        } else if (a == QLatin1String("--") && !haveQuery && i + 1 < args.size()) {
            query = args.at(++i);
            haveQuery = true;
        } else if (!haveQuery && !(a.startsWith(QLatin1String("--")))) {
            query = a;
            haveQuery = true;
        } else {
            return Usage();
        }
    }
    // An empty query such as "" is a command-line error, not a search that matches everything.
    if (!haveQuery || query.isEmpty())
        return Usage();
    // "notes" becomes "notes/", the form passed to the search and to the folder check.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // A missing folder is an error with status 2, not an empty result with status 1.
    if (TypeOfPath(folder) != PathType::Folder) {
        Fail(QStringLiteral("нет такой папки: %1").arg(ShownPath(folder)));
        return 2;
    }
    const QList<NoteMatches> notes = SearchNotesNow(folder, query, options);
    for (const NoteMatches &note : notes) {
        const QByteArray path = NativePath(note.path);
        for (const LineMatch &line : note.lines)
            std::printf("%s:%d: %s\n", path.constData(), line.line, line.text.toUtf8().constData());
    }
    if (std::fflush(stdout) != 0)
        return 2;
    // As with grep: 1 when no note matched, 0 when at least one did.
    return notes.isEmpty() ? 1 : 0;
}

// The path of a note named on the command line, by its exact bytes, from the current folder.
QString NotePath(const char *argument) {
    // Taken from the raw argument bytes, so a name that is not UTF-8 still names its file.
    const QString path = PathFromNative(argument);
    if (path.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(path);
    // The current folder goes through the same byte conversion as the argument, and cleanPath
    // drops "." parts, e.g. "./n.rtf" run in /home/u gives /home/u/n.rtf.
    return QDir::cleanPath(PathFromNative(QFile::encodeName(QDir::currentPath())) +
                           QLatin1Char('/') + path);
}

int History(int argc, char **argv) {
    // main calls this only with 3 or 5 arguments, so argv[2] always exists and argv[3] and argv[4]
    // exist in the 5-argument case.
    const QString note = NotePath(argv[2]);
    NoteHistory history(ProgramFolder());
    const QList<NoteVersion> versions = history.versions(note);
    if (argc == 3) {
        QByteArray out;
        for (const NoteVersion &v : versions) {
            // Each line is tab-separated: number, time, size, an extra "не сохранено" field only
            // for unsaved versions, then the first changed line.
            out += QByteArray::number(v.number) + '\t' +
                   v.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8() + '\t' +
                   QByteArray::number(v.size) + '\t' +
                   (v.unsaved ? QStringLiteral("не сохранено\t").toUtf8() : QByteArray()) +
                   v.firstChangedLine.toUtf8() + '\n';
        }
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    bool isNumber = false;
    // Parsed from the raw bytes, so "3x" is rejected as usage. A zero or negative number is passed
    // on to the history unchecked.
    const int number = QByteArray(argv[4]).toInt(&isNumber);
    if (!isNumber)
        return Usage();
    QString error;
    if (std::strcmp(argv[3], "--show") == 0) {
        QByteArray content;
        if (!history.readVersion(note, number, &content, &error)) {
            Fail(QStringLiteral("версия %1 не прочитана: %2").arg(number).arg(error));
            return 1;
        }
        // The version's bytes go out exactly as stored, with no newline added.
        std::fwrite(content.constData(), 1, size_t(content.size()), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (std::strcmp(argv[3], "--restore") == 0) {
        if (!history.restoreVersion(note, number, &error)) {
            Fail(QStringLiteral("версия %1 не восстановлена: %2").arg(number).arg(error));
            return 1;
        }
        return 0;
    }
    // Any fifth argument that is neither --show nor --restore is a command-line error.
    return Usage();
}

int Export(const QString &note, const QString &out) {
    // An unknown extension is a command-line error with status 2, found before any file is read.
    const std::optional<ExportKind> kind = ExportKindOf(out);
    if (!kind) {
        Fail(QStringLiteral("%1: расширение должно быть .pdf, .odt, .html, .md или .txt").arg(out));
        return 2;
    }
    QString error;
    // A folder can be exported only as one PDF.
    if (QFileInfo(note).isDir()) {
        if (*kind != ExportKind::Pdf) {
            Fail(QStringLiteral("папка записывается только в PDF"));
            return 2;
        }
        QStringList skipped;
        // Skipped notes are reported even when the PDF was written, and the status stays 0 in that
        // case.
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
    // The output is replaced as a whole or left alone, as with resave.
    if (!WriteFileAtomically(out, bytes, &error)) {
        Fail(QStringLiteral("не удалось записать %1: %2").arg(out, error));
        return 1;
    }
    return 0;
}

// Prints the misspelled words of a document line by line (a line is a paragraph), each
// word's suggestions looked up once.
class SpellReport {
public:
    // Keeps a reference, so the checker must outlive the report.
    explicit SpellReport(SpellChecker &checker) : m_checker(checker) {}

    // Appends one output line for each misspelling in text. It carries index and column forward
    // between misspellings of the line, so each character is counted once; e.g. in "𝔸 ошбка" the
    // word starts at index 3 and gets column 3, because the surrogate pair counts as one.
    void line(const QString &file, int number, QStringView text) {
        qsizetype index = 0;
        int column = 1;
        for (const Misspelling &m : m_checker.misspellings(text)) {
            // Columns count characters, a character outside the BMP as one.
            for (; index < m.start; ++index) {
                if (!text.at(index).isLowSurrogate())
                    ++column;
            }
            const QString word = text.mid(m.start, m.length).toString();
            // Suggestions are looked up once for each exact word and reused for every later
            // occurrence in any file.
            auto known = m_suggestions.constFind(word);
            if (known == m_suggestions.constEnd())
                known = m_suggestions.insert(
                    word, m_checker.suggestions(word).join(QStringLiteral(", ")).toUtf8());
            // FILE:LINE:COLUMN: WORD, then a tab and the comma-separated suggestions, empty when
            // there are none.
            m_out += file.toUtf8() + ':' + QByteArray::number(number) + ':' +
                     QByteArray::number(column) + ": " + word.toUtf8() + '\t' + *known + '\n';
            ++m_found;
        }
        // Output is buffered and written out once it passes 64 KiB, so the memory used stays
        // bounded for long files.
        if (m_out.size() > 64 * 1024)
            flush();
    }

    // Clears the buffer even when writing failed. It returns false on a short fwrite or a failed
    // flush.
    bool flush() {
        const bool ok =
            std::fwrite(m_out.constData(), 1, size_t(m_out.size()), stdout) == size_t(m_out.size());
        m_out.clear();
        return ok && std::fflush(stdout) == 0;
    }
    // Counts every misspelling printed, repeats included.
    qsizetype found() const { return m_found; }

private:
    SpellChecker &m_checker;
    QHash<QString, QByteArray> m_suggestions;
    QByteArray m_out;
    qsizetype m_found = 0;
};

int Spell(const QStringList &files) {
    SpellChecker checker;
    // Without dictionaries no file is checked, and the status is 2.
    if (!checker.loadDictionaries()) {
        Fail(QStringLiteral("нет словарей Hunspell: установите пакеты hunspell-ru и "
                            "hunspell-en-us"));
        return 2;
    }
    // Its result is not checked; spelling goes on without the personal words.
    checker.loadPersonalDictionary(PersonalDictionaryPath());
    SpellReport report(checker);
    bool failed = false;
    // A file that cannot be read is reported and skipped, so the rest are still checked, but the
    // status becomes 2.
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            Fail(QStringLiteral("не удалось открыть %1: %2").arg(path, file.errorString()));
            failed = true;
            continue;
        }
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            Fail(QStringLiteral("не удалось прочитать %1: %2").arg(path, file.errorString()));
            failed = true;
            continue;
        }
        if (LooksLikeRtf(bytes)) {
            QTextDocument doc;
            doc.setUndoRedoEnabled(false);
            QString error;
            if (!ReadRtf(bytes, &doc, &error)) {
                Fail(QStringLiteral("не удалось прочитать %1: %2").arg(path, error));
                failed = true;
                continue;
            }
            // Block numbers start at 0, and lines are printed from 1.
            for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
                report.line(path, b.blockNumber() + 1, b.text());
        } else {
            // A plain-text note's lines are its paragraphs, as the editor shows them.
            const QString text = WithLineFeeds(DecodePlainText(bytes).text);
            int number = 1;
            for (qsizetype from = 0; from <= text.size(); ++number) {
                qsizetype end = text.indexOf(u'\n', from);
                if (end < 0)
                    end = text.size();
                report.line(path, number, QStringView(text).mid(from, end - from));
                from = end + 1;
            }
        }
    }
    // Buffered output is written before the status is decided; failing to write it gives 2.
    if (!report.flush())
        return 2;
    // A file that could not be read outranks misspellings found in the others.
    if (failed)
        return 2;
    return report.found() > 0 ? 1 : 0;
}

} // namespace

int main(int argc, char **argv) {
    // --help and --version are answered before any application object exists.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
        return Help();
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return Print("quillo-doc (Quillo) " QUILLO_VERSION_STRING "\n");
    // A tool for the command line: no display needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Built before any command runs, since the commands lay out text through QTextDocument.
    QGuiApplication app(argc, argv);
    // PackageCommand returns -1 for anything that is not a package command; any status from 0 up
    // is returned as it is.
    if (const int status = PackageCommand(argc, argv); status >= 0)
        return status;
    // History reads argv directly to keep the note's bytes; "history" with any other count of
    // arguments falls through to Usage.
    if (argc >= 3 && std::strcmp(argv[1], "history") == 0 && (argc == 3 || argc == 5))
        return History(argc, argv);
    // The remaining commands take the arguments as Qt decodes them.
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("text"))
        return Text(args.at(2));
    if (args.size() == 4 && args.at(1) == QLatin1String("resave"))
        return Resave(args.at(2), args.at(3));
    if (args.size() >= 3 && args.at(1) == QLatin1String("search"))
        return Search(args);
    if (args.size() == 4 && args.at(1) == QLatin1String("export"))
        return Export(args.at(2), args.at(3));
    if (args.size() >= 3 && args.at(1) == QLatin1String("spell"))
        return Spell(args.mid(2));
    // Reached by an unknown command or a known one with the wrong number of arguments.
    return Usage();
}
