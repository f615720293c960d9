/*
 * Answers the label's three size questions from shared measures: each override polishes the label,
 * then asks the store, which runs QLabel's own calculation through the lambda when it has no
 * matching entry.
 */
#include "WrappedTextLabel.h"

#include "WrappedTextSizes.h"

WrappedTextLabel::WrappedTextLabel(std::shared_ptr<WrappedTextSizes> sizes, QWidget* parent)
    : QLabel(parent), m_sizes(std::move(sizes))
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

QSize WrappedTextLabel::sizeHint() const
{
    // Polishing may change the font, which is part of what was measured.
    ensurePolished();
    // No width is asked about here, so -1 fills that part of the key.
    return m_sizes->size(*this, WrappedTextSizes::Measure::sizeHint, -1,
                         [this] { return QLabel::sizeHint(); });
}

QSize WrappedTextLabel::minimumSizeHint() const
{
    ensurePolished();
    return m_sizes->size(*this, WrappedTextSizes::Measure::minimumSizeHint, -1,
                         [this] { return QLabel::minimumSizeHint(); });
}

int WrappedTextLabel::heightForWidth(int width) const
{
    ensurePolished();
    return m_sizes
        ->size(*this, WrappedTextSizes::Measure::heightForWidth, width,
               [this, width] { return QSize(width, QLabel::heightForWidth(width)); })
        .height();
}
