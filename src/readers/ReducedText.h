#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace DotEnv {

// A text as a reader model reads it, with one kind of character (CR) dropped or replaced where
// it stands, and the way back to offsets in the text as given. A text that holds no such
// character is used as it is, without a copy; the given text must outlive this one.
class ReducedText
{
public:
    // becomes(text, i) for each such character: the character it is read as, or none to drop it.
    template <typename Becomes>
    ReducedText(QStringView text, char16_t changed, Becomes becomes)
        : m_text(QString::fromRawData(text.data(), text.size()))
    {
        if (!text.contains(QChar(changed))) {
            return;
        }
        m_text = QString();
        m_text.reserve(text.size());
        qsizetype kept = 0;
        for (qsizetype i = text.indexOf(QChar(changed)); i >= 0;
             i = text.indexOf(QChar(changed), kept)) {
            m_text += text.sliced(kept, i - kept);
            if (const std::optional<char16_t> read = becomes(text, i)) {
                m_text += QChar(*read);
            } else {
                m_dropsBefore.push_back(m_text.size());
            }
            kept = i + 1;
        }
        m_text += text.sliced(kept);
    }

    QStringView text() const { return m_text; }

    // The offset in the given text of an offset in this one. An offset right after dropped
    // characters maps to the first of them, so that the end of a line stays before its break.
    qsizetype originOf(qsizetype offset) const;

private:
    QString m_text;
    std::vector<qsizetype> m_dropsBefore; // for each dropped character, the offset it preceded
};

} // namespace DotEnv
