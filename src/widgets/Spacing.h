#pragma once

// The room between and around things in the panel and the profiles window, as one scale of
// device-independent pixels beside a 13 px body text. A widget names the step it means instead of
// a number of its own, so the same distance stays the same wherever it recurs.
namespace Spacing {

// Between the lines of one block of words; the frame around a grid's segments.
inline constexpr int hairline = 2;
// Above and below the words of a tag.
inline constexpr int sliver = 3;
// Between a small symbol and its word; the least a flexible space leaves.
inline constexpr int tight = 4;
// Between a profile's dot and its name; between the warnings of a row.
inline constexpr int snug = 5;
// Between the children of one line; the inset of a list or a highlight within its frame.
inline constexpr int close = 6;
// Between the blocks of a row; the sides of a label, a segment or a tag.
inline constexpr int regular = 8;
// Around the contents of a row, a notice or a preview.
inline constexpr int roomy = 10;
// Around a list's rows; between the blocks of a view; the sides of a notice.
inline constexpr int wide = 12;
// The panel's own sides; between the blocks of a sheet.
inline constexpr int broad = 14;
// Around a view shown in a sheet.
inline constexpr int section = 16;
// Above the title of a sheet.
inline constexpr int sheetTop = 18;
// The sides of a sheet.
inline constexpr int sheetEdge = 20;
// The sides of the title over a profile's text.
inline constexpr int titleEdge = 24;

} // namespace Spacing
