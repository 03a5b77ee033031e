#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <string>

struct UCollator;

// The order of the items of a folder within their group (folders come before documents): by
// the name as it is shown, case ignored, in the user's collation, with numbers in their
// natural order ("Глава 2" before "Глава 10"). Two names the collation cannot tell apart
// ("a.txt" and "A.txt") follow their exact names, so a folder listed at once and an item
// added to it later agree on the order.
//
// The collation is ICU's, set as QCollator sets it for these options. Sort keys are plain
// bytes, so a folder's keys can be made into one buffer and compared without a pointer per key.
class NameOrder {
public:
    // The collation of the user's locale. A locale without one (C, POSIX) takes the common
    // Unicode order, so case and numbers are still handled.
    NameOrder();
    explicit NameOrder(const QLocale &locale);
    ~NameOrder();
    NameOrder(const NameOrder &) = delete;
    NameOrder &operator=(const NameOrder &) = delete;

    // What a shown name sorts by: made once per name, compared cheaply many times.
    QByteArray sortKey(const QString &shownName) const;
    // Appends the name's sort key and a terminating zero byte to `keys`; returns where the key
    // starts. Keys hold no zero byte of their own, so two are compared with strcmp.
    std::size_t appendSortKey(const QString &shownName, std::string &keys) const;

    // True when the name shown as `shownA` (exact name `exactA`) comes before the other one.
    bool lessThan(const QString &shownA, const QString &exactA, const QString &shownB,
                  const QString &exactB) const;

private:
    UCollator *m_collator = nullptr;
};

// The order of the user's locale, made once (and again when the locale changes).
const NameOrder &UserNameOrder();

// Orders two names by their keys (from the same NameOrder), then by their exact names.
inline int CompareNames(const QByteArray &keyA, const QString &exactA, const QByteArray &keyB,
                        const QString &exactB) {
    const int byKey = keyA.compare(keyB);
    if (byKey != 0)
        return byKey;
    return exactA.compare(exactB);
}
