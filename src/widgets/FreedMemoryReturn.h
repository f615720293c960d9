#pragma once

// The tray application runs for the whole session. What a large view took in small blocks, glibc
// keeps after they are freed; this hands it back to the system once control is back in the
// event loop, when the widgets that were deleted later are gone too.
void returnFreedMemoryToSystemLater();
