#pragma once

#include "editor/colornumbers.h"

#include <QPalette>
#include <QString>
#include <QTextCharFormat>

#include <exception>
#include <functional>
#include <optional>

class QObject;
class QTextCursor;

// Character formatting: the font dialog's object, the attributes of a selection and the order
// in which the font commands give them to it.

// A font as the font dialog starts from it and gives it back.
struct FontChoice {
    QString name;
    int pointTenths = 0; // the size in tenths of a point
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    ColorNumber colour = 0;
    bool operator==(const FontChoice &) const = default;
};

// What the font commands give a selection, one attribute at a time, each command in its own
// order.
class CharacterTarget {
public:
    virtual ~CharacterTarget() = default;
    virtual void setFontName(const QString &name) = 0;
    virtual void setFontSize(double points) = 0;
    virtual void setBold(bool on) = 0;
    virtual void setItalic(bool on) = 0;
    virtual void setUnderline(bool on) = 0;
    virtual void setStrikeThru(bool on) = 0;
    virtual void setColour(ColorNumber colour) = 0;
};

// Collects the attributes into one character format, so that a selection takes them all in
// one step (one undo step). An attribute that the editor refuses - an empty font name, a size
// that is not positive - is passed over; system colours become the palette's colour.
class CharFormatTarget : public CharacterTarget {
public:
    explicit CharFormatTarget(const QPalette &palette) : m_palette(palette) {}
    void setFontName(const QString &name) override;
    void setFontSize(double points) override;
    void setBold(bool on) override;
    void setItalic(bool on) override;
    void setUnderline(bool on) override;
    void setStrikeThru(bool on) override;
    void setColour(ColorNumber colour) override;
    const QTextCharFormat &format() const { return m_format; }

private:
    QPalette m_palette;
    QTextCharFormat m_format;
};

// Gives the selection the collected format: every character of it, or with nothing selected
// the text typed next at the cursor (the caller hands the cursor back to its editor).
void MergeIntoSelection(QTextCursor &cursor, const CharFormatTarget &target);

// The character attributes of a selection; an attribute that the selection mixes has no value.
// With nothing selected, those of the text typed at the cursor.
struct SelectionFont {
    std::optional<QString> name;
    std::optional<double> points;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strikeThru;
    std::optional<ColorNumber> colour;
};
// Text without a colour of its own is shown in `defaultText`; text without a font or size of
// its own in the document's default font.
SelectionFont ReadSelectionFont(const QTextCursor &cursor, const QColor &defaultText = Qt::black);

// A size in points rounded to whole points, halves to even (10.5 gives 10, 11.5 gives 12).
int RoundPointsHalfToEven(double points);

// Raised by FontCls::ShowFont for a cancelled dialog when CancelError is set.
class FontDialogCancelled : public std::exception {
public:
    const char *what() const noexcept override { return "font dialog cancelled"; }
};

// The font dialog's object: the properties of one font, kept from one use to the next. Each
// window that shows the font dialog has its own, made on first use and kept for the run.
class FontCls {
public:
    bool CancelError() const { return m_cancelError; }
    void setCancelError(bool on) { m_cancelError = on; }
    QObject *hOwner() const { return m_owner; } // the dialog's owner window
    void setHOwner(QObject *owner) { m_owner = owner; }
    int Flags() const { return m_flags; }
    void setFlags(int flags) { m_flags = flags; }
    // Accepted and ignored; reads back empty.
    QString DialogTitle() const { return {}; }
    void setDialogTitle(const QString &) {}
    bool Bold() const { return m_bold; }
    void setBold(bool on) { m_bold = on; }
    QString FontName() const { return m_name; }
    void setFontName(const QString &name) { m_name = name; }
    int FontSize() const { return m_size; } // whole points
    void setFontSize(int points) { m_size = points; }
    ColorNumber FontColor() const { return m_colour; }
    void setFontColor(ColorNumber colour) { m_colour = colour; }
    bool Italic() const { return m_italic; }
    void setItalic(bool on) { m_italic = on; }
    bool StrikeThru() const { return m_strikeThru; }
    void setStrikeThru(bool on) { m_strikeThru = on; }
    bool Underline() const { return m_underline; }
    void setUnderline(bool on) { m_underline = on; }

    // Shows the dialog from the properties; true when the user confirmed it, and then the
    // properties hold the choice. A cancelled dialog (or none set) leaves them as they were
    // and gives false, or raises FontDialogCancelled when CancelError is set.
    bool ShowFont();

    // The dialog ShowFont shows: given the owner and the font to start from, the user's choice,
    // or nothing when cancelled.
    using Dialog = std::function<std::optional<FontChoice>(QObject *owner, const FontChoice &)>;
    void setDialog(Dialog dialog) { m_dialog = std::move(dialog); }
    bool hasDialog() const { return bool(m_dialog); }

    // The dialog's start: the name as the dialog's face-name field holds it (at most 31
    // characters), the size in tenths of a point.
    FontChoice startChoice() const;
    // Takes a confirmed choice: the size in whole points with the fraction dropped (10.5 gives
    // 10); the name at most 79 characters, and kept as it was when the choice names none.
    void takeChoice(const FontChoice &chosen);
    // Takes what a selection has in common, sizes rounded halves to even; an attribute that the
    // selection mixes keeps the value of the previous use.
    void takeFrom(const SelectionFont &font);
    // Gives the properties to a target in the order the font dialog's command applies them:
    // name, bold, colour, italic, size, underline, strike-through.
    void applyTo(CharacterTarget &target) const;

private:
    bool m_cancelError = false;
    QObject *m_owner = nullptr;
    int m_flags = 0;
    bool m_bold = false;
    QString m_name;
    int m_size = 0;
    ColorNumber m_colour = 0;
    bool m_italic = false;
    bool m_strikeThru = false;
    bool m_underline = false;
    Dialog m_dialog;
};

// The font dialog over a selection: the FontCls takes the selection's attributes, the dialog
// is shown, and when it is confirmed the selection (or, with nothing selected, the text typed
// next at the cursor) takes the chosen font in one step. A face or size the selection mixes
// starts as none and is given only when the user picks one. A cancelled dialog changes nothing.
// True when the font was applied.
bool ChangeSelectionFont(QTextCursor &cursor, FontCls &font, const QPalette &palette);
