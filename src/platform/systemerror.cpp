#include "platform/systemerror.h"

#include <QStringDecoder>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

namespace {

// The language the user's messages are in: LC_ALL, else LC_MESSAGES, else LANG.
QByteArray messagesLocaleName() {
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return {};
}

// The locale the texts are looked up in, made once for the run (strerror_l may then be called
// from any thread): the user's own when it is a Russian one, else the system's Russian locale
// when it is installed, else the user's.
locale_t messagesLocale() {
    static const locale_t chosen = [] {
        const bool russianUser = messagesLocaleName().startsWith("ru");
        for (const char *name : {russianUser ? "" : "ru_RU.UTF-8", "ru_RU.UTF-8", "", "C"}) {
            if (const locale_t l = newlocale(LC_ALL_MASK, name, locale_t(nullptr)))
                return l;
        }
        return locale_t(nullptr);
    }();
    return chosen;
}

} // namespace

QString SystemErrorText(int code) {
    const locale_t locale = messagesLocale();
    if (!locale)
        return QString::fromLocal8Bit(std::strerror(code));
    const char *text = strerror_l(code, locale);
    const char *codeset = nl_langinfo_l(CODESET, locale);
    if (!codeset || std::strcmp(codeset, "UTF-8") == 0 ||
        std::strcmp(codeset, "ANSI_X3.4-1968") == 0)
        return QString::fromUtf8(text);
    QStringDecoder decoder(codeset);
    return decoder.isValid() ? QString(decoder(QByteArrayView(text)))
                             : QString::fromLocal8Bit(text);
}
