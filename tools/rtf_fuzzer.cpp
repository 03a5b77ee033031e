// libFuzzer target: the RTF reader must survive any input.
#include "rtf/rtfreader.h"
#include "rtf/rtfwriter.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Inputs that are not RTF stop at the first check; read them as RTF text instead.
    if (!LooksLikeRtf(bytes))
        bytes.prepend("{\\rtf1 ");
    QTextDocument doc;
    if (ReadRtf(bytes, &doc)) {
        // What was read can be written and read again.
        QTextDocument again;
        ReadRtf(WriteRtf(&doc), &again);
    }
    return 0;
}
