#pragma once

#include <QCollator>
#include <QLocale>
#include <QString>

// The order of the items of a folder within their group (folders come before documents): by
// the name as it is shown, case ignored, in the user's collation, with numbers in their
// natural order ("Глава 2" before "Глава 10"). Two names the collation cannot tell apart
// ("a.txt" and "A.txt") follow their exact names, so a folder listed at once and an item
// added to it later agree on the order.
class NameOrder {
public:
    // The collation of the user's locale. A locale without one (C, POSIX) takes the common
    // Unicode order, so case and numbers are still handled.
    NameOrder();
    explicit NameOrder(const QLocale &locale);

    // What a shown name sorts by: made once per name, compared cheaply many times.
    QCollatorSortKey sortKey(const QString &shownName) const;

    // True when the name shown as `shownA` (exact name `exactA`) comes before the other one.
    bool lessThan(const QString &shownA, const QString &exactA, const QString &shownB,
                  const QString &exactB) const;

private:
    QCollator m_collator;
};

// The order of the user's locale, made once (and again when the locale changes).
const NameOrder &UserNameOrder();

// Orders two names by their keys (from the same NameOrder), then by their exact names.
inline int CompareNames(const QCollatorSortKey &keyA, const QString &exactA,
                        const QCollatorSortKey &keyB, const QString &exactB) {
    const int byKey = keyA.compare(keyB);
    if (byKey != 0)
        return byKey;
    return exactA.compare(exactB);
}
