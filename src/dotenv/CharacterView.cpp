#include "CharacterView.h"

#include <algorithm>

namespace DotEnv {

namespace {

bool isHangul(char16_t c)
{
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0xA960 && c <= 0xA97F) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xD7B0 && c <= 0xD7FF);
}

bool isMark(QChar::Category category)
{
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// Could hold a cluster open for what follows: prepended marks (format characters and U+0D4E),
// joiners, Hangul jamo, halves of emoji and regional indicators, marks of conjuncts.
bool mayJoinNext(char16_t c)
{
    if (c < 0x300) {
        return false;
    }
    const QChar::Category category = QChar::category(c);
    return QChar::isSurrogate(c) || category == QChar::Other_Format || isMark(category) ||
           c == 0x0D4E || isHangul(c);
}

// Could extend the cluster before it: marks, joiners, modifier letters such as the halfwidth
// sound marks, the two spacing vowels that are letters, anything beyond the BMP.
bool mayJoinPrevious(char16_t c)
{
    if (c < 0x300) {
        return false;
    }
    const QChar::Category category = QChar::category(c);
    return QChar::isSurrogate(c) || category == QChar::Other_Format || isMark(category) ||
           category == QChar::Letter_Modifier || c == 0x0E33 || c == 0x0EB3;
}

// The answer from the two code units alone, when they settle it.
std::optional<bool> plainBoundary(char16_t before, char16_t after)
{
    if (before == u'\r') {
        return after != u'\n';
    }
    if (mayJoinNext(before) || mayJoinPrevious(after)) {
        return std::nullopt;
    }
    return true;
}

// High surrogates of the planes-1 blocks that hold prepended marks (U+11000..U+11FFF).
bool isHighSurrogateOfPrependBlock(char16_t c)
{
    return c >= 0xD804 && c <= 0xD807;
}

} // namespace

// A scalar beyond the BMP followed by a code unit below U+0300 (a blank, "=", a quote) is split
// from it unless that scalar is a prepended mark; emoji values hit this case all the time.
bool CharacterView::followsEmojiLikeScalar(qsizetype position) const
{
    return position >= 2 && m_text[position].unicode() < 0x300 &&
           QChar::isLowSurrogate(m_text[position - 1].unicode()) &&
           QChar::isHighSurrogate(m_text[position - 2].unicode()) &&
           !isHighSurrogateOfPrependBlock(m_text[position - 2].unicode());
}

bool CharacterView::isBoundary(qsizetype position) const
{
    if (position <= 0 || position >= m_text.size()) {
        return true;
    }
    if (const auto plain =
            plainBoundary(m_text[position - 1].unicode(), m_text[position].unicode())) {
        return *plain;
    }
    if (followsEmojiLikeScalar(position)) {
        return true;
    }
    if (!m_finder) {
        m_finder.emplace(QTextBoundaryFinder::Grapheme, m_text);
    }
    m_finder->setPosition(position);
    return m_finder->isAtBoundary();
}

bool CharacterView::hasSequenceAt(qsizetype position, QStringView sequence) const
{
    if (position < 0 || m_text.size() - position < sequence.size() ||
        !std::equal(sequence.begin(), sequence.end(), m_text.begin() + position)) {
        return false;
    }
    return isBoundary(position) && isBoundary(position + sequence.size());
}

bool CharacterView::endsWith(QStringView sequence) const
{
    return m_text.size() >= sequence.size() &&
           hasSequenceAt(m_text.size() - sequence.size(), sequence);
}

qsizetype CharacterView::indexOf(QStringView sequence, qsizetype from) const
{
    for (qsizetype at = m_text.indexOf(sequence, from); at >= 0;
         at = m_text.indexOf(sequence, at + 1)) {
        if (isBoundary(at) && isBoundary(at + sequence.size())) {
            return at;
        }
    }
    return -1;
}

} // namespace DotEnv
