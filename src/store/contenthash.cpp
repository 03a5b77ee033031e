#include "store/contenthash.h"

#include <QCryptographicHash>

#include <openssl/evp.h>

QByteArray ContentHash(QByteArrayView bytes) {
    QByteArray digest(32, Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), size_t(bytes.size()),
                   reinterpret_cast<unsigned char *>(digest.data()), &length, EVP_sha256(),
                   nullptr) == 1 &&
        length == unsigned(digest.size()))
        return digest;
    // libcrypto could not make it (no memory for its context): Qt's own gives the same.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}
