/*
 * Maps an offset in the reduced text back by adding the number of characters dropped earlier.
 */
#include "ReducedText.h"

#include <algorithm>

namespace DotEnv {

qsizetype ReducedText::originOf(qsizetype offset) const
{
    const auto dropsBefore = std::lower_bound(m_dropsBefore.begin(), m_dropsBefore.end(), offset) -
                             m_dropsBefore.begin();
    return offset + dropsBefore;
}

} // namespace DotEnv
