/*
 * Builds the editor's toolbar from the kButtons table. Each entry becomes a QAction named by its
 * key, and so does each of its menu items. The action is placed as a plain button, as a split
 * button with a QMenu, or as a DropDownToolButton whose arrow emits arrowClicked. Actions and
 * buttons are kept in two lists and found again by object name, so the table's keys are the names
 * other code connects to. setEditable enables or disables all but a fixed few actions.
 * placeDropDownWindow shows a window under its button, working in twips through PlaceDropDown.
 */
#include "editor/ui/editortoolbar.h"

#include "editor/placement.h"
#include "editor/ui/toolbaricons.h"
#include "settings/twips.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QStyleOptionToolButton>
#include <QToolBar>

#include <algorithm>
#include <span>

namespace {

enum class Kind { Push, Check, MenuDropDown, WindowDropDown, Separator };

struct MenuItem {
    const char *key; // nullptr: a separator line
    const char16_t *caption;
};

constexpr MenuItem kPasteMenu[] = {
    {"tool_mnuPaste", u"Вставить"},
    {"tool_mnuPastImg", u"Вставить изображение"},
};
constexpr MenuItem kFindMenu[] = {
    {"tool_mnuFind", u"Найти"},
    {"tool_mnuReplace", u"Заменить"},
};
// "C Большой Буквы" starts with the Latin capital C.
constexpr MenuItem kFuncMenu[] = {
    {"tool_mnuTranslate", u"Транислировать текст"},
    {"tool_mnuRev", u"Реверсировать текст"},
    {nullptr, u"-"},
    {"mnuAllBig", u"ВСЕ ПРОПИСНЫЕ"},
    {"mnuAllSmall", u"Все строчные"},
    {"wordBigw", u"C Большой Буквы"},
};

struct Button {
    const char *key; // nullptr: a gap between groups of buttons
    Kind kind;
    int picture; // ToolbarPicture's number
    const char16_t *tooltip;
    // Read only for MenuDropDown entries; every other entry leaves it empty.
    std::span<const MenuItem> menu = {};
};

// Left to right.
constexpr Button kButtons[] = {
    {"tool_Cut", Kind::Push, 1, u"Вырезать"},
    {"tool_Copy", Kind::Push, 2, u"Копировать"},
    {"tool_Paste", Kind::MenuDropDown, 3, u"Вставть", kPasteMenu},
    {"tool_Find", Kind::MenuDropDown, 4, u"Найти", kFindMenu},
    {nullptr, Kind::Separator, 0, nullptr},
    {"tool_Undo", Kind::Push, 5, u"Отменить"},
    {"tool_SaveOrNot", Kind::Check, 6, u"Сохранять/неСохранять изменения"},
    {"tool_Redo", Kind::Push, 7, u"Вернуть"},
    {nullptr, Kind::Separator, 0, nullptr},
    {"tool_Separarator", Kind::WindowDropDown, 8, u"Добавить разделитель"},
    {"tool_Func", Kind::MenuDropDown, 9, u"Транислировать текст", kFuncMenu},
    {nullptr, Kind::Separator, 0, nullptr},
    {"tool_Bold", Kind::Push, 10, u"Жирный"},
    {"tool_Italic", Kind::Push, 11, u"Курсив"},
    {"tool_Underline", Kind::Push, 12, u"Подчеркнутый"},
    {nullptr, Kind::Separator, 0, nullptr},
    {"tool_Font", Kind::WindowDropDown, 13, u"Шрифт"},
    {"tool_Color", Kind::WindowDropDown, 14, u"Цвет"},
    {nullptr, Kind::Separator, 0, nullptr},
    {"tool_LeftAlign", Kind::Push, 15, u"Сместить текст на лево"},
    {"tool_CenterAlign", Kind::Push, 16, u"Выровнять текст поцентру"},
    {"tool_RightAlign", Kind::Push, 17, u"Сместить текст на право"},
};

// Each item's action is appended to the same list as the toolbar's own actions, so
// action("tool_mnuFind") finds a menu item just as it finds a button. Separator items add a line
// but no action.
QMenu *buildMenu(QWidget *parent, const Button &entry, QList<QAction *> &actions) {
    auto *menu = new QMenu(parent);
    menu->setObjectName(QLatin1String(entry.key) + QLatin1String("_menu"));
    for (const MenuItem &item : entry.menu) {
        if (!item.key) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(QString::fromUtf16(item.caption));
        action->setObjectName(QLatin1String(item.key));
        actions.append(action);
    }
    return menu;
}

// Linear search that returns the first object with that name, or nullptr when none has it, so a
// duplicate name hides the later object.
template <typename T> T *byName(const QList<T *> &objects, QAnyStringView name) {
    for (T *object : objects) {
        if (QAnyStringView(object->objectName()) == name)
            return object;
    }
    return nullptr;
}

} // namespace

// The empty menu exists only so that MenuButtonPopup mode draws a separate arrow part.
// mousePressEvent catches clicks on that arrow, so the menu itself is never opened.
DropDownToolButton::DropDownToolButton(QWidget *parent)
    : QToolButton(parent), m_arrowOnly(new QMenu(this)) {
    setPopupMode(QToolButton::MenuButtonPopup);
    setMenu(m_arrowOnly);
}

// Asked of the current style each time, so the rectangle follows the style and the button's size.
QRect DropDownToolButton::arrowRect() const {
    QStyleOptionToolButton option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this);
}

// A left press on the arrow is accepted and turned into arrowClicked without reaching QToolButton.
// Any other press, including one on the main part, goes to the base class, which triggers the
// default action.
void DropDownToolButton::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && arrowRect().contains(event->position().toPoint())) {
        event->accept();
        emit arrowClicked();
        return;
    }
    QToolButton::mousePressEvent(event);
}

