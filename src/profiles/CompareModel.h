#pragma once

#include "KeyDiff.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>

// The rows of the compare sheet: one per differing key, its key in the first column and the tag
// of its kind of difference in the second. It holds keys and kinds only, so no row can show a
// value; a view asks only for the rows it shows, which keeps a sheet of many keys light.
class CompareModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        keyColumn,
        tagColumn,
        columns
    };
    // The tag column's tint (QColor) and symbol name (QString).
    enum Role
    {
        tintRole = Qt::UserRole,
        symbolRole
    };

    CompareModel(const QString& left, const QString& right, const QList<KeyDiff>& diffs,
                 QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The tag texts this sheet can show, for sizing the tag column once.
    QStringList tagTexts() const;

private:
    struct TagLook
    {
        QString text;
        QString symbol;
        QColor tint;
    };

    const TagLook& look(KeyDiff::Change change) const;
    QVariant keyData(const KeyDiff& diff, int role) const;
    QVariant tagData(const KeyDiff& diff, int role) const;

    QList<KeyDiff> m_diffs;
    TagLook m_onlyLeft;
    TagLook m_onlyRight;
    TagLook m_changed;
};
