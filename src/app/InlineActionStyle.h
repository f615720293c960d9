#pragma once

class QPushButton;

// The small capsule buttons inside warning lines: 11-pixel medium text on a capsule filled with
// the text colour at 8 % opacity, 16 % while pressed; no hover effect.
namespace InlineActionStyle {

void apply(QPushButton* button);

} // namespace InlineActionStyle
