#pragma once

#include <QLabel>
#include <memory>

class WrappedTextSizes;

// A word-wrapped plain-text label whose sizes come from measures shared with its like: a text
// that another label of the same font already measured at a width is not shaped again.
class WrappedTextLabel : public QLabel
{
    Q_OBJECT

public:
    WrappedTextLabel(std::shared_ptr<WrappedTextSizes> sizes, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

private:
    std::shared_ptr<WrappedTextSizes> m_sizes;
};
