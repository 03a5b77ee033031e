#pragma once

#include "export/noteexport.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QPrinter;
class QTextDocument;
class QWidget;

// The "Файл" menu's printing and export: "Печать…" (Ctrl+P) and "Предварительный просмотр…"
// of the open note, and "Экспорт документа…", which writes the open note as PDF, ODT, HTML,
// Markdown or text, or, with a folder selected in the tree, all its notes into one PDF.
// The paper and the last export folder are kept in pref.ini.
class AppSettings;

class ExportCommands : public QObject {
    Q_OBJECT

public:
    // What the commands work on, asked at each use.
    struct Source {
        // The open note's document, or nullptr when there is none to print.
        std::function<const QTextDocument *()> document;
        // The open note's full path (its name is proposed for the exported file).
        std::function<QString()> documentPath;
        // The folder selected in the tree, or empty when a note (or nothing) is selected.
        std::function<QString()> selectedFolder;
        // Writes the open note's edits before its folder is exported; false stops the export.
        std::function<bool()> saveOpenNote;
    };
    // Asks for the file to export to: the chosen path (empty when cancelled) and filter.
    using FileChooser = std::function<QString(QWidget *parent, const QString &proposed,
                                              const QStringList &filters, QString *filter)>;

    // `settings` holds the page set-up and the last export folder.
    ExportCommands(QWidget *window, Source source, AppSettings *settings);

    QAction *mnuPrint() const { return m_print; }
    QAction *mnuPrintPreview() const { return m_preview; }
    QAction *mnuExportDocument() const { return m_export; }
    // Puts the three entries into `menu` before `before`, followed by a separator line.
    void addTo(QMenu *menu, QAction *before);

    void mnuPrint_Click();
    void mnuPrintPreview_Click();
    void mnuExportDocument_Click();

    // Replaces the save dialog (tests).
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

private:
    QPrinter *preparedPrinter(QPrinter *printer) const;
    void rememberPaper(const QPrinter &printer) const;
    void exportFolder(const QString &folder);
    void exportNote(const QTextDocument *note);
    // The folder the save dialog starts in: the last export's, else `fallback`'s.
    QString startFolder(const QString &fallback) const;
    void rememberFolder(const QString &path) const;
    void reportFailure(const QString &path, const QString &error) const;

    QWidget *m_window;
    Source m_source;
    AppSettings *m_settings;
    QAction *m_print;
    QAction *m_preview;
    QAction *m_export;
    FileChooser m_chooseFile;
};
