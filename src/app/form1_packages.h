#pragma once

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>

class ExportFrame;
class Form1;
class PackageComponent;

// The main window's package commands: "Экспортировать активный" and "Экспортировать все
// дерево" of the "Дерево" menu (and so of the tree's context menu), and "Менеджер QPK'ов" of
// the "Файл" menu. Owns the main window's package component and the export frame.
class PackageCommands : public QObject {
    Q_OBJECT

public:
    explicit PackageCommands(Form1 *form);

    // The selected item (folder or document, with all below it) into
    // "QPK/<shown name>.QPK".
    void mnuExportThisTree_Click();
    // The whole store into "QPK/<typed name>.QPK", the name asked with today's date.
    void mnuExportAllTree_Click();
    // The package manager, modal; the tree is refreshed after an import.
    void mnuQPKManager_Click();
    bool ExportPackage(const QString &source, const QString &target);

    PackageComponent *component() const { return m_component; }
    // The day whose date the whole-store name starts from (tests fix it).
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }
    ExportFrame *frame() const { return m_frame; }

private:
    Form1 *m_form;
    PackageComponent *m_component;
    ExportFrame *m_frame;
    std::function<QDate()> m_today = [] { return QDate::currentDate(); };
};

// Makes the window's package commands and connects their menu entries.
void SetupPackageCommands(Form1 *form);
