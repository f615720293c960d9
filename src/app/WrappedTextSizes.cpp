#include "WrappedTextSizes.h"

#include <QLabel>

namespace {

// Enough for every warning text at a few widths; a list that outgrows it starts again rather
// than holding texts that are long gone.
constexpr qsizetype keptSizes = 2048;

// The label's own settings that change how its text is laid out, in one number.
int layoutOf(const QLabel& label)
{
    const QMargins margins = label.contentsMargins();
    return qHashMulti(0, label.wordWrap(), int(label.alignment()), label.indent(), label.margin(),
                      margins.left(), margins.top(), margins.right(), margins.bottom(),
                      int(label.textFormat()));
}

} // namespace

QSize WrappedTextSizes::size(const QLabel& label, Measure which, int width,
                             const std::function<QSize()>& measure)
{
    const Key key{label.font(), label.text(), label.logicalDpiY(),
                  int(which),   width,        layoutOf(label)};
    const auto known = m_sizes.constFind(key);
    if (known != m_sizes.cend()) {
        return *known;
    }
    if (m_sizes.size() >= keptSizes) {
        m_sizes.clear();
    }
    const QSize measured = measure();
    m_sizes.insert(key, measured);
    return measured;
}
