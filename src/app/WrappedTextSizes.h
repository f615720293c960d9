#pragma once

#include <QFont>
#include <QHash>
#include <QSize>
#include <QString>
#include <functional>

class QLabel;

// The measured sizes of word-wrapped plain-text labels, kept by everything the measure depends
// on: font, resolution, text, wrapping, margins and the width asked for. A panel shows the same
// warnings in many rows, and measuring wrapped text means shaping it line by line each time.
class WrappedTextSizes
{
public:
    enum class Measure
    {
        sizeHint,
        minimumSizeHint,
        heightForWidth
    };

    // The size `measure` gives for the label as it is now; measured only the first time.
    QSize size(const QLabel& label, Measure which, int width,
               const std::function<QSize()>& measure);

private:
    struct Key
    {
        QFont font;
        QString text;
        int dpi = 0;
        int which = 0;
        int width = 0;
        int layout = 0;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed) noexcept
    {
        return qHashMulti(seed, key.font, key.text, key.dpi, key.which, key.width, key.layout);
    }

    QHash<Key, QSize> m_sizes;
};
