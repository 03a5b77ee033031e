/*
 * Finds Hunspell dictionary files in a list of folders and wraps one loaded dictionary so QStrings
 * can be checked against it. FindDictionary gives the base path. The Dictionary constructor reads
 * the .aff file's SET line, maps that name through ConverterName to a Qt converter, builds an
 * encoder and decoder, and creates the Hunspell object only after both are valid. spell and
 * suggest encode each word into the dictionary's encoding, treat a word that cannot be encoded as
 * unknown, and decode the suggestions back into QStrings.
 */
#include "spelling/dictionary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <hunspell.hxx>

QStringList SystemDictionaryFolders() {
    QStringList folders;
    // With SkipEmptyParts, "a::b" gives "a" and "b". The $DICPATH folders come first, so
    // FindDictionary's first-match search prefers them.
    const QString fromEnvironment = qEnvironmentVariable("DICPATH");
    for (const QString &folder : fromEnvironment.split(u':', Qt::SkipEmptyParts))
        folders.append(folder);
    folders << QStringLiteral("/usr/share/hunspell") << QStringLiteral("/usr/share/myspell/dicts")
            << QStringLiteral("/usr/share/myspell");
    return folders;
}

namespace {

// Hunspell needs both files, so a folder with only one of them does not count.
bool HasDictionaryFiles(const QString &base) {
    return QFileInfo(base + QStringLiteral(".aff")).isFile() &&
           QFileInfo(base + QStringLiteral(".dic")).isFile();
}

// The encoding the .aff file names in its SET line; ISO8859-1 when it has none, as Hunspell
// takes it then.
QByteArray AffEncoding(const QString &affPath) {
    QFile file(affPath);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("ISO8859-1");
    while (!file.atEnd()) {
        // A line longer than 4096 bytes is read in pieces, and each piece is taken as a line of
        // its own.
        const QByteArray line = file.readLine(4096).trimmed();
        if (line.startsWith("SET ") || line.startsWith("SET\t")) {
            // mid(4) drops "SET" and its separator, and trimmed() drops any further blanks, so
            // "SET  UTF-8" gives "UTF-8". The first SET line that names something wins.
            const QByteArray name = line.mid(4).trimmed();
            if (!name.isEmpty())
                return name;
        }
    }
    return QByteArrayLiteral("ISO8859-1");
}

} // namespace

QString FindDictionary(const QString &language, const QStringList &folders) {
    for (const QString &folder : folders) {
        const QString base = QDir(folder).filePath(language);
        if (HasDictionaryFiles(base))
            return base;
    }
    // Another country's dictionary of the same language.
    const QString prefix = language.section(u'_', 0, 0) + u'_';
    for (const QString &folder : folders) {
        QStringList names =
            QDir(folder).entryList({prefix + QStringLiteral("*.aff")}, QDir::Files, QDir::Name);
        for (const QString &name : names) {
            // chopped(4) removes ".aff" to leave the base path.
            const QString base = QDir(folder).filePath(name.chopped(4));
            if (HasDictionaryFiles(base))
                return base;
        }
    }
    return QString();
}

QByteArray ConverterName(const QByteArray &affEncoding) {
    const QByteArray upper = affEncoding.toUpper();
    // The match is made on the upper-cased name, so "microsoft-cp1251" becomes "MICROSOFT-CP1251",
    // and mid(12) gives "1251", which yields "windows-1251".
    if (upper.startsWith("MICROSOFT-CP"))
        return "windows-" + upper.mid(12);
    // "ISO8859-5" gives mid(8) = "5", which yields "ISO-8859-5". Names such as "UTF-8" or "KOI8-R"
    // fall through unchanged.
    if (upper.startsWith("ISO8859-"))
        return "ISO-8859-" + upper.mid(8);
    if (upper.startsWith("TIS620"))
        return QByteArrayLiteral("TIS-620");
    return affEncoding;
}

Dictionary::Dictionary(const QString &base) {
    const QString aff = base + QStringLiteral(".aff");
    const QString dic = base + QStringLiteral(".dic");
    // Each early return leaves m_hunspell null, which makes isValid() false.
    if (!HasDictionaryFiles(base))
        return;
    const QByteArray encoding = ConverterName(AffEncoding(aff));
    // Stateless makes each encode call stand on its own, with nothing carried from one word to the
    // next.
    m_encoder = QStringEncoder(encoding.constData(), QStringEncoder::Flag::Stateless);
    m_decoder = QStringDecoder(encoding.constData(), QStringDecoder::Flag::Stateless);
    // A dictionary in an encoding Qt cannot convert is of no use.
    if (!m_encoder.isValid() || !m_decoder.isValid())
        return;
    // encodeName gives the paths in the local file-name encoding that Hunspell's char* interface
    // expects.
    m_hunspell = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(),
                                            QFile::encodeName(dic).constData());
}

Dictionary::~Dictionary() = default;

bool Dictionary::spell(const QString &word) {
    if (!m_hunspell)
        return false;
    const QByteArray bytes = m_encoder.encode(word);
    // A word the dictionary's encoding cannot hold is none of its words.
    if (m_encoder.hasError()) {
        // The error flag stays set until the state is reset, so without this reset every later
        // word would also count as failed.
        m_encoder.resetState();
        return false;
    }
    return m_hunspell->spell(std::string(bytes.constData(), size_t(bytes.size())));
}

QStringList Dictionary::suggest(const QString &word) {
    QStringList result;
    if (!m_hunspell)
        return result;
    const QByteArray bytes = m_encoder.encode(word);
    if (m_encoder.hasError()) {
        m_encoder.resetState();
        return result;
    }
    for (const std::string &s :
         m_hunspell->suggest(std::string(bytes.constData(), size_t(bytes.size())))) {
        // The decoder is reset after each suggestion so that an error in one does not carry into
        // the next. Suggestions that decode to nothing are dropped.
        const QString text = m_decoder.decode(QByteArrayView(s.data(), qsizetype(s.size())));
        m_decoder.resetState();
        if (!text.isEmpty())
            result.append(text);
    }
    return result;
}
