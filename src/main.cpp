#include "app/form1.h"
#include "app/shutdownsignals.h"
#include "platform/installation.h"
#include "settings/appsettings.h"
#include "settings/inifile.h"
#include "version.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {

// The program reads no command-line argument, except the two a Linux user expects of every
// program: they print and end before any window (or display) is needed. Anything else on the
// command line is ignored.
bool AnsweredFromCommandLine(int argc, char *argv[]) {
    if (argc < 2)
        return false;
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("Quillo %s\n", QUILLO_VERSION_STRING);
        return true;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        std::printf("использование: quillo [--help | --version]\n"
                    "Quillo — блокнот с деревом заметок. Программа открывает окно; других\n"
                    "аргументов командной строки не читает.\n"
                    "  --help     показать эту справку и выйти\n"
                    "  --version  показать версию и выйти\n"
                    "Папка программы: $QUILLO_HOME, если задана; иначе папка исполняемого файла,\n"
                    "если в неё можно писать и это не установленная копия и не папка сборки\n"
                    "(переносная копия); иначе $XDG_DATA_HOME/quillo/ (по умолчанию\n"
                    "~/.local/share/quillo/).\n");
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[]) {
    if (AnsweredFromCommandLine(argc, argv))
        return std::fflush(stdout) == 0 ? 0 : 1;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillo"));
    // Docks and task bars group the window under the installed desktop entry by this name, and
    // show the same icon the entry has.
    QGuiApplication::setDesktopFileName(DesktopFileId());
    QApplication::setWindowIcon(ProgramIcon());

    // The one set of preferences, loaded as the window starts and handed to every window.
    AppSettings settings(PrefIniPath());
    CatchTerminationSignals();
    Form1 window(&settings);
    if (!window.Form_Load())
        return 0;
    CloseOnTerminationSignals(&window);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window,
                     [&window] { window.Form_Unload(); });
    return app.exec();
}
