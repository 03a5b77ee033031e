#include "packages/packageimport.h"

#include "packages/packagecomponent.h"
#include "platform/nativepath.h"
#include "store/paths.h"

QString NamedList(const QStringList &names) {
    constexpr qsizetype kShown = 10;
    QString text;
    for (qsizetype i = 0; i < names.size() && i < kShown; ++i)
        text += QStringLiteral("\r\n  ") + names.at(i);
    if (names.size() > kShown)
        text += QStringLiteral("\r\n  … и еще %1").arg(names.size() - kShown);
    return text;
}

ImportReport ImportEntries(PackageComponent &component, const QString &package,
                           const QString &destination, const QStringList &entries,
                           const std::function<void(int, int)> &progress) {
    ImportReport report;
    report.package = ShownPath(LastPathPart(package));
    // A package listed just before (as the manager shows it) is not read again.
    if (!component.IsListed(package)) {
        component.Reset();
        const QStringList listed = component.ListEntries(package);
        if (listed.size() == 1 && listed.first().isEmpty() && !component.errorString().isEmpty()) {
            report.failure = component.errorString();
            return report;
        }
    }
    int done = 0;
    component.ExtractEntries(
        destination, entries, [&](qsizetype index, PackageComponent::Extracted result) {
            const QString &entry = entries.at(index);
            switch (result) {
            case PackageComponent::Extracted::Written:
                ++report.written;
                break;
            case PackageComponent::Extracted::Unchanged:
                ++report.unchanged;
                break;
            case PackageComponent::Extracted::KeptBeside:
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
        });
    return report;
}

QString ImportMessage(const ImportReport &report) {
    QString text;
    if (!report.failure.isEmpty())
        text = QStringLiteral("Импорт из %1 прерван:\r\n%2").arg(report.package, report.failure);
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
