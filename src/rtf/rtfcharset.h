#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <array>

namespace rtf {

// Turns the bytes of RTF text into characters of the code page their font names. Control
// characters other than tab are dropped: line ends in RTF data are not text.
class TextDecoder {
public:
    // Single-byte code pages: appends the bytes' characters to out. Each code page's table is
    // built once, from Qt's converter, on its first non-ASCII byte.
    void decode(const char *p, qsizetype n, int codePage, QString &out);

    // Multi-byte code pages: a character may be split over "\'hh" escapes and literal bytes,
    // so the bytes are collected and decoded together by take().
    void collect(const char *p, qsizetype n, int codePage);
    bool hasCollected() const { return !bytes_.isEmpty(); }
    // True when collected bytes of another code page wait to be taken.
    bool collectedOtherThan(int codePage) const {
        return !bytes_.isEmpty() && bytesCodePage_ != codePage;
    }
    QString take();

private:
    const std::array<char16_t, 256> &singleByteTable(int codePage);

    QHash<int, std::array<char16_t, 256>> tables_;
    const std::array<char16_t, 256> *table_ = nullptr;
    int tableCodePage_ = -1;
    QByteArray bytes_;
    int bytesCodePage_ = 0;
};

// The UTF-16 code unit of \uN, whose N is a signed 16-bit number; 0 when N names none.
char16_t UnicodeOfParam(int param);

// Each half of a surrogate pair that stands alone becomes U+FFFD: \uN writes pairs as two
// words, and a damaged file may hold only one of them.
void ReplaceLoneSurrogates(QString &text);

} // namespace rtf
