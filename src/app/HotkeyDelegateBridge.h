#pragma once

#include "desktop/HotkeyDelegate.h"

#include <QPointer>

class AppState;

// Forwards the hotkey manager's press and release to the coordinator, each
// as a new task on the main thread; nothing once the coordinator is gone.
class HotkeyDelegateBridge final : public HotkeyDelegate {
public:
    explicit HotkeyDelegateBridge(AppState* appState);

    void hotkeyPressed() override;
    void hotkeyReleased() override;

private:
    QPointer<AppState> m_appState;
};
