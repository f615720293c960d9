#pragma once

#include <QStringView>
#include <QTextBoundaryFinder>
#include <optional>

namespace DotEnv {

// Answers questions about user-perceived characters (grapheme clusters) of a string without
// segmenting all of it: most answers need only the code units beside one position, and the
// boundary finder is built, once, only when a position touches text where clusters can form.
class CharacterView
{
public:
    explicit CharacterView(QStringView text) : m_text(text) {}

    bool isBoundary(qsizetype position) const;

    // `sequence` is ASCII without CR LF, so only its two ends can fall inside a cluster.
    bool hasSequenceAt(qsizetype position, QStringView sequence) const;
    bool startsWith(QStringView sequence) const { return hasSequenceAt(0, sequence); }
    bool endsWith(QStringView sequence) const;
    qsizetype indexOf(QStringView sequence, qsizetype from = 0) const;

private:
    bool followsEmojiLikeScalar(qsizetype position) const;

    QStringView m_text;
    mutable std::optional<QTextBoundaryFinder> m_finder;
};

} // namespace DotEnv
