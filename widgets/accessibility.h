#pragma once

namespace velstora {

// Tells screen readers what our windows and drawn controls are: a form as a window (a dialog when
// it has a dialog's frame), the tab control as a page-tab list with one
// named tab per caption, the panel as the text it shows, the status bar as a status bar that
// reads its whole text. Installed once, before the first window.
void InstallAccessibility();

}  // namespace velstora
