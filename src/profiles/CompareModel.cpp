#include "CompareModel.h"

#include "DisplayName.h"
#include "InterfaceStyle.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>

using namespace Qt::StringLiterals;

namespace {

// A profile name inside a tag gets at most this much, so the key keeps room beside it.
constexpr int tagNameWidth = 170;

// Shortened only when too wide: elidedText may shorten a text that fits to the pixel.
QString fitted(const QFontMetrics& metrics, const QString& text, int width)
{
    if (metrics.horizontalAdvance(text) <= width) {
        return text;
    }
    return metrics.elidedText(text, Qt::ElideMiddle, width);
}

QFont keyFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    return font;
}

} // namespace

CompareModel::CompareModel(const QString& left, const QString& right, const QList<KeyDiff>& diffs,
                           QObject* parent)
    : QAbstractTableModel(parent), m_diffs(diffs)
{
    // The names are the same on every row, so they are shortened once, here.
    const QFontMetrics metrics(InterfaceStyle::font(11, QFont::DemiBold));
    const auto onlyIn = [&](const QString& name) {
        return tr("Only in %1").arg(fitted(metrics, name, tagNameWidth));
    };
    m_onlyLeft = {onlyIn(left), u"minus.circle"_s, InterfaceStyle::orange()};
    m_onlyRight = {onlyIn(right), u"plus.circle"_s, InterfaceStyle::orange()};
    m_changed = {tr("Different value"), u"equal.circle"_s, InterfaceStyle::blue()};
}

int CompareModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_diffs.size());
}

int CompareModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns);
}

QVariant CompareModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const KeyDiff& diff = m_diffs.at(index.row());
    return index.column() == keyColumn ? keyData(diff, role) : tagData(diff, role);
}

// The sheet shows no column titles, and a screen reader should not hear numbers in their place.
QVariant CompareModel::headerData(int, Qt::Orientation, int) const
{
    return {};
}

Qt::ItemFlags CompareModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // The key opens read-only for editing, so part of it can be selected and copied.
    const Qt::ItemFlags shown = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return index.column() == keyColumn ? shown | Qt::ItemIsEditable : shown;
}

QStringList CompareModel::tagTexts() const
{
    return {m_onlyLeft.text, m_onlyRight.text, m_changed.text};
}

const CompareModel::TagLook& CompareModel::look(KeyDiff::Change change) const
{
    switch (change) {
    case KeyDiff::Change::onlyLeft:
        return m_onlyLeft;
    case KeyDiff::Change::onlyRight:
        return m_onlyRight;
    case KeyDiff::Change::changed:
        break;
    }
    return m_changed;
}

QVariant CompareModel::keyData(const KeyDiff& diff, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return diff.key;
    case Qt::AccessibleTextRole:
        return DisplayName::spoken(diff.key);
    case Qt::FontRole:
        return keyFont();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant CompareModel::tagData(const KeyDiff& diff, int role) const
{
    const TagLook& tag = look(diff.change);
    switch (role) {
    case Qt::DisplayRole:
        return tag.text;
    case Qt::AccessibleTextRole:
        return DisplayName::spoken(tag.text);
    case tintRole:
        return tag.tint;
    case symbolRole:
        return tag.symbol;
    default:
        return {};
    }
}