EditorToolbar::EditorToolbar(QToolBar *toolbar, QAction *saveToggle, QObject *parent)
    : QObject(parent), m_toolbar(toolbar) {
    // Clearing first means a second EditorToolbar on the same QToolBar replaces the buttons
    // instead of adding to them.
    toolbar->clear();
    for (const Button &entry : kButtons) {
        if (entry.kind == Kind::Separator) {
            toolbar->addSeparator();
            continue;
        }
        const QString key = QLatin1String(entry.key);
        // A caller-supplied save toggle keeps its own checkable and checked state. Only a toggle
        // made here is set checkable and starts checked.
        QAction *action =
            entry.kind == Kind::Check && saveToggle ? saveToggle : new QAction(toolbar);
        action->setObjectName(key);
        const QString tooltip = QString::fromUtf16(entry.tooltip);
        action->setText(tooltip);
        action->setToolTip(tooltip);
        action->setIcon(ToolbarPicture(entry.picture));
        if (entry.kind == Kind::Check) {
            if (!saveToggle) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            // The toggle shows what it does now: saving, or dropping the edits.
            action->setIcon(SaveTogglePicture());
            const auto showState = [action](bool pressed) {
                action->setToolTip(saveToggleTip(pressed));
            };
            // toggled fires only on a change, so the tooltip is set once here for the starting
            // state.
            showState(action->isChecked());
            connect(action, &QAction::toggled, this, showState);
        }
        // The main action is appended before its menu items, which buildMenu adds next.
        m_actions.append(action);

        QToolButton *button = nullptr;
        if (entry.kind == Kind::WindowDropDown) {
            auto *dropDown = new DropDownToolButton(toolbar);
            dropDown->setDefaultAction(action);
            dropDown->setIconSize(toolbar->iconSize());
            dropDown->setFocusPolicy(Qt::NoFocus);
            toolbar->addWidget(dropDown);
            button = dropDown;
        } else {
            if (entry.kind == Kind::MenuDropDown)
                action->setMenu(buildMenu(toolbar, entry, m_actions));
            toolbar->addAction(action);
            // The toolbar creates the button for an added action; the result is checked for null
            // before it is used.
            button = qobject_cast<QToolButton *>(toolbar->widgetForAction(action));
            // Splits the button, so the main part triggers the action and only the arrow opens the
            // menu.
            if (button && entry.kind == Kind::MenuDropDown)
                button->setPopupMode(QToolButton::MenuButtonPopup);
        }
        if (button) {
            // The button gets the same key as its action; the two live in separate lists, so
            // action(key) and button(key) do not collide.
            button->setObjectName(key);
            m_buttons.append(button);
        }
    }
}

QAction *EditorToolbar::action(QAnyStringView key) const {
    return byName(m_actions, key);
}

QToolButton *EditorToolbar::button(QAnyStringView key) const {
    return byName(m_buttons, key);
}

DropDownToolButton *EditorToolbar::windowButton(QAnyStringView key) const {
    return qobject_cast<DropDownToolButton *>(button(key));
}

// The released text is also shown by the status-bar notice while saving is off.
QString EditorToolbar::saveToggleTip(bool pressed) {
    return pressed ? QStringLiteral("Сохранять/неСохранять изменения")
                   : QStringLiteral("Изменения не сохраняются");
}

// Everything outside kAlwaysWork follows editable, menu items included. For example,
// setEditable(false) disables tool_Paste and tool_mnuReplace but leaves tool_mnuFind enabled. The
// listed actions are never touched, so they keep whatever state they already had.
void EditorToolbar::setEditable(bool editable) {
    static constexpr const char *kAlwaysWork[] = {"tool_Copy", "tool_Find", "tool_mnuFind",
                                                  "tool_SaveOrNot"};
    for (QAction *action : std::as_const(m_actions)) {
        const bool always =
            std::any_of(std::begin(kAlwaysWork), std::end(kAlwaysWork), [action](const char *key) {
                return QAnyStringView(action->objectName()) == QAnyStringView(key);
            });
        if (!always)
            action->setEnabled(editable);
    }
}

void EditorToolbar::placeDropDownWindow(QWidget *window, QAnyStringView buttonKey) const {
    QToolButton *anchor = button(buttonKey);
    if (!window || !anchor)
        return;
    const double tpp = TwipsPerPixel();
    const QPoint buttonPos = anchor->mapToGlobal(QPoint(0, 0));
    const double anchorLeft = PixelsToTwips(buttonPos.x(), tpp);
    // The top is the toolbar's global top plus the button's height, moved up by
    // kDropDownOverlapTwips so the window overlaps the button's lower edge.
    const double anchorTop =
        PixelsToTwips(m_toolbar->mapToGlobal(QPoint(0, 0)).y() + anchor->height(), tpp) -
        kDropDownOverlapTwips;
    const QScreen *screen = anchor->screen();
    // Without a screen, a 1024 by 768 area at the origin stands in as the bounds.
    const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // frameGeometry includes the window frame, so the whole visible window is fitted.
    const QSize windowSize = window->frameGeometry().size();
    // The screen's right and bottom edges are passed as x plus width and y plus height, all in
    // twips.
    const DropDownPlace place =
        PlaceDropDown(anchorLeft, anchorTop, PixelsToTwips(windowSize.width(), tpp),
                      PixelsToTwips(windowSize.height(), tpp),
                      PixelsToTwips(screenRect.x() + screenRect.width(), tpp),
                      PixelsToTwips(screenRect.y() + screenRect.height(), tpp));
    // Converted back to pixels with the same twips-per-pixel, so the round trip uses a single
    // scale.
    window->move(TwipsToPixels(double(place.left), tpp), TwipsToPixels(double(place.top), tpp));
    window->show();
}
