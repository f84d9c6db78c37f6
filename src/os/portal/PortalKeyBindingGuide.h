#pragma once

#include "os/KeyBindingGuide.h"

#include <QObject>

#include <list>

class GlobalShortcutsPortal;

// What the desktop made of the push-to-talk key through the GlobalShortcuts
// portal: it binds the key in a dialog of its own, where the user may pick
// another one, so the set-up and the settings show the trigger it assigned.
class PortalKeyBindingGuide final : public QObject, public KeyBindingGuide {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PortalKeyBindingGuide)

public:
    explicit PortalKeyBindingGuide(GlobalShortcutsPortal& portal, QObject* parent = nullptr);

    Guide guide(std::optional<HotkeyConfiguration> key) const override;

    // The German sentence for a desktop that bound no shortcut of ours: the
    // key never fires.
    static QString unboundExplanation();
    Subscription observe(std::function<void()> changed) const override;

private:
    void tell() const;

    GlobalShortcutsPortal& m_portal;
    // Mutable: observing does not change what the guide says.
    mutable std::list<std::weak_ptr<std::function<void()>>> m_observers;
};
