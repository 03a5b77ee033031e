#pragma once

class Form1;

// Makes the window's printing and export commands and puts them into the "Файл" menu.
void SetupExportCommands(Form1 *form);
