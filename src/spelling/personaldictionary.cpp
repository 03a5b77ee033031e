/*
 * Keeps the user's words both as an ordered list, which is what gets written back, and as a set
 * for lookups. Load fills both from the UTF-8 file. add rewrites the whole file through
 * WriteFileAtomically and updates memory only after the write succeeds, so after a successful add
 * the object and the file hold the same words.
 */
#include "spelling/personaldictionary.h"

#include "platform/atomicfile.h"
#include "store/paths.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// The largest file read; a personal dictionary is far smaller, a larger file is damaged and
// only its start is read.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

// Besides the length limit, any word containing U+FFFD is rejected as well as whitespace and
// control characters.
bool CanBeWord(const QString &word) {
    if (word.isEmpty() || word.size() > PersonalDictionary::kMaxWordLength)
        return false;
    for (QChar c : word) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter)
            return false;
    }
    return true;
}

} // namespace

PersonalDictionary PersonalDictionary::Load(const QString &path) {
    PersonalDictionary dictionary;
    dictionary.m_path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return dictionary;
    // Only the first 16 MiB are read. A line cut at that point is still taken if it passes the
    // checks.
    const QByteArray bytes = file.read(kMaxFileSize);
    for (QByteArray &line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // A fresh decoder for each line keeps an error in one line from affecting the next.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString word = utf8(line);
        // For a repeated word, the first occurrence keeps its place.
        if (utf8.hasError() || !CanBeWord(word) || dictionary.m_set.contains(word))
            continue;
        dictionary.m_words.append(word);
        dictionary.m_set.insert(word);
    }
    return dictionary;
}

bool PersonalDictionary::add(const QString &word, QString *error) {
    if (!CanBeWord(word))
        return false;
    // A word already present returns true without writing.
    if (m_set.contains(word))
        return true;
    // The file is rebuilt from m_words, so lines that Load passed over disappear from it on the
    // first add.
    QByteArray bytes;
    for (const QString &w : m_words)
        bytes += w.toUtf8() + '\n';
    bytes += word.toUtf8() + '\n';
    if (!WriteFileAtomically(m_path, bytes, error))
        return false;
    // After a failed write the object is left unchanged.
    m_words.append(word);
    m_set.insert(word);
    return true;
}

QString PersonalDictionaryPath() {
    return ProgramFolder() + QStringLiteral("dictionary.txt");
}
