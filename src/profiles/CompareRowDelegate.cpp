/*
 * Draws a compare row from two cells painted separately and supplies the field in which its key
 * can be selected. The key's cell lays the ground for the whole row, so it must be painted before
 * the tag's cell, which sets its capsule on top. Text, the key's font, tints and symbol names come
 * from the model's roles. The tag's measuring helpers serve both painting and tagColumnWidth(), so
 * the column the view sets aside fits the capsule drawn in it.
 */
#include "CompareRowDelegate.h"

#include "CompareModel.h"
#include "InterfaceStyle.h"
#include "Spacing.h"
#include "SymbolIcons.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {

constexpr int rowPadding = Spacing::wide;
constexpr int rowVerticalPadding = 7;
// Part of the row's height, not of its ground: sizeHint() adds it and paintGround() leaves it out
// again, half above and half below, which makes the gap between rows.
constexpr int rowSpacing = Spacing::hairline;
constexpr int rowRadius = 7;
constexpr int keyTagSpacing = Spacing::regular;
// The tag's own measures: padding, its symbol's size and the gap before the text.
constexpr int tagPadding = Spacing::regular;
constexpr int tagVerticalPadding = Spacing::sliver;
constexpr int tagSymbolSize = 10;
constexpr int tagSymbolSpacing = Spacing::tight;

QFont tagFont()
{
    return InterfaceStyle::font(11, QFont::DemiBold);
}

int tagHeight()
{
    return QFontMetrics(tagFont()).height() + 2 * tagVerticalPadding;
}

// The sum has to follow the insets of paintTag(): padding, symbol, gap, text, padding. A change to
// one alone would clip the words or leave a hole beside them.
int tagWidth(const QString& text)
{
    return 2 * tagPadding + tagSymbolSize + tagSymbolSpacing +
           QFontMetrics(tagFont()).horizontalAdvance(text);
}

// The same shade a tag takes elsewhere: the words are held to their contrast against the deepest
// ground a tag may lie on.
QColor tagInk(const QColor& tint, const QColor& window)
{
    using namespace InterfaceStyle;
    const QColor band = over(withOpacity(tint, 0.22), window);
    // The 0.14 is the capsule's own fill in paintTag(); the two must change together, or the ink
    // is measured for another capsule than the one drawn.
    return readableOn(tint, over(withOpacity(tint, 0.14), band), textContrast);
}

} // namespace

CompareRowDelegate::CompareRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

int CompareRowDelegate::tagColumnWidth(const QString& text)
{
    return keyTagSpacing + tagWidth(text) + rowPadding;
}

// Both columns of a row are as tall as its key and its tag, whichever is taller.
QSize CompareRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // Read from the key's cell whichever column is asked about, as the tag's cell has no font role
    // and would yield a default font.
    const QFont keyFont =
        index.siblingAtColumn(CompareModel::keyColumn).data(Qt::FontRole).value<QFont>();
    const int content = std::max(QFontMetrics(keyFont).height(), tagHeight());
    // The width is 0 because the view's header sizes the columns. With a content of 17 px the
    // height is 17 + 14 = 31 px, plus rowSpacing.
    return {0, content + 2 * rowVerticalPadding + rowSpacing};
}

void CompareRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.column() == CompareModel::keyColumn) {
        paintGround(painter, option);
        paintKey(painter, option, index);
    } else {
        paintTag(painter, option, index);
    }
    painter->restore();
}

// One rounded ground under the whole row, drawn with its first column: the columns are the
// parts of one row, not cells of a grid.
void CompareRowDelegate::paintGround(QPainter* painter, const QStyleOptionViewItem& option) const
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // QRect::right() is left + width - 1, hence the + 1. Without a view to ask, the ground ends
    // with the key's cell.
    const int right = view ? view->viewport()->width() : option.rect.right() + 1;
    const QRectF ground(option.rect.left(), option.rect.top() + rowSpacing / 2.0,
                        right - option.rect.left(), option.rect.height() - rowSpacing);
    QColor fill = InterfaceStyle::withOpacity(InterfaceStyle::primary(option.widget), 0.03);
    if (option.state & QStyle::State_Selected) {
        fill = InterfaceStyle::withOpacity(option.palette.color(QPalette::Highlight), 0.25);
    }
    QPainterPath path;
    path.addRoundedRect(ground, rowRadius, rowRadius);
    painter->fillPath(path, fill);
    if (option.state & QStyle::State_HasFocus && option.state & QStyle::State_Selected) {
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 1));
        painter->drawPath(path);
    }
}

