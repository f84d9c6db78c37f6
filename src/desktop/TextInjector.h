#pragma once

#include "core/TimerSource.h"
#include "os/EventPoster.h"
#include "os/Pasteboard.h"
#include "os/RunningApplication.h"
#include "os/Workspace.h"

#include <QMimeData>
#include <QString>

#include <chrono>
#include <functional>
#include <list>
#include <memory>

// Puts finished text into the application in front: typed as synthetic key
// events, or pasted through the clipboard, which gets its previous content
// back half a second later. Also brings the dictation's target application
// back to the front and presses Return.
class TextInjector {
public:
    // Blocks the calling thread; injected so tests need not wait.
    using BlockingPause = std::function<void(std::chrono::microseconds)>;

    static constexpr int sliceLength = 20; // UTF-16 code units per typed event
    static constexpr std::chrono::microseconds slicePause{2000};
    static constexpr std::chrono::microseconds pastePause{50000};
    static constexpr std::chrono::milliseconds restoreDelay{500};
    static constexpr std::chrono::milliseconds activationWait{80};
    static constexpr std::uint16_t typingKeyCode = 0;
    static constexpr std::uint16_t pasteKeyCode = 9; // V
    static constexpr std::uint16_t returnKeyCode = 36;

    TextInjector(EventPoster& poster, Pasteboard& pasteboard, Workspace& workspace, TimerSource& timers,
                 BlockingPause pause = threadSleep);
    TextInjector(const TextInjector&) = delete;
    TextInjector& operator=(const TextInjector&) = delete;

    // Both return whether the text is on its way to the window: false when
    // the desktop took neither our keys nor our clipboard, so that no Return
    // follows a text that never arrived.
    bool typeText(const QString& text);
    // Returns once the paste shortcut is posted; the clipboard is restored
    // later by itself. Terminals get their own paste shortcut, or the text
    // typed where they have none (see PasteShortcut).
    bool pasteText(const QString& text);
    // Brings `app` to the front unless it is gone or already there; `done`
    // runs after the activation wait, or right away when nothing was done.
    void activateTargetApp(const RunningApplication& app, std::function<void()> done);
    void sendReturnKey();
    // Puts back now what pastes still have to restore: the program is
    // about to end.
    void finishPendingRestores();

    // Told the clipboard's change count after each of our own clipboard
    // writes (the paste and the restore), so that a clipboard watcher can
    // tell them from the user's copies.
    void setOwnClipboardChangeObserver(std::function<void(long long changeCount)> observer)
    {
        m_ownClipboardChange = std::move(observer);
    }

    static void threadSleep(std::chrono::microseconds duration);

private:
    void runLater(std::chrono::milliseconds delay, std::function<void()> callback);
    void reportOwnClipboardChange(long long changeCount) const;

    EventPoster& m_poster;
    Pasteboard& m_pasteboard;
    Workspace& m_workspace;
    TimerSource& m_timers;
    BlockingPause m_pause;
    std::list<std::unique_ptr<Timer>> m_pending;
    // One paste's way back to the clipboard it found: due once the restore
    // delay has passed and the copy of the old content has arrived.
    struct Paste {
        std::shared_ptr<QMimeData> saved;
        bool arrived = false;
        bool due = false;
        bool done = false;
        long long ourChange = 0;
    };
    struct PendingRestore {
        std::unique_ptr<Timer> timer;
        std::shared_ptr<Paste> paste;
    };
    void restoreWhenReady(const std::shared_ptr<Paste>& paste);
    std::list<PendingRestore> m_pendingRestores;
    // Copies of the clipboard may arrive after this injector is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::function<void(long long)> m_ownClipboardChange;
};
