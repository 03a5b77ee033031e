/*
 * Fills a SearchHost with the window, its tree, editor and tree menu, plus callbacks, and hands it
 * to a new SearchCommands on the find-text action.
 */
#include "app/form1_search.h"

#include "app/form1.h"
#include "search/ui/searchcommands.h"
#include "search/ui/searchwindow.h"
#include "store/paths.h"

void SetupSearchCommands(Form1 *form) {
    SearchHost host;
    host.window = form;
    host.tree = form->TreeView1();
    host.editor = form->TXT();
    host.menu = form->menus().mnuTreeOperations;
    host.openNote = [form](const QString &displayPath) {
        form->OpenFoundItem(displayPath);
        // Success means the found note is now the open document: the program folder plus the shown
        // path.
        return form->currentDocumentPath() == ProgramFolder() + displayPath;
    };
    host.isLoading = [form] { return form->isLoadingDocument(); };
    new SearchCommands(std::move(host), form->menus().mnuFindText);
}
