#include "editor/ui/editortoolbar.h"

#include "editor/ui/toolbaricons.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleOptionToolButton>
#include <QToolBar>

namespace {

enum class Kind { Push, Check, MenuDropDown, WindowDropDown, Separator };

struct ButtonEntry {
    const char *key;
    Kind kind;
    int picture;
    const char16_t *tooltip;
};

// Index 1-22 in order.
constexpr ButtonEntry kButtons[EditorToolbar::kButtonCount] = {
    {"tool_Cut", Kind::Push, 1, u"Вырезать"},
    {"tool_Copy", Kind::Push, 2, u"Копировать"},
    {"tool_Paste", Kind::MenuDropDown, 3, u"Вставть"},
    {"tool_Find", Kind::MenuDropDown, 4, u"Найти"},
    {nullptr, Kind::Separator, 0, nullptr},
    {"tool_Undo", Kind::Push, 5, u"Отменить"},
    {"tool_SaveOrNot", Kind::Check, 6, u"Сохранять/неСохранять изменения"},
    {"tool_Redo", Kind::Push, 7, u"Вернуть"},
    {nullptr, Kind::Separator, 0, nullptr},
    {"tool_Separarator", Kind::WindowDropDown, 8, u"Добавить разделитель"},
    {"tool_Func", Kind::MenuDropDown, 9, u"Транислировать текст"},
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

struct MenuItemSpec {
    const char *key; // nullptr: a separator line
    const char16_t *caption;
};

constexpr MenuItemSpec kPasteMenu[] = {
    {"tool_mnuPaste", u"Вставить"},
    {"tool_mnuPastImg", u"Вставить изображение"},
};
constexpr MenuItemSpec kFindMenu[] = {
    {"tool_mnuFind", u"Найти"},
    {"tool_mnuReplace", u"Заменить"},
};
// "C Большой Буквы" starts with the Latin capital C.
constexpr MenuItemSpec kFuncMenu[] = {
    {"tool_mnuTranslate", u"Транислировать текст"},
    {"tool_mnuRev", u"Реверсировать текст"},
    {nullptr, u"-"},
    {"mnuAllBig", u"ВСЕ ПРОПИСНЫЕ"},
    {"mnuAllSmall", u"Все строчные"},
    {"wordBigw", u"C Большой Буквы"},
};

} // namespace

DropDownToolButton::DropDownToolButton(QWidget *parent)
    : QToolButton(parent), m_arrowOnly(new QMenu(this)) {
    setPopupMode(QToolButton::MenuButtonPopup);
    setMenu(m_arrowOnly);
}

QRect DropDownToolButton::arrowRect() const {
    QStyleOptionToolButton option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this);
}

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
    toolbar->clear();
    for (int index = 1; index <= kButtonCount; ++index) {
        const ButtonEntry &entry = kButtons[index - 1];
        if (entry.kind == Kind::Separator) {
            toolbar->addSeparator();
            continue;
        }
        QAction *action =
            entry.kind == Kind::Check && saveToggle ? saveToggle : new QAction(toolbar);
        action->setObjectName(QLatin1String(entry.key));
        const QString tooltip = QString::fromUtf16(entry.tooltip);
        action->setText(tooltip);
        action->setToolTip(tooltip);
        action->setIcon(ToolbarPicture(entry.picture));
        if (entry.kind == Kind::Check && !saveToggle) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        m_actions[index] = action;

        if (entry.kind == Kind::WindowDropDown) {
            auto *button = new DropDownToolButton(toolbar);
            button->setObjectName(QLatin1String(entry.key));
            button->setDefaultAction(action);
            button->setIconSize(toolbar->iconSize());
            button->setFocusPolicy(Qt::NoFocus);
            toolbar->addWidget(button);
            m_buttons[index] = button;
            connect(button, &DropDownToolButton::arrowClicked, this,
                    [this, index] { emit buttonDropDown(index); });
        } else {
            if (entry.kind == Kind::MenuDropDown) {
                auto *menu = new QMenu(toolbar);
                menu->setObjectName(QLatin1String(entry.key) + QLatin1String("_menu"));
                const MenuItemSpec *items = index == 3   ? kPasteMenu
                                            : index == 4 ? kFindMenu
                                                         : kFuncMenu;
                const int count = index == 3   ? int(std::size(kPasteMenu))
                                  : index == 4 ? int(std::size(kFindMenu))
                                               : int(std::size(kFuncMenu));
                for (int i = 0; i < count; ++i) {
                    if (!items[i].key) {
                        menu->addSeparator();
                        continue;
                    }
                    QAction *item = menu->addAction(QString::fromUtf16(items[i].caption));
                    const QString key = QLatin1String(items[i].key);
                    item->setObjectName(key);
                    connect(item, &QAction::triggered, this,
                            [this, key] { emit buttonMenuClick(key); });
                }
                m_menus[index] = menu;
                action->setMenu(menu);
            }
            toolbar->addAction(action);
            if (auto *button = qobject_cast<QToolButton *>(toolbar->widgetForAction(action))) {
                button->setObjectName(QLatin1String(entry.key));
                m_buttons[index] = button;
                if (entry.kind == Kind::MenuDropDown)
                    button->setPopupMode(QToolButton::MenuButtonPopup);
            }
        }
        connect(action, &QAction::triggered, this, [this, index] { emit buttonClick(index); });
    }
}

QAction *EditorToolbar::action(int index) const {
    return index >= 1 && index <= kButtonCount ? m_actions[index] : nullptr;
}

QToolButton *EditorToolbar::button(int index) const {
    return index >= 1 && index <= kButtonCount ? m_buttons[index] : nullptr;
}

QMenu *EditorToolbar::buttonMenu(int index) const {
    return index >= 1 && index <= kButtonCount ? m_menus[index] : nullptr;
}

QAction *EditorToolbar::menuItem(const QString &key) const {
    for (QMenu *menu : m_menus) {
        if (!menu)
            continue;
        for (QAction *item : menu->actions()) {
            if (item->objectName() == key)
                return item;
        }
    }
    return nullptr;
}
