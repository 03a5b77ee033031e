#pragma once

#include <QByteArray>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPagedPaintDevice;
class QPainter;
class QTextDocument;
class Preferences;

// A note as others read it: PDF, OpenDocument text, HTML, Markdown or plain text, made from
// the QTextDocument the editor shows. What the note shows goes out (fonts, colours,
// alignment, lists, tables, pictures); the RTF parts Quillo keeps without showing them do
// not, and web addresses in the text become real links.

enum class ExportKind { Pdf, Odt, Html, Markdown, PlainText };

// The kind a file name's extension asks for (.pdf, .odt, .html or .htm, .md, .txt; any
// case); nothing for another extension.
std::optional<ExportKind> ExportKindOf(const QString &path);
// The extension written for a kind, with its dot (".pdf").
QString ExportExtension(ExportKind kind);

// The save dialog's filters, one per kind, in the order of ExportKind: "PDF (*.pdf)",
// "OpenDocument (*.odt)", "HTML (*.html)", "Markdown (*.md)", "Текст (*.txt)".
QStringList ExportFilters();
// The kind a name chosen in the save dialog is written as: its extension's, else the chosen
// filter's (PDF when the filter is none of them).
ExportKind ChosenExportKind(const QString &path, const QString &filter);

// The paper a note is printed or written to PDF on; margins in millimetres.
struct PageSetup {
    QPageSize size{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{20, 15, 15, 15};
    QPageLayout layout() const;
    bool operator==(const PageSetup &) const = default;
};
// The page set-up stored in the settings; a stored value that makes no page gives the
// default one.
PageSetup StoredPageSetup(const Preferences &prefs);
void StorePageSetup(Preferences &prefs, const PageSetup &page);

// A copy of `note` to export, made ready by PrepareForExport.
std::unique_ptr<QTextDocument> ExportCopy(const QTextDocument *note);

// Makes a document ready for export, in place: the kept hidden parts are taken out, web
// addresses in the text become links (blue and underlined, as the editor shows them), a
// link the file brought is kept only when it is a web or mail address, and nothing that
// could run or fetch anything (anchor names, background pictures, odd characters in font
// names) is left for a writer to pass on.
void PrepareForExport(QTextDocument *doc);

// The file's bytes for a prepared document. HTML and Markdown carry their pictures inside as
// data: addresses, so one file is complete. False when the writer failed.
bool ExportedBytes(QTextDocument *prepared, ExportKind kind, const PageSetup &page,
                   QByteArray *bytes);

// Writes `note` to `path` as `kind` through the atomic writer: on failure an older file at
// `path` is left whole and `error` says why.
bool ExportNote(const QTextDocument *note, const QString &path, ExportKind kind,
                const PageSetup &page, QString *error = nullptr);

// Lays prepared documents out on the pages of a printer or PDF writer, each starting on a
// new page.
class PagePainter {
public:
    explicit PagePainter(QPagedPaintDevice *device);
    ~PagePainter();
    PagePainter(const PagePainter &) = delete;
    PagePainter &operator=(const PagePainter &) = delete;

    // False when the device cannot be painted on (a printer that failed to start).
    bool isActive() const;
    // Paints every page of `doc`, which is laid out for the device's page on the way.
    void paint(QTextDocument *doc);

private:
    QPagedPaintDevice *m_device;
    std::unique_ptr<QPainter> m_painter;
    bool m_firstPage = true;
};

// A PDF of the pages `paint` paints, in `bytes`; false when it could not be started.
bool WritePdf(const PageSetup &page, QByteArray *bytes,
              const std::function<void(PagePainter &)> &paint);
