#pragma once

// Tells screen readers what the window's top-level parts are: the profiles window a window,
// its dialogs dialogs, its alerts alerts, and a profile's row a list item that may be selected. A
// plain widget would report itself as a filler. Safe to call more than once.
void installWindowRoles();
