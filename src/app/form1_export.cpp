/*
 * Connects ExportCommands to the form through callbacks: the current document, its path, the
 * selected folder's full path and a save of the open note. The commands are then added to the File
 * menu and to mnuQPKManager.
 */
#include "app/form1_export.h"

#include "app/form1.h"
#include "export/ui/exportcommands.h"
#include "store/paths.h"
#include "store/ui/treenodes.h"

#include <QTextEdit>
#include <QTreeWidget>

void SetupExportCommands(Form1 *form) {
    ExportCommands::Source source;
    // A note read in the background is not there yet: nothing to print until it is.
    source.document = [form]() -> const QTextDocument * {
        // No path or a load still running gives null.
        if (form->currentDocumentPath().isEmpty() || form->isLoadingDocument())
            return nullptr;
        return form->TXT()->document();
    };
    source.documentPath = [form] { return form->currentDocumentPath(); };
    source.selectedFolder = [form] {
        const QTreeWidgetItem *node = form->TreeView1()->currentItem();
        // Empty when the current tree item is not a folder.
        return IsFolderNode(node) ? ProgramFolder() + TreePath(node) : QString();
    };
    source.saveOpenNote = [form] { return form->SaveCurrentDocument(); };
    auto *commands = new ExportCommands(form, source, form->settings());
    commands->addTo(form->menus().mnuFile, form->menus().mnuQPKManager);
}
