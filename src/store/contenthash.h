#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The SHA-256 digest of a note's bytes (32 bytes): what tells whether a note changed since it
// was read or written, and what a recovery copy records of the note it was made from. Made by
// libcrypto, which uses the processor's SHA instructions where it has them (several times
// faster than QCryptographicHash on a note of megabytes); the same digest either way.
QByteArray ContentHash(QByteArrayView bytes);
