/*
 * Imports chosen entries of a package and turns the outcome into message box text. ImportEntries
 * lists the package unless the component already has it listed. It then has ExtractEntries unpack
 * the entries and counts each reported result into an ImportReport, calling progress after each
 * one. ImportMessage builds the text from that report, shortening long lines with ElidedLine and
 * cutting long lists with NamedList.
 */
#include "packages/packageimport.h"

#include "packages/packagecomponent.h"
#include "platform/nativepath.h"
#include "store/paths.h"

QString ElidedLine(const QString &line) {
    // About what a message box shows on one line of a screen 800 pixels wide.
    constexpr qsizetype kHead = 40, kTail = 50;
    // Lines of up to 91 characters are kept. A longer line keeps its first 40 and last 50
    // characters around "…", so a 100-character line becomes 91.
    if (line.size() <= kHead + kTail + 1)
        return line;
    qsizetype head = kHead, tail = line.size() - kTail;
    // A character outside the basic plane stays whole.
    if (line.at(head - 1).isHighSurrogate())
        --head;
    if (line.at(tail).isLowSurrogate())
        ++tail;
    return line.left(head) + QChar(0x2026) + line.mid(tail);
}

QString NamedList(const QStringList &names) {
    constexpr qsizetype kShown = 10;
    QString text;
    for (qsizetype i = 0; i < names.size() && i < kShown; ++i)
        text += QStringLiteral("\r\n  ") + ElidedLine(names.at(i));
    // With 12 names, the first 10 are shown, followed by "… и еще 2".
    if (names.size() > kShown)
        text += QStringLiteral("\r\n  … и еще %1").arg(names.size() - kShown);
    return text;
}

ImportReport ImportEntries(PackageComponent &component, const QString &package,
                           const QString &destination, const QStringList &entries,
                           const std::function<void(int, int)> &progress,
                           const QList<qsizetype> &positions) {
    ImportReport report;
    report.package = ShownPath(LastPathPart(package));
    // A package listed just before (as the manager shows it) is not read again.
    const bool listed = component.IsListed(package);
    if (!listed) {
        // Reset closes the opened package and removes an unsaved built one before the new package
        // is read.
        component.Reset();
        const QStringList listed = component.ListEntries(package);
        // A single empty name comes back both for an empty package and for an unreadable one. Only
        // a set error marks it unreadable, so an empty package goes on to extraction. A package
        // that is gone is reported as deleted rather than with the component's reason.
        if (listed.size() == 1 && listed.first().isEmpty() && !component.errorString().isEmpty()) {
            report.failure = TypeOfPath(package) == PathType::Missing
                                 ? QStringLiteral("пакет удален")
                                 : component.errorString();
            return report;
        }
    }
    int done = 0;
    component.ExtractEntries(
        destination, entries,
        [&](qsizetype index, PackageComponent::Extracted result) {
            const QString entry = ShownPath(entries.at(index));
            switch (result) {
            case PackageComponent::Extracted::Written:
                ++report.written;
                break;
            case PackageComponent::Extracted::Unchanged:
                ++report.unchanged;
                break;
            case PackageComponent::Extracted::KeptBeside:
                // The kept copy is named by its new path, which the component sets before calling
                // done.
                report.keptBeside.append(ShownPath(DisplayPath(component.lastWrittenPath())));
                break;
            case PackageComponent::Extracted::Refused:
                report.refused.append(entry + QStringLiteral(": ") + component.errorString());
                break;
            case PackageComponent::Extracted::Failed:
                // The first failure is the one that stopped the import.
                if (report.failure.isEmpty())
                    report.failure = entry + QStringLiteral(": ") + component.errorString();
                break;
            }
            if (progress)
                progress(++done, int(entries.size()));
        },
        listed ? positions : QList<qsizetype>());
    return report;
}

QString ImportMessage(const ImportReport &report) {
    QString text;
    // A failure replaces the success line. Refused entries switch to the line without "Все". The
    // kept-beside and refused lists are added in either case.
    if (!report.failure.isEmpty())
        text = QStringLiteral("Импорт из %1 прерван:\r\n%2")
                   .arg(ElidedLine(report.package), ElidedLine(report.failure));
    else if (report.refused.isEmpty())
        text = QStringLiteral("Все файлы успешно импортированны в: \r\nUserFiles/QPK/");
    else
        text = QStringLiteral("Файлы импортированны в: \r\nUserFiles/QPK/");
    if (!report.keptBeside.isEmpty())
        text += QStringLiteral("\r\n\r\nФайлы с такими именами уже были, с другим содержимым; "
                               "импортированные сохранены рядом (%1):")
                    .arg(report.keptBeside.size()) +
                NamedList(report.keptBeside);
    if (!report.refused.isEmpty())
        text += QStringLiteral("\r\n\r\nНе импортированы (%1):").arg(report.refused.size()) +
                NamedList(report.refused);
    return text;
}
