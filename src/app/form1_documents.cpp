#include "app/form1.h"

// Opening and saving documents. Placeholders until the document code lands.

void Form1::OpenSelectedItem() {}

bool Form1::LoadFileNow(const QString &NowDoc, bool WriteToList) {
    Q_UNUSED(NowDoc);
    Q_UNUSED(WriteToList);
    return false;
}

void Form1::SaveCurrentDocument() {}

void Form1::ExpandThisTree(const QString &TreePath) { Q_UNUSED(TreePath); }

void Form1::RefreshTree() { BuildTree(); }
