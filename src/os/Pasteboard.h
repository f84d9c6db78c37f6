#pragma once

#include <QMimeData>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The desktop's general clipboard. changeCount() grows by at least one with
// every change of the clipboard's content, ours or anybody's, so a poller
// can tell that something changed without reading the content.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    virtual long long changeCount() const = 0;
    // The plain-text content, if the clipboard offers text.
    virtual std::optional<QString> string() const = 0;
    // Replaces the whole content with `text` in one step: a program that
    // reads the clipboard meanwhile gets the old content or the new, never
    // an empty clipboard.
    virtual void setString(const QString& text) = 0;
    // Whether the clipboard holds what setString or restore last put there:
    // false when the desktop did not let us take the clipboard, or when
    // something else was copied since.
    virtual bool ownsContent() const = 0;

    // Every format the clipboard offers right now (text, rich text, images,
    // file lists, ...), as a copy that stays valid after the clipboard
    // changes; null when the clipboard is empty.
    virtual std::unique_ptr<QMimeData> snapshot() const = 0;
    // The same copy without the main thread waiting for the program that
    // owns the clipboard: the content is asked for before this returns, so a
    // change made right after does not reach the copy, and `ready` gets it
    // on the main thread, at once or later.
    using SnapshotReady = std::function<void(std::shared_ptr<QMimeData>)>;
    virtual void takeSnapshot(SnapshotReady ready) { ready(snapshot()); }
    // Puts a snapshot back, all its formats at once, in one step as
    // setString does.
    virtual void restore(const QMimeData& data) = 0;
};
