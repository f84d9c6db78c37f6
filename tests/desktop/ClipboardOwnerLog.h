#pragma once

#include <vector>

struct _XDisplay;

// The owners the CLIPBOARD selection had, one per change, as a program that
// watches the clipboard (a clipboard manager) sees them: XFixes events on a
// connection of the test's own.
class ClipboardOwnerLog {
public:
    ClipboardOwnerLog();
    ~ClipboardOwnerLog();
    ClipboardOwnerLog(const ClipboardOwnerLog&) = delete;
    ClipboardOwnerLog& operator=(const ClipboardOwnerLog&) = delete;

    // Every owner since construction, oldest first, including the changes
    // the X server made before this call; 0 when the clipboard had none.
    std::vector<unsigned long> owners();

private:
    _XDisplay* m_display;
    int m_eventBase = 0;
    std::vector<unsigned long> m_owners;
};
