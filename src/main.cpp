#include "app/form1.h"
#include "app/shutdownsignals.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillo"));

    Form1 window;
    if (!window.Form_Load())
        return 0;
    CloseOnTerminationSignals(&window);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window,
                     [&window] { window.Form_Unload(); });
    return app.exec();
}