void CompareRowDelegate::paintKey(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    const QFont font = index.data(Qt::FontRole).value<QFont>();
    // No inset on the right: the gap before the tag is already part of tagColumnWidth().
    const QRect area = option.rect.adjusted(rowPadding, 0, 0, 0);
    const QString key = index.data(Qt::DisplayRole).toString();
    painter->setFont(font);
    painter->setPen(InterfaceStyle::primary(option.widget));
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetrics(font).elidedText(key, Qt::ElideRight, area.width()));
}

void CompareRowDelegate::paintTag(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const QColor tint = index.data(CompareModel::tintRole).value<QColor>();
    const QColor ink = tagInk(tint, option.palette.color(QPalette::Window));
    const int height = tagHeight();
    // Placed from the cell's right edge, so capsules of different widths end in line. A 17 px tag
    // in a 34 px row starts 8.5 px down, which QRectF keeps.
    const QRectF capsule(option.rect.right() + 1 - rowPadding - tagWidth(text),
                         option.rect.top() + (option.rect.height() - height) / 2.0, tagWidth(text),
                         height);
    QPainterPath path;
    path.addRoundedRect(capsule, height / 2.0, height / 2.0);
    painter->fillPath(path, InterfaceStyle::withOpacity(tint, 0.14));

    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap mark = symbol(index.data(CompareModel::symbolRole).toString(), ink, ratio);
    const qreal left = capsule.left() + tagPadding;
    painter->drawPixmap(QPointF(left, capsule.center().y() - tagSymbolSize / 2.0), mark);
    painter->setFont(tagFont());
    painter->setPen(ink);
    painter->drawText(
        capsule.adjusted(tagPadding + tagSymbolSize + tagSymbolSpacing, 0, -tagPadding, 0),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

// Three kinds of tag share a handful of symbols: each is drawn once per colour and scale.
QPixmap CompareRowDelegate::symbol(const QString& name, const QColor& ink, qreal ratio) const
{
    // Colour and scale belong to the key, so a new palette or a move to another screen gets a
    // fresh pixmap instead of a stale one. The table grows with such combinations, not with rows.
    const QString key = name + u'|' + ink.name(QColor::HexArgb) + u'|' + QString::number(ratio);
    auto found = m_symbols.constFind(key);
    if (found == m_symbols.constEnd()) {
        found = m_symbols.insert(key, tintedSymbol(name, tagSymbolSize, ink, ratio));
    }
    return *found;
}

QWidget* CompareRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex& index) const
{
    // The default setModelData() may still run when the field closes; CompareModel does not
    // implement setData(), whose base refuses, so the key stays as it is.
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(u"compareKeyText"_s);
    editor->setReadOnly(true);
    editor->setFrame(false);
    editor->setFont(index.data(Qt::FontRole).value<QFont>());
    // The field lies on its row's ground, so the key seems only to become selectable.
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    editor->setPalette(palette);
    return editor;
}

void CompareRowDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line) {
        return;
    }
    line->setText(index.data(Qt::EditRole).toString());
    line->selectAll();
}

void CompareRowDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex&) const
{
    const int height = editor->sizeHint().height();
    // A 21 px field in a 33 px row sits 6 px down. The x and width together end it 2 px before the
    // cell's right edge.
    editor->setGeometry(option.rect.left() + rowPadding - 2,
                        option.rect.top() + (option.rect.height() - height) / 2,
                        option.rect.width() - rowPadding, height);
}
