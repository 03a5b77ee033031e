/*
 * Menu commands for packages. SetupPackageCommands creates one PackageCommands, with the main
 * window as its parent, and wires three menu actions to it. Exporting the selected node and
 * exporting the whole UserFiles folder both go through ExportPackage. That method saves the open
 * note first, then passes the source and target to the package routine along with the shared
 * component and export frame. The manager dialog runs modally and refreshes the tree after an
 * import.
 */
#include "app/form1_packages.h"

#include "app/form1.h"
#include "app/messages.h"
#include "packages/packagecomponent.h"
#include "packages/packagefiles.h"
#include "packages/ui/exportframe.h"
#include "packages/ui/form5.h"
#include "store/paths.h"
#include "store/ui/namedialog.h"
#include "store/ui/treenodes.h"

#include <QAction>
#include <QTreeWidget>

namespace {

// Fixes ShowMessage to one signature with every argument explicit, so it can be passed as a plain
// callback to the package routines and to Form5.
QMessageBox::StandardButton showMessage(QWidget *parent, QMessageBox::Icon icon,
                                        const QString &text, QMessageBox::StandardButtons buttons,
                                        const QString &title) {
    return ShowMessage(parent, icon, text, buttons, title);
}

} // namespace

PackageCommands::PackageCommands(Form1 *form)
    : QObject(form), m_form(form), m_component(new PackageComponent(this)),
      m_frame(new ExportFrame(form)) {
    setObjectName(QStringLiteral("PackageCommands"));
    m_frame->follow(m_component);
}

void PackageCommands::mnuExportThisTree_Click() {
    const QTreeWidgetItem *node = m_form->TreeView1()->currentItem();
    // No selection, or the placeholder of a folder not listed yet: nothing to pack.
    if (!node || (node->parent() && NodeKey(node).isEmpty()))
        return;
    ExportPackage(ProgramFolder() + TreePath(node), PackageTargetFor(node->text(0)));
}

void PackageCommands::mnuExportAllTree_Click() {
    const QString name =
        InputBoXx(m_form, m_form->settings(), QStringLiteral("Введите название файла"), true,
                  WholeStorePackageName(m_today()));
    // A "*" or an empty name ends the command without exporting anything.
    if (name == QStringLiteral("*") || name.isEmpty())
        return;
    ExportPackage(ProgramFolder() + QStringLiteral("UserFiles"), PackageTargetFor(name));
}

void PackageCommands::mnuQPKManager_Click() {
    // The dialog lives on the stack: exec blocks until it closes, and RefreshTree runs on every
    // imported signal while it is open.
    Form5 manager(m_form, showMessage);
    connect(&manager, &Form5::imported, m_form, &Form1::RefreshTree);
    manager.exec();
}

bool PackageCommands::ExportPackage(const QString &source, const QString &target) {
    // The package holds what is on screen: the open note's edits are saved first. After a
    // failed save (its message was shown) nothing is packed.
    if (!m_form->SaveCurrentDocument())
        return false;
    return ::ExportPackage(m_form, m_frame, *m_component, source, target, showMessage);
}

void SetupPackageCommands(Form1 *form) {
    // The commands object has form as its QObject parent, so it lives as long as the window does.
    auto *commands = new PackageCommands(form);
    const Form1::Menus &m = form->menus();
    QObject::connect(m.mnuExportThisTree, &QAction::triggered, commands,
                     &PackageCommands::mnuExportThisTree_Click);
    QObject::connect(m.mnuExportAllTree, &QAction::triggered, commands,
                     &PackageCommands::mnuExportAllTree_Click);
    QObject::connect(m.mnuQPKManager, &QAction::triggered, commands,
                     &PackageCommands::mnuQPKManager_Click);
}
