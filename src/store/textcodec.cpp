#include "textcodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

const char Utf8Bom[] = "\xEF\xBB\xBF";
const QByteArray Utf8 = QByteArrayLiteral("UTF-8");
const QByteArray Windows1251 = QByteArrayLiteral("windows-1251");

} // namespace

PlainText DecodePlainText(const QByteArray &bytes) {
    PlainText result;
    result.encoding = Utf8;
    if (bytes.startsWith(Utf8Bom)) {
        result.bom = true;
        result.text = QString::fromUtf8(QByteArrayView(bytes).sliced(3));
        return result;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        result.text = std::move(text);
        return result;
    }
    QStringDecoder cp1251(Windows1251.constData());
    if (cp1251.isValid()) {
        result.encoding = Windows1251;
        result.text = cp1251.decode(bytes);
    } else {
        result.text = QString::fromUtf8(bytes);
    }
    return result;
}

QByteArray EncodePlainText(const QString &text, const QByteArray &encoding, bool bom) {
    if (encoding.compare(Windows1251, Qt::CaseInsensitive) == 0) {
        QStringEncoder encoder(Windows1251.constData());
        if (encoder.isValid()) {
            QByteArray bytes = encoder.encode(text);
            // Only when the bytes read back as the same text has nothing been lost.
            QStringDecoder check(Windows1251.constData());
            if (!encoder.hasError() && QString(check.decode(bytes)) == text)
                return bytes;
        }
    }
    QByteArray bytes = text.toUtf8();
    if (bom)
        bytes.prepend(Utf8Bom);
    return bytes;
}
