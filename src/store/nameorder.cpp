#include "store/nameorder.h"

#include <memory>

#include <unicode/ucol.h>

namespace {

QByteArray collationName(const QLocale &locale) {
    const QLocale collation = locale.collation();
    // The C locale compares code units; the common Unicode order (English has no rules of its
    // own) still ignores case and reads numbers as numbers.
    if (collation.language() == QLocale::C)
        return QByteArrayLiteral("en_US");
    return collation.bcp47Name().toLatin1().replace('-', '_');
}

UCollator *openCollator(const QByteArray &name) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator *collator = ucol_open(name.constData(), &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        collator = ucol_open("", &status); // the common Unicode order
        if (U_FAILURE(status))
            return nullptr;
    }
    // Case ignored, numbers by value, punctuation counted.
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    return collator;
}

const UChar *utf16(const QString &text) {
    static_assert(sizeof(UChar) == sizeof(QChar));
    return reinterpret_cast<const UChar *>(text.utf16());
}

} // namespace

NameOrder::NameOrder() : NameOrder(QLocale()) {}

NameOrder::NameOrder(const QLocale &locale) : m_collator(openCollator(collationName(locale))) {}

NameOrder::~NameOrder() {
    if (m_collator)
        ucol_close(m_collator);
}

std::size_t NameOrder::appendSortKey(const QString &shownName, std::string &keys) const {
    const std::size_t start = keys.size();
    if (!m_collator) {
        // Without a collation: case-folded UTF-8, which holds no zero byte either.
        keys += shownName.toCaseFolded().toStdString();
        keys.push_back('\0');
        return start;
    }
    // Most keys are shorter than twice the name; the call says how much a longer one needs.
    std::size_t room = std::size_t(shownName.size()) * 2 + 16;
    for (;;) {
        keys.resize(start + room);
        const int32_t needed =
            ucol_getSortKey(m_collator, utf16(shownName), int32_t(shownName.size()),
                            reinterpret_cast<uint8_t *>(keys.data() + start), int32_t(room));
        if (needed <= 0) {
            keys.resize(start);
            keys.push_back('\0');
            return start;
        }
        if (std::size_t(needed) <= room) {
            keys.resize(start + std::size_t(needed)); // the key with its terminating zero
            return start;
        }
        room = std::size_t(needed);
    }
}

QByteArray NameOrder::sortKey(const QString &shownName) const {
    std::string key;
    appendSortKey(shownName, key);
    return QByteArray(key.data(), qsizetype(key.size()) - 1);
}

bool NameOrder::lessThan(const QString &shownA, const QString &exactA, const QString &shownB,
                         const QString &exactB) const {
    return CompareNames(sortKey(shownA), exactA, sortKey(shownB), exactB) < 0;
}

const NameOrder &UserNameOrder() {
    thread_local QString madeFor;
    thread_local std::unique_ptr<NameOrder> order;
    const QString locale = QLocale().collation().bcp47Name();
    if (!order || locale != madeFor) {
        order = std::make_unique<NameOrder>();
        madeFor = locale;
    }
    return *order;
}
