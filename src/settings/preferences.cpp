/*
 * Maps each pref.ini key to a typed field of Preferences and moves values between the file and
 * those fields. forEachSetting hands every field, with its section, key and missing-value default,
 * to a visitor; Load, Save and hasChanges are three such visitors, so a key added there is read,
 * written and checked alike. The fromIni and toIni overloads, picked by the field's value type,
 * turn text into values and back. The expanded-folder list is a separate file, read key by key and
 * written whole.
 */
#include "settings/preferences.h"

#include "settings/inifile.h"

#include <limits>
#include <type_traits>

namespace {

// Text forms by kind: Booleans "True"/"False", reals in the user's number format, integers
// in decimal. A text that does not convert to the field's type gives false and leaves the
// field alone.
bool fromIni(const QString &text, QString *value) {
    *value = text;
    return true;
}
bool fromIni(const QString &text, bool *value) {
    bool ok = false;
    const bool b = IniToBool(text, &ok);
    if (ok)
        *value = b;
    return ok;
}
bool fromIni(const QString &text, double *value) {
    bool ok = false;
    const double d = IniToReal(text, &ok);
    if (ok)
        *value = d;
    return ok;
}
// A whole number from `least` to `most`; one outside does not convert.
template <typename T>
bool integerFromIni(const QString &text, qint64 least, qint64 most, T *value) {
    bool ok = false;
    const qint64 n = IniToInt(text, &ok);
    // A failed parse and a number outside the range both return before the cast, so the cast never
    // narrows an out-of-range value; for quint32 the range runs from qint32's minimum to quint32's
    // maximum, so "-1" passes and the cast gives 4294967295.
    if (!ok || n < least || n > most)
        return false;
    *value = static_cast<T>(n);
    return true;
}
bool fromIni(const QString &text, int *value) {
    return integerFromIni(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                          value);
}
// Colours are written unsigned; older files may hold the same 32 bits as a signed number.
bool fromIni(const QString &text, quint32 *value) {
    return integerFromIni(text, std::numeric_limits<qint32>::min(),
                          std::numeric_limits<quint32>::max(), value);
}
// A list of paths, each with "\\" and "|" escaped by a backslash and line breaks written as
// "\\n" and "\\r", joined by "|": one line of the file, whatever the paths hold.
bool fromIni(const QString &text, QStringList *value) {
    QStringList items;
    // An empty text gives an empty list rather than one empty path, so a list holding only one
    // empty path reads back as no paths.
    if (!text.isEmpty()) {
        QString item;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('|')) {
                items.append(item);
                item.clear();
            } else if (c == QLatin1Char('\\') && i + 1 < text.size()) {
                const QChar next = text.at(++i);
                item += next == QLatin1Char('n')   ? QChar(QLatin1Char('\n'))
                        : next == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
                                                   : next;
            } else {
                item += c;
            }
        }
        // The last item has no | after it, so it is added after the loop; a trailing | gives a
        // final empty path.
        items.append(item);
    }
    *value = items;
    return true;
}
bool fromIni(const QString &text, WindowState *value) {
    return integerFromIni(text, 0, 2, value);
}

QString toIni(const QString &value) {
    return value;
}
QString toIni(bool value) {
    return BoolToIni(value);
}
QString toIni(double value) {
    return RealToIni(value);
}
QString toIni(int value) {
    return QString::number(value);
}
QString toIni(quint32 value) {
    return QString::number(value);
}
QString toIni(const QStringList &value) {
    QStringList escaped;
    for (QString item : value) {
        // Backslashes are doubled first, so the backslashes the later replacements add are not
        // doubled again; the paths a|b and c give a\|b|c.
        item.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('|'), QLatin1String("\\|"))
            .replace(QLatin1Char('\n'), QLatin1String("\\n"))
            .replace(QLatin1Char('\r'), QLatin1String("\\r"));
        escaped.append(item);
    }
    return escaped.join(QLatin1Char('|'));
}
QString toIni(WindowState value) {
    return QString::number(int(value));
}

