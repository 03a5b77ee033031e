#pragma once

// Qt's own texts (message-box and dialog buttons, context menus) in Russian, installed once for
// the run; the earlier, the fewer texts are made in English first.
void InstallQtTranslation();
