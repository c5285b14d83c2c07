/*
 * Draws menus in the skin's look by giving every CTrqMenu one shared QProxyStyle. The style sizes
 * and paints each item through DrawMenuEntry, fills the panel and empty area with the menu colour,
 * and removes the margins and frame. Each entry is a QAction. Its text is stored with '&' doubled
 * so Qt shows it literally, and its command id sits in a dynamic property that EntryOf reads back.
 * When sizing or painting, the style rebuilds a MenuEntry from the style option, so the result
 * depends only on the text and the kind. The triggered signal becomes commandChosen for command
 * entries only.
 */
#include "skin/ui/CTrqMenu.h"

#include <QAction>
#include <QPainter>
#include <QPolygon>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace trq::skinui {

namespace {

constexpr int kTextRightRoom = 4;
constexpr int kArrowRoom = 12;  // the submenu arrow right of the text

// Trailing blanks in a text (some entries have them) leave no ink to make room for.
QString WithoutTrailingBlanks(const std::string& text) {
    QString q = QString::fromStdString(text);
    // Blanks are removed from the end one at a time; an all-blank text becomes empty.
    while (!q.isEmpty() && q.back().isSpace())
        q.chop(1);
    return q;
}

QColor ToQColor(skin::MenuRgb c) {
    return QColor(c.r, c.g, c.b);
}

// QAction text treats '&' as a mnemonic marker; entries show their text literally.
QString EscapeMnemonics(const QString& text) {
    QString escaped = text;
    // "Save & Exit" becomes "Save && Exit", which the action shows as "Save & Exit".
    escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
    return escaped;
}

QString UnescapeMnemonics(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Each '&' is dropped and the character after it kept, so "&&" gives one '&' and "&File"
        // gives "File"; a lone '&' at the very end stays.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        plain.append(text[i]);
    }
    return plain;
}

skin::MenuEntry EntryOfOption(const QStyleOptionMenuItem& option) {
    skin::MenuEntry entry;
    // The option carries the text as set on the action, so it is unescaped to give what
    // DrawMenuEntry must show.
    entry.text = UnescapeMnemonics(option.text).toStdString();
    switch (option.menuItemType) {
        case QStyleOptionMenuItem::Separator:
            entry.id = skin::kMenuSeparatorId;
            break;
        case QStyleOptionMenuItem::SubMenu:
            entry.id = skin::kMenuSubmenuId;
            break;
        default:
            entry.id = 1;  // any command: the drawing does not depend on which
            break;
    }
    return entry;
}

// Sizes and draws every menu entry the owner-drawn way; the rest of the look is the
// application's style. No margins or frame, so entries cover the whole menu.
class TrqMenuStyle : public QProxyStyle {
  public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        switch (metric) {
            case PM_MenuPanelWidth:
            case PM_MenuHMargin:
            case PM_MenuVMargin:
            case PM_MenuDesktopFrameWidth:
                return 0;
            default:
                return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        // qstyleoption_cast gives null for an option that is not a menu item's, and that case goes
        // to the base style.
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type != CT_MenuItem || item == nullptr) {
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        }
        const skin::MenuEntry entry = EntryOfOption(*item);
        const skin::MenuItemSize measured = skin::MeasureMenuEntry(entry);
        if (entry.id == skin::kMenuSeparatorId) {
            // A menu leaves out entries of zero width; a separator without text still shows.
            return {std::max(measured.width, 1), measured.height};
        }
        // Eight pixels per character is narrower than some texts in the menu's font (Chinese
        // ones in particular): widen rather than cut the text off.
        const int needed = skin::kMenuTextLeft +
                           item->fontMetrics.horizontalAdvance(WithoutTrailingBlanks(entry.text)) +
                           kTextRightRoom + (entry.id == skin::kMenuSubmenuId ? kArrowRoom : 0);
        // The result is never narrower than the measured width, and its height is always the
        // measured height.
        return {std::max(measured.width, needed), measured.height};
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuItem && item != nullptr) {
            // The entry is drawn highlighted when its option has State_Selected.
            DrawMenuEntry(*painter, item->rect, EntryOfOption(*item),
                          (item->state & State_Selected) != 0);
            return;
        }
        // The area below the entries gets the same fill as unselected entries.
        if (element == CE_MenuEmptyArea) {
            painter->fillRect(option->rect, ToQColor(skin::kMenuFillColor));
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_PanelMenu) {
            painter->fillRect(option->rect, ToQColor(skin::kMenuFillColor));
            return;
        }
        // No frame is drawn.
        if (element == PE_FrameMenu) return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

