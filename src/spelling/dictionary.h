#pragma once

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <memory>

class Hunspell;

// The folders a Linux system keeps its Hunspell dictionaries in: those of $DICPATH first (a
// colon-separated list), then /usr/share/hunspell and the older myspell folders.
QStringList SystemDictionaryFolders();

// The dictionary of a language in the first folder that has both of its files
// ("<language>.aff" and "<language>.dic"): the path without the extension, or empty. When no
// folder has the exact language ("ru_RU"), another dictionary of the same language ("ru_*")
// is taken.
QString FindDictionary(const QString &language, const QStringList &folders);

// The name Qt's converters know for the encoding an .aff file's SET line names
// ("microsoft-cp1251" is "windows-1251", "ISO8859-5" is "ISO-8859-5").
QByteArray ConverterName(const QByteArray &affEncoding);

// One Hunspell dictionary. Hunspell takes and gives words in the encoding the .aff file names
// in its SET line (UTF-8, KOI8-R, ISO8859-1...); words go in and come out here as QStrings.
class Dictionary {
public:
    // Loads "<base>.aff" and "<base>.dic"; isValid() says whether it worked.
    explicit Dictionary(const QString &base);
    ~Dictionary();
    Dictionary(const Dictionary &) = delete;
    Dictionary &operator=(const Dictionary &) = delete;

    bool isValid() const { return m_hunspell != nullptr; }
    bool spell(const QString &word);
    QStringList suggest(const QString &word);

private:
    std::unique_ptr<Hunspell> m_hunspell;
    QStringEncoder m_encoder;
    QStringDecoder m_decoder;
};
