#include "history/retention.h"

#include <algorithm>

namespace {

int monthNumber(const QDate &day) {
    return day.year() * 12 + day.month();
}

} // namespace

QList<qsizetype> VersionsPastRetention(const QList<QDateTime> &times, const QDateTime &now) {
    QList<qsizetype> dropped;
    // A version older than a week stays when it is the last one of its day (older than 90
    // days: of its month), that is, when the version after it belongs to a later one. The
    // newest version has none after it and always stays.
    for (qsizetype i = 0; i + 1 < times.size(); ++i) {
        const QDateTime &t = times.at(i);
        const qint64 ageDays = t.daysTo(now);
        if (ageDays < kKeepEveryVersionDays)
            continue;
        const QDate day = t.date();
        const QDate next = times.at(i + 1).date();
        const bool last =
            ageDays < kKeepDailyVersionDays ? day != next : monthNumber(day) != monthNumber(next);
        if (!last)
            dropped.append(i);
    }
    return dropped;
}

bool DeletedItemExpired(const QDateTime &deleted, const QDateTime &now) {
    return deleted.daysTo(now) >= kKeepDeletedDays;
}

qint64 AutomaticHistoryLimit(qint64 storeBytes) {
    return std::max<qint64>(qint64(1) << 30, storeBytes / 5);
}
