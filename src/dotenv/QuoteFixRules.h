#pragma once

#include "QuoteFix.h"

#include <QStringView>
#include <optional>

namespace DotEnv::QuoteFixRules {

// The fix for one line of the text split at LF. Newline characters left inside such a line (the
// CR of a CR LF ending, or other line breaks) end the pieces that are checked one by one and
// stay where they are, so a fix never moves or swallows them.
std::optional<QuoteFix> detect(int index, QStringView line);

} // namespace DotEnv::QuoteFixRules