// One style serves every menu, for the life of the process: a widget does not own its
// style, and menus may outlive one another in any order.
QStyle* SharedMenuStyle() {
    // The function-local static is initialised once, on first use, and is never deleted.
    static QStyle* const style = new TrqMenuStyle;
    return style;
}

// AddEntry and AddSubmenu store an entry's id on its action under this property name, and EntryOf
// reads it back.
constexpr const char* kEntryIdProperty = "trqMenuEntryId";

}  // namespace

void DrawMenuEntry(QPainter& painter, const QRect& item, const skin::MenuEntry& entry,
                   bool selected) {
    // save and restore return the painter's pen, brush and other state to the caller unchanged, on
    // both return paths.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::NoBrush);

    if (entry.id == skin::kMenuSeparatorId) {
        const skin::SkinRect r{item.x(), item.y(), item.width(), item.height()};
        // A separator's look comes only from the rectangles SeparatorFrame returns; its text is
        // not drawn.
        for (const skin::MenuFill& fill : skin::SeparatorFrame(r)) {
            painter.fillRect(QRect(fill.area.x, fill.area.y, fill.area.width, fill.area.height),
                             ToQColor(fill.color));
        }
        painter.restore();
        return;
    }

    if (selected) {
        // One-pixel frame on the entry's border, the gradient inside it.
        const QColor frame = ToQColor(skin::kMenuFrameColor);
        // QRect's bottom() and right() are the last pixel row and column, so the frame lies inside
        // item.
        painter.fillRect(QRect(item.left(), item.top(), item.width(), 1), frame);
        painter.fillRect(QRect(item.left(), item.bottom(), item.width(), 1), frame);
        painter.fillRect(QRect(item.left(), item.top(), 1, item.height()), frame);
        painter.fillRect(QRect(item.right(), item.top(), 1, item.height()), frame);
        const QRect inner = item.adjusted(1, 1, -1, -1);
        // Each colour that MenuGradientRows returns fills one pixel row, starting at the inner
        // top.
        const std::vector<skin::MenuRgb> rows = skin::MenuGradientRows(inner.height());
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            painter.fillRect(QRect(inner.left(), inner.top() + row, inner.width(), 1),
                             ToQColor(rows[static_cast<std::size_t>(row)]));
        }
    } else {
        painter.fillRect(item, ToQColor(skin::kMenuFillColor));
    }

    painter.setPen(ToQColor(skin::kMenuTextColor));
    // The text starts kMenuTextLeft pixels in, is centred vertically, never wraps, and shows any
    // '&' as itself.
    painter.drawText(item.adjusted(skin::kMenuTextLeft, 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromStdString(entry.text));

    if (entry.id == skin::kMenuSubmenuId) {
        // Tells the user the entry opens more entries, as the system's menus do.
        const int cx = item.right() - 8;
        const int cy = item.top() + item.height() / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(ToQColor(skin::kMenuTextColor));
        // The arrow is a filled right-pointing triangle: item right 119, top 40 and height 20 give
        // the points (111,46), (115,50) and (111,54).
        painter.drawPolygon(QPolygon({QPoint(cx, cy - 4), QPoint(cx + 4, cy), QPoint(cx, cy + 4)}));
    }
    painter.restore();
}

CTrqMenu::CTrqMenu(QWidget* parent) : QMenu(parent) {
    setStyle(SharedMenuStyle());
    // Separators show wherever they are placed, as in the menu descriptions.
    setSeparatorsCollapsible(false);
    // Separators and submenu entries emit nothing; any other action reports its stored id.
    connect(this, &QMenu::triggered, this, [this](QAction* action) {
        const skin::MenuEntry entry = EntryOf(*action);
        if (entry.id != skin::kMenuSeparatorId && entry.id != skin::kMenuSubmenuId) {
            emit commandChosen(entry.id);
        }
    });
}

CTrqMenu::~CTrqMenu() = default;

QAction* CTrqMenu::AddEntry(const skin::MenuEntry& entry) {
    if (entry.id == skin::kMenuSeparatorId) {
        // The text is kept on the separator so that EntryOf and the style's measuring see it. It
        // needs no id property, as isSeparator identifies it.
        QAction* separator = addSeparator();
        separator->setText(EscapeMnemonics(QString::fromStdString(entry.text)));
        return separator;
    }
    QAction* action = addAction(EscapeMnemonics(QString::fromStdString(entry.text)));
    action->setProperty(kEntryIdProperty, entry.id);
    return action;
}

