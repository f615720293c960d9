#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

// Paints a row of the compare sheet as it is drawn for each row that comes into sight: the
// key in the first column on the row's rounded ground, the tag capsule of its kind at the end of
// the second. Only the visible rows are painted, and nothing is kept per row.
class CompareRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CompareRowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // The room a tag of that text takes, its row's end padding included.
    static int tagColumnWidth(const QString& text);

private:
    void paintGround(QPainter* painter, const QStyleOptionViewItem& option) const;
    void paintKey(QPainter* painter, const QStyleOptionViewItem& option,
                  const QModelIndex& index) const;
    void paintTag(QPainter* painter, const QStyleOptionViewItem& option,
                  const QModelIndex& index) const;
    QPixmap symbol(const QString& name, const QColor& ink, qreal ratio) const;

    mutable QHash<QString, QPixmap> m_symbols;
};