// Visits the seven keys of one template font in the given section, with the same defaults the
// TemplateFont fields are built with.
void visitFont(const QString &section, TemplateFont &font, auto &visit) {
    visit(section, QStringLiteral("FontName"), QStringLiteral("Ms Sans Serif"), font.name);
    visit(section, QStringLiteral("FontSize"), QStringLiteral("8"), font.sizePoints);
    visit(section, QStringLiteral("FontBold"), QStringLiteral("False"), font.bold);
    visit(section, QStringLiteral("FontCharset"), QStringLiteral("0"), font.charset);
    visit(section, QStringLiteral("FontItalic"), QStringLiteral("False"), font.italic);
    visit(section, QStringLiteral("FontStrikethrough"), QStringLiteral("False"),
          font.strikethrough);
    visit(section, QStringLiteral("FontColor"), QStringLiteral("0"), font.colour);
}

const QString kExpanded = QStringLiteral("Expanded");

} // namespace

// Every key with its section and its default text when missing (none for a TwipsSetting, whose
// default the window works out). The order is the order in which a save adds keys that the
// file lacks: the close's values first, in the order the close always wrote them.
template <typename Visit> void Preferences::forEachSetting(Visit &&visit) {
    // Names shared by several entries below; the same keys X and Y hold the position in FormPos
    // and the size in Form.
    const QString form = QStringLiteral("Form");
    const QString formPos = QStringLiteral("FormPos");
    const QString x = QStringLiteral("X");
    const QString y = QStringLiteral("Y");
    visit(form, QStringLiteral("MinOrNorm"), QStringLiteral("0"), windowState);
    visit(form, QStringLiteral("Visible"), QStringLiteral("True"), visible);
    visit(form, QStringLiteral("LasSelColor"), QStringLiteral("0"), lastChosenColour);
    visit(form, QStringLiteral("NowDocPath"), QString(), lastDocument);
    visit(formPos, x, QString(), windowLeftTwips);
    visit(formPos, y, QString(), windowTopTwips);
    visit(form, x, QStringLiteral("8000"), windowWidthTwips);
    visit(form, y, QStringLiteral("7000"), windowHeightTwips);
    visit(form, QStringLiteral("Interface"), QStringLiteral("False"), horizontalLayout);
    visit(form, QStringLiteral("TopMost"), QStringLiteral("False"), topMost);
    visit(QStringLiteral("SepTop"), QStringLiteral("Top"), QString(), sepTopTwips);
    visit(QStringLiteral("SepLeft"), QStringLiteral("Left"), QString(), sepLeftTwips);
    visit(form, QStringLiteral("Palete"), QStringLiteral("1"), paletteHidesItself);
    visit(form, QStringLiteral("DialogMode"), QStringLiteral("False"), nameDialogPlainText);
    visit(form, QStringLiteral("SpellCheck"), QStringLiteral("True"), spellChecking);

    const QString firstTime = QStringLiteral("FirstTime");
    visit(QStringLiteral("Option"), firstTime, QStringLiteral("0"), fontTemplatesSaved);
    // The five font templates go in sections Option0 to Option4.
    for (size_t i = 0; i < fontTemplates.size(); ++i)
        visitFont(QStringLiteral("Option%1").arg(i), fontTemplates[i], visit);
    visit(QStringLiteral("SelectedText"), QStringLiteral("Button"), QStringLiteral("1"),
          lastFontTemplate);
    visit(QStringLiteral("Frame1"), QStringLiteral("MinMax"), QStringLiteral("1"),
          fontTemplatesFrameOpen);
    visit(QStringLiteral("Frame2"), QStringLiteral("MinMax"), QStringLiteral("1"),
          fontTemplatesExtraFrameOpen);

    visit(QStringLiteral("History"), QStringLiteral("LimitMB"), QStringLiteral("0"),
          historyLimitMegabytes);

    const QString separators = QStringLiteral("Vstavki");
    visit(separators, firstTime, QStringLiteral("0"), separatorTemplatesSaved);
    visit(separators, QStringLiteral("Frame1"), QStringLiteral("1"), separatorTemplatesFrameOpen);
    // Separator templates go in Vstavki0 to Vstavki3, each a font plus its text under
    // StringToSave.
    for (size_t i = 0; i < separatorTemplates.size(); ++i) {
        const QString section = separators + QString::number(i);
        visitFont(section, separatorTemplates[i].font, visit);
        visit(section, QStringLiteral("StringToSave"), QString(), separatorTemplates[i].text);
    }

    const QString printing = QStringLiteral("Export");
    visit(printing, QStringLiteral("Folder"), QString(), exportFolder);
    visit(printing, QStringLiteral("PageSize"), QStringLiteral("A4"), exportPageSize);
    visit(printing, QStringLiteral("Landscape"), QStringLiteral("False"), exportLandscape);
    visit(printing, QStringLiteral("MarginLeft"), QStringLiteral("20"), exportMarginLeft);
    visit(printing, QStringLiteral("MarginTop"), QStringLiteral("15"), exportMarginTop);
    visit(printing, QStringLiteral("MarginRight"), QStringLiteral("15"), exportMarginRight);
    visit(printing, QStringLiteral("MarginBottom"), QStringLiteral("15"), exportMarginBottom);

    const QString tabs = QStringLiteral("Tabs");
    visit(tabs, QStringLiteral("Notes"), QString(), openTabs);
    visit(tabs, QStringLiteral("Current"), QStringLiteral("0"), currentTab);
}

