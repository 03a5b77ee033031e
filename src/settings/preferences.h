#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <future>
#include <optional>
#include <utility>

// Every value of pref.ini as a typed field, read in one load and written in one save; the
// file's layout and text forms are those of settings/inifile.h.

// One value. After a load it holds what the file held, or the key's default when the file
// lacks it; a stored text that does not convert leaves the value as designed (the value it is
// constructed with), and the other values still load. Assigning marks the value for the next
// save, also when it is unchanged: some values are written back just as they were read.
template <typename T> class Setting {
public:
    explicit Setting(T designed = T()) : m_value(std::move(designed)) {}
    Setting &operator=(T value) {
        m_value = std::move(value);
        m_converted = true;
        m_changed = true;
        return *this;
    }
    const T &operator*() const { return m_value; }
    const T *operator->() const { return &m_value; }
    bool isChanged() const { return m_changed; }
    // Whether the loaded file held a value for the key (a first run holds none; nor does a
    // key with nothing after its "=").
    bool isStored() const { return m_stored; }
    // False after a load that found a stored text that does not convert (the value then is
    // as designed), for readers whose own designed value differs from the key's default.
    bool converted() const { return m_converted; }
    // The same value, whether or not it is marked for the next save.
    bool operator==(const Setting &other) const { return m_value == other.m_value; }

private:
    friend class Preferences;
    T m_value;
    bool m_converted = true;
    bool m_changed = false;
    bool m_stored = false;
};

// A length in twips whose default, when the file lacks it, depends on the screen or on the
// window's size: the window works the default out as it applies the value.
class TwipsSetting {
public:
    // The stored length; `missingDefault` when the file lacks it; nothing when the stored text
    // does not convert, so the property stays as designed.
    std::optional<double> valueOr(double missingDefault) const {
        switch (m_state) {
        case State::Stored:
            return m_value;
        case State::Missing:
            return missingDefault;
        case State::Unconvertible:
            break;
        }
        return std::nullopt;
    }
    TwipsSetting &operator=(double twips) {
        m_value = twips;
        m_state = State::Stored;
        m_changed = true;
        return *this;
    }
    bool isChanged() const { return m_changed; }
    bool operator==(const TwipsSetting &other) const {
        return m_state == other.m_state && (m_state != State::Stored || m_value == other.m_value);
    }

private:
    friend class Preferences;
    enum class State { Missing, Stored, Unconvertible };
    State m_state = State::Missing;
    double m_value = 0;
    bool m_changed = false;
};

enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

// The font of a font template (sections Option0 to Option4) or of a separator template
// (Vstavki0 to Vstavki3).
struct TemplateFont {
    Setting<QString> name{QStringLiteral("Ms Sans Serif")};
    Setting<double> sizePoints{8};
    Setting<bool> bold;
    Setting<int> charset;
    Setting<bool> italic;
    Setting<bool> strikethrough;
    // Red in the lowest byte, then green, then blue; kept as the signed number the templates
    // have always been stored as (the button-text system colour is -2147483630).
    Setting<qint32> colour;
    bool operator==(const TemplateFont &) const = default;
};

struct StoredSeparator {
    TemplateFont font;
    Setting<QString> text; // the separator line itself
    bool operator==(const StoredSeparator &) const = default;
};

class Preferences {
public:
    // Reads every value from the file at `path`; a missing or damaged file gives the defaults.
    static Preferences Load(const QString &path);
    // Writes the values assigned since the load, or since the last save that succeeded, in
    // one write of the file; a file without them gets them in a fixed order (the close's
    // values first). Keys that were not assigned, and keys of other owners, stay as they are.
    // Writes nothing when nothing was assigned; false when the write failed (the values then
    // stay marked for the next save).
    bool Save(const QString &path);
    // Whether a value was assigned since the load or the last save that succeeded.
    bool hasChanges() const;
    bool operator==(const Preferences &) const = default;

    // The main window. Its size and state are written at the close, its position and size
    // only in the normal state.
    Setting<double> windowWidthTwips{10575}; // 8000 when missing
    Setting<double> windowHeightTwips{5805}; // 7000 when missing
    TwipsSetting windowLeftTwips;            // centred on the screen when missing
    TwipsSetting windowTopTwips;
    Setting<WindowState> windowState{WindowState::Normal};
    Setting<bool> visible{true}; // false after a close while hidden in the tray
    // The tree above the editor (true) or beside it (false).
    Setting<bool> horizontalLayout{false};
    Setting<bool> topMost{false};
    Setting<QString> lastDocument; // full path of the document open at the close
    Setting<quint32> lastChosenColour{0};
    // The splitter bars: the top of the horizontal one (a third of the window's height when
    // missing) and the left of the vertical one (a quarter of its width).
    TwipsSetting sepTopTwips;
    TwipsSetting sepLeftTwips;

    // The palette window's "hide by itself" check box: 1 ticked, 0 not.
    Setting<int> paletteHidesItself{1};
    // The name-entry window starts with the kind "Text" chosen (true) or "RichText".
    Setting<bool> nameDialogPlainText{false};
    // Misspelled words are marked in the editor (when a dictionary is installed).
    Setting<bool> spellChecking{true};

    // Font templates: used only once saved (fontTemplatesSaved is 1), else the designed fonts.
    Setting<int> fontTemplatesSaved{0};
    std::array<TemplateFont, 5> fontTemplates;
    Setting<int> lastFontTemplate{1};
    Setting<int> fontTemplatesFrameOpen{1}; // 1 opened, 0 folded
    Setting<int> fontTemplatesExtraFrameOpen{1};

    // The limit of the notes' history (.history/) in megabytes; 0 for the larger of 1 GB and a
    // fifth of the store's size.
    Setting<int> historyLimitMegabytes{0};

    // Separator templates, likewise.
    Setting<int> separatorTemplatesSaved{0};
    Setting<int> separatorTemplatesFrameOpen{1};
    std::array<StoredSeparator, 4> separatorTemplates;

    // Printing and export: the folder the last export went to, and the paper (a page size's
    // name such as "A4", or "WIDTHxHEIGHT" in millimetres), its orientation and its margins in
    // millimetres.
    Setting<QString> exportFolder;
    Setting<QString> exportPageSize{QStringLiteral("A4")};
    Setting<bool> exportLandscape{false};
    Setting<double> exportMarginLeft{20};
    Setting<double> exportMarginTop{15};
    Setting<double> exportMarginRight{15};
    Setting<double> exportMarginBottom{15};

    // The notes open in tabs at the close, in the tabs' order, and the current tab's place
    // among them (section "Tabs", which older versions do not read).
    Setting<QStringList> openTabs;
    Setting<int> currentTab{0};

private:
    template <typename Visit> void forEachSetting(Visit &&visit);
};

// The folders expanded at the last close ("ExpandedList"), parents before the folders inside
// them, each as its path below the program folder followed by "/" (lists of older versions
// used "\"), exactly as written. A missing or damaged list gives none.
QStringList LoadExpandedList(const QString &path);
// Replaces the list by `folders`, in one write.
bool SaveExpandedList(const QString &path, const QStringList &folders);
// The same write, going to the disk while the caller goes on (see
// StartReplacingIniFileWithList in settings/inifile.h).
std::future<bool> StartSavingExpandedList(const QString &path, const QStringList &folders);