CTrqMenu* CTrqMenu::AddSubmenu(const std::string& text) {
    // The submenu is parented to this menu, which deletes it along with itself; SetEntries checks
    // that parent before deleting it.
    auto* submenu = new CTrqMenu(this);
    submenu->setTitle(EscapeMnemonics(QString::fromStdString(text)));
    QAction* action = addMenu(submenu);
    action->setProperty(kEntryIdProperty, skin::kMenuSubmenuId);
    return submenu;
}

void CTrqMenu::AddEntries(std::span<const MenuNode> nodes) {
    for (const MenuNode& node : nodes) {
        // A node becomes a submenu when it has children or has the submenu id; otherwise the
        // node's id makes it a separator or a command.
        if (node.children.empty() && node.entry.id != skin::kMenuSubmenuId) {
            AddEntry(node.entry);
        } else {
            AddSubmenu(node.entry.text)->AddEntries(node.children);
        }
    }
}

void CTrqMenu::AddEntries(std::span<const skin::MenuEntry> entries) {
    for (const skin::MenuEntry& entry : entries) {
        if (entry.id == skin::kMenuSubmenuId) {
            // Flat entries carry no children, so a submenu id here adds an empty submenu.
            AddSubmenu(entry.text);
        } else {
            AddEntry(entry);
        }
    }
}

void CTrqMenu::SetEntries(std::span<const skin::MenuEntry> entries) {
    const QList<QAction*> old = actions();
    std::size_t kept = 0;
    // Old actions are reused while the old action and the new entry are both commands or both
    // separators; a submenu on either side stops the reuse. Old [A, sep, B] with new [C, D] reuses
    // A for C, stops at sep against D, removes sep and B, and appends D.
    for (; kept < entries.size() && kept < static_cast<std::size_t>(old.size()); ++kept) {
        QAction* action = old[static_cast<qsizetype>(kept)];
        const skin::MenuEntry& entry = entries[kept];
        const bool separator = entry.id == skin::kMenuSeparatorId;
        if (action->menu() != nullptr || entry.id == skin::kMenuSubmenuId ||
            action->isSeparator() != separator) {
            break;
        }
        action->setText(EscapeMnemonics(QString::fromStdString(entry.text)));
        // A separator gets the new text but no id property.
        if (!separator) action->setProperty(kEntryIdProperty, entry.id);
    }
    for (qsizetype i = static_cast<qsizetype>(kept); i < old.size(); ++i) {
        QAction* action = old[i];
        // removeAction alone leaves the action alive, so only actions this menu owns are then
        // deleted.
        removeAction(action);
        if (QMenu* submenu = action->menu(); submenu != nullptr && submenu->parent() == this) {
            delete submenu;  // and its action with it
        } else if (action->parent() == this) {
            delete action;
        }
    }
    // Entries that were not matched by reused actions are appended fresh; subspan(kept) is empty
    // when every entry was matched.
    AddEntries(entries.subspan(kept));
}

skin::MenuEntry CTrqMenu::EntryOf(const QAction& action) {
    skin::MenuEntry entry;
    entry.text = UnescapeMnemonics(action.text()).toStdString();
    if (action.isSeparator()) {
        entry.id = skin::kMenuSeparatorId;
    } else if (action.menu() != nullptr) {
        entry.id = skin::kMenuSubmenuId;
    } else {
        const QVariant id = action.property(kEntryIdProperty);
        // An action without the property reads as id 0, the separator id, so the triggered handler
        // ignores it.
        entry.id = id.isValid() ? id.toInt() : skin::kMenuSeparatorId;
    }
    return entry;
}

CTrqMenu* BuildTrqMenu(std::span<const skin::MenuEntry> entries, QWidget* parent) {
    auto* menu = new CTrqMenu(parent);
    menu->AddEntries(entries);
    return menu;
}

// Nodes with children become nested CTrqMenu submenus, each owned by the menu above it.
CTrqMenu* BuildTrqMenu(std::span<const MenuNode> nodes, QWidget* parent) {
    auto* menu = new CTrqMenu(parent);
    menu->AddEntries(nodes);
    return menu;
}

}  // namespace trq::skinui
