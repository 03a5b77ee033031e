#pragma once

class Form1;

// Makes the window's search through the notes' text and connects "Поиск по тексту
// документов…" of the "Дерево" menu (and so of the tree's context menu).
void SetupSearchCommands(Form1 *form);