Preferences Preferences::Load(const QString &path) {
    Preferences prefs;
    prefs.forEachSetting([&path](const QString &section, const QString &key,
                                 const QString &missingDefault, auto &setting) {
        // Chosen at compile time by the field's type: a twips length stays Missing when the key is
        // absent, so the window works its default out, and becomes Unconvertible when the text
        // does not parse.
        if constexpr (std::is_same_v<std::decay_t<decltype(setting)>, TwipsSetting>) {
            const std::optional<QString> text = FindIniValue(path, section, key);
            if (!text)
                return;
            setting.m_state = fromIni(*text, &setting.m_value) ? TwipsSetting::State::Stored
                                                               : TwipsSetting::State::Unconvertible;
        } else {
            // Other fields convert the stored text, or the default text when the key is missing; a
            // failed conversion keeps the designed value and clears m_converted. An empty stored
            // value does not count as stored. Loading marks nothing changed.
            const std::optional<QString> text = FindIniValue(path, section, key);
            setting.m_stored = text && !text->isEmpty();
            setting.m_converted = fromIni(text.value_or(missingDefault), &setting.m_value);
        }
    });
    return prefs;
}

bool Preferences::Save(const QString &path) {
    QList<IniEntry> entries;
    forEachSetting(
        [&entries](const QString &section, const QString &key, const QString &, auto &setting) {
            // Only fields assigned since the last successful save are written, in visiting order,
            // which is the order new keys are added to a file that lacks them.
            if (setting.m_changed)
                entries.append({section, key, toIni(setting.m_value)});
        });
    // Nothing assigned means no write at all.
    if (entries.isEmpty())
        return true;
    if (!WriteIniValues(path, entries))
        return false;
    // Marks are cleared only after a successful write; on failure they stay, so the next save
    // tries the same values again.
    forEachSetting([](const QString &, const QString &, const QString &, auto &setting) {
        setting.m_changed = false;
    });
    return true;
}

bool Preferences::hasChanges() const {
    bool changed = false;
    // forEachSetting is not const, so it is called through a cast; this visitor only reads the
    // marks.
    const_cast<Preferences *>(this)->forEachSetting(
        [&changed](const QString &, const QString &, const QString &, const auto &setting) {
            changed = changed || setting.m_changed;
        });
    return changed;
}

QStringList LoadExpandedList(const QString &path) {
    bool ok = false;
    const qint64 count =
        IniToInt(ReadIniValue(path, kExpanded, QStringLiteral("Count"), QStringLiteral("1")), &ok);
    if (!ok)
        return {};
    QStringList folders;
    const qint64 limit = qMin<qint64>(count, 1000000); // a damaged count stays bounded
    // Entries missing between 1 and the count are skipped, so later folders move up and the list
    // has no gaps.
    for (qint64 i = 1; i <= limit; ++i) {
        // A missing entry names no folder.
        if (std::optional<QString> folder = FindIniValue(path, kExpanded, QString::number(i)))
            folders.append(std::move(*folder));
    }
    return folders;
}

bool SaveExpandedList(const QString &path, const QStringList &folders) {
    return ReplaceIniFileWithList(path, kExpanded, folders);
}

std::future<bool> StartSavingExpandedList(const QString &path, const QStringList &folders) {
    // Returns once the text is built; the file must not be touched until the future is ready.
    return StartReplacingIniFileWithList(path, kExpanded, folders);
}
