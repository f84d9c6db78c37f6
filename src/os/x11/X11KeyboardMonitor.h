#pragma once

#include "os/KeyboardMonitor.h"
#include "os/x11/InjectedKeyLedger.h"
#include "os/x11/X11Connection.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <memory>
#include <utility>
#include <vector>

class QSocketNotifier;

// Watches every keyboard through XInput2 raw key events on the root window:
// one press and one release per hold (core events fake releases while a key
// auto-repeats), so the keys still reach their windows. Events are read on
// the main thread through a socket notifier. The push-to-talk key is taken
// from the other windows with a passive grab on a second connection: the
// server sends no raw events of a grabbed key to the connection that holds
// the grab. Keys that our own
// event poster injected (known from the shared ledger) are skipped. A key
// that the handler consumes is also kept from reaching our own windows.
class X11KeyboardMonitor final : public QObject, public KeyboardMonitor {
    Q_OBJECT
    Q_DISABLE_COPY(X11KeyboardMonitor)

public:
    explicit X11KeyboardMonitor(InjectedKeyLedger& ledger, QObject* parent = nullptr);
    ~X11KeyboardMonitor() override;

    bool start(Handler& handler) override;
    void stop() override;
    bool grabKey(std::optional<KeyEvent> key) override;
    bool reportsFnKey() const override;
    std::uint64_t currentModifierFlags() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readEvents();
    void handleRawKey(int keycode, int sourceDevice, bool press);
    unsigned long baseKeysym(int keycode) const;
    void loadHeldKeys();
    bool openGrabConnection();
    void releaseGrabs();

    InjectedKeyLedger& m_ledger;
    std::unique_ptr<X11Connection> m_connection;
    std::unique_ptr<QSocketNotifier> m_notifier;
    Handler* m_handler = nullptr;
    int m_xiOpcode = 0;
    QSet<int> m_injectingDevices;
    QHash<int, std::uint64_t> m_heldModifiers; // X keycode -> flags it sets (ours excluded)
    bool m_capsLocked = false;
    QSet<int> m_swallowedKeys;     // consumed keys kept from our own windows
    std::unique_ptr<X11Connection> m_grabConnection;
    std::unique_ptr<QSocketNotifier> m_grabNotifier;
    std::vector<std::pair<int, unsigned>> m_grabs; // X keycode, modifier mask
};
