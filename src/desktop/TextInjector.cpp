#include "TextInjector.h"

#include "desktop/PasteShortcut.h"
#include "os/KeyEvent.h"

#include <QMimeData>
#include <QThread>

TextInjector::TextInjector(EventPoster& poster, Pasteboard& pasteboard, Workspace& workspace, TimerSource& timers,
                           BlockingPause pause)
    : m_poster(poster)
    , m_pasteboard(pasteboard)
    , m_workspace(workspace)
    , m_timers(timers)
    , m_pause(std::move(pause))
{
}

bool TextInjector::typeText(const QString& text)
{
    // Posted all the same: a poster that cannot type leaves the text on the
    // clipboard and says so.
    const bool delivered = m_poster.canPost();
    for (qsizetype start = 0; start < text.size(); start += sliceLength) {
        m_poster.postKeyEvent(typingKeyCode, true, 0, text.mid(start, sliceLength));
        m_poster.postKeyEvent(typingKeyCode, false, 0, QString());
        m_pause(slicePause);
    }
    return delivered;
}

bool TextInjector::pasteText(const QString& text)
{
    // The paste key depends on the window in front (terminals differ).
    const std::optional<RunningApplication> front = m_workspace.frontmostApplication();
    const PasteShortcut shortcut = pasteShortcutFor(front ? front->bundleIdentifier : QString());
    if (shortcut == PasteShortcut::typeInstead)
        return typeText(text);
    const std::uint64_t flags
        = shortcut == PasteShortcut::controlShiftV ? KeyFlags::command | KeyFlags::shift : KeyFlags::command;

    // Every format, not just text: an image or a file list the user had
    // copied must survive the paste as well. No clearing first: on X11 that
    // leaves the clipboard without an owner until the text is set, and a
    // clipboard manager reading then would keep nothing.
    // The copy may come later (another program owns the clipboard): the
    // restore then waits for it, the paste does not.
    auto paste = std::make_shared<Paste>();
    m_pasteboard.takeSnapshot([this, paste, alive = std::weak_ptr<bool>(m_alive)](std::shared_ptr<QMimeData> saved) {
        if (alive.expired())
            return;
        paste->saved = std::move(saved);
        paste->arrived = true;
        restoreWhenReady(paste);
    });
    m_pasteboard.setString(text);
    paste->ourChange = m_pasteboard.changeCount();
    reportOwnClipboardChange(paste->ourChange);
    const bool delivered = m_pasteboard.ownsContent() && m_poster.canPost();

    m_pause(pastePause);
    m_poster.postKeyEvent(pasteKeyCode, true, flags, QString());
    m_poster.postKeyEvent(pasteKeyCode, false, flags, QString());

    m_pendingRestores.remove_if([](const PendingRestore& pending) { return pending.paste->done; });
    auto timer = m_timers.createTimer();
    timer->start(restoreDelay, false, [this, paste] {
        paste->due = true;
        restoreWhenReady(paste);
    });
    m_pendingRestores.push_back({std::move(timer), paste});
    return delivered;
}

void TextInjector::restoreWhenReady(const std::shared_ptr<Paste>& paste)
{
    if (!paste->due || !paste->arrived || paste->done)
        return;
    paste->done = true;
    // Something copied after our write is newer than what we saved.
    if (!paste->saved || m_pasteboard.changeCount() != paste->ourChange)
        return;
    m_pasteboard.restore(*paste->saved);
    reportOwnClipboardChange(m_pasteboard.changeCount());
}

void TextInjector::finishPendingRestores()
{
    // A copy still on its way cannot be waited for at the end.
    for (PendingRestore& pending : m_pendingRestores) {
        pending.timer->stop();
        pending.paste->due = true;
        restoreWhenReady(pending.paste);
    }
    m_pendingRestores.clear();
}

void TextInjector::activateTargetApp(const RunningApplication& app, std::function<void()> done)
{
    if (m_workspace.isTerminated(app) || m_workspace.isActive(app)) {
        if (done)
            done();
        return;
    }
    m_workspace.activate(app);
    runLater(activationWait, [done = std::move(done)] {
        if (done)
            done();
    });
}

void TextInjector::sendReturnKey()
{
    m_poster.postKeyEvent(returnKeyCode, true, 0, QString());
    m_poster.postKeyEvent(returnKeyCode, false, 0, QString());
}

void TextInjector::reportOwnClipboardChange(long long changeCount) const
{
    if (m_ownClipboardChange)
        m_ownClipboardChange(changeCount);
}

void TextInjector::threadSleep(std::chrono::microseconds duration)
{
    QThread::usleep(static_cast<unsigned long>(duration.count()));
}

void TextInjector::runLater(std::chrono::milliseconds delay, std::function<void()> callback)
{
    // Finished timers are dropped here rather than from inside their own
    // callback.
    m_pending.remove_if([](const std::unique_ptr<Timer>& timer) { return !timer->isActive(); });
    auto timer = m_timers.createTimer();
    timer->start(delay, false, std::move(callback));
    m_pending.push_back(std::move(timer));
}
