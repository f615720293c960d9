#pragma once

#include "PaletteTone.h"
#include "QuoteFix.h"

#include <QFrame>
#include <QHash>
#include <QList>

class QLabel;
class QPushButton;

// The content of the quote-fix popover: every proposal, before and after, and one button that
// accepts them all. The editor shows it as a popup and applies the fixes on fixAllRequested.
class QuoteFixesView : public QFrame
{
    Q_OBJECT

public:
    explicit QuoteFixesView(const QList<QuoteFix>& fixes, QWidget* parent = nullptr);

Q_SIGNALS:
    void fixAllRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* list(const QList<QuoteFix>& fixes);
    QWidget* row(const QuoteFix& fix);
    QLabel* line(const QString& objectName, const QString& text, const QFont& font,
                 PaletteTone::Colour tone, QWidget* parent);
    void paintRow(QWidget* row);
    void elide(QLabel* label);

    QPushButton* m_fixAll = nullptr;
    // The whole lines, from which each label's shortened text is made at its current width.
    QHash<QLabel*, QString> m_lines;
};
