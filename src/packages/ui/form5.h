#pragma once

#include "packages/ui/packagemessages.h"

#include <QDialog>

#include <functional>

class GlintButton;
class PackageComponent;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;

// The package manager: the packages of the package folder, the entries of the chosen one
// with the size of those selected, import of the selected entries into "UserFiles/QPK/",
// and deletion of a package from its context menu. Shown modally by the main window.
class Form5 : public QDialog {
    Q_OBJECT

public:
    explicit Form5(QWidget *parent = nullptr, const PackageMessage &message = {});
    ~Form5() override;

    QLabel *Label1 = nullptr;            // "Лист доступных QPK'ов"
    QListWidget *File1 = nullptr;        // the package files
    QLabel *Label5 = nullptr;            // size of the selected entries
    QLabel *Label3 = nullptr;            // highest index of the entry list
    QListWidget *List2 = nullptr;        // entries of the chosen package
    GlintButton *GlintButton1 = nullptr; // "Импортировать"
    GlintButton *GlintButton2 = nullptr; // "Выделить все"
    GlintButton *cmdOk = nullptr;        // "Спрятать"
    QGroupBox *Frame1 = nullptr;         // "Импортирование", shown while importing
    QLabel *Frame1Label4 = nullptr;      // "Подождите..."
    QProgressBar *ImportBar = nullptr;   // how many of the selected entries are done

    // The package file shown selected in File1, by its exact name; empty when none.
    QString selectedPackage() const;
    // Rereads the package folder into File1.
    void reloadFiles();

    void File1_Click();
    void List2_SelectionSize();
    void SelectAll();
    void Import();
    // The context menu of File1; `choose` shows it and gives the chosen entry (tests answer
    // it without a real pop-up).
    void File1_ContextMenu(const QPoint &globalPosition);
    void setMenuRunner(std::function<QAction *(QMenu *, const QPoint &)> runner) {
        m_runMenu = std::move(runner);
    }

signals:
    // Entries were imported: the tree should be refreshed.
    void imported();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Empties the entry list and both labels.
    void clearEntries();

    PackageComponent *m_component;
    QString m_listed; // the exact name of the package whose entries List2 shows
    PackageMessage m_message;
    std::function<QAction *(QMenu *, const QPoint &)> m_runMenu;
};
