#include "store/nameorder.h"

#include <memory>

namespace {

QLocale collationOf(const QLocale &locale) {
    const QLocale collation = locale.collation();
    // The C locale compares code units; the common Unicode order (English has no rules of its
    // own) still ignores case and reads numbers as numbers.
    if (collation.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return collation;
}

} // namespace

NameOrder::NameOrder() : NameOrder(QLocale()) {}

NameOrder::NameOrder(const QLocale &locale) : m_collator(collationOf(locale)) {
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(true);
    m_collator.setIgnorePunctuation(false);
}

QCollatorSortKey NameOrder::sortKey(const QString &shownName) const {
    return m_collator.sortKey(shownName);
}

bool NameOrder::lessThan(const QString &shownA, const QString &exactA, const QString &shownB,
                         const QString &exactB) const {
    const int byName = m_collator.compare(shownA, shownB);
    if (byName != 0)
        return byName < 0;
    return exactA < exactB;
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
