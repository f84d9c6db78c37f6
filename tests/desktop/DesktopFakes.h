#pragma once

#include "desktop/HotkeyDelegate.h"
#include "os/EventPoster.h"
#include "os/KeyboardMonitor.h"
#include "os/Pasteboard.h"
#include "os/PermissionProbe.h"
#include "os/Workspace.h"

#include <QMimeData>
#include <QString>

#include <memory>
#include <vector>

class FakeKeyboardMonitor final : public KeyboardMonitor {
public:
    bool start(Handler& handler) override
    {
        ++starts;
        if (!available)
            return false;
        m_handler = &handler;
        return true;
    }
    void stop() override
    {
        ++stops;
        m_handler = nullptr;
    }

    bool reportsFnKey() const override { return hasFnKey && m_handler != nullptr; }

    bool installed() const { return m_handler != nullptr; }
    void flagsChanged(std::uint16_t code, std::uint64_t flags)
    {
        if (m_handler)
            m_handler->flagsChanged({code, flags});
    }
    bool keyDown(std::uint16_t code, std::uint64_t flags = 0)
    {
        return m_handler && m_handler->keyDown({code, flags});
    }
    void keyUp(std::uint16_t code, std::uint64_t flags = 0)
    {
        if (m_handler)
            m_handler->keyUp({code, flags});
    }

    bool available = true;
    bool hasFnKey = true;
    int starts = 0;
    int stops = 0;

private:
    Handler* m_handler = nullptr;
};

struct CountingDelegate final : HotkeyDelegate {
    void hotkeyPressed() override { ++pressed; }
    void hotkeyReleased() override { ++released; }
    int pressed = 0;
    int released = 0;
};

struct PostedEvent {
    std::uint16_t keyCode;
    bool keyDown;
    std::uint64_t flags;
    QString text;
    friend bool operator==(const PostedEvent&, const PostedEvent&) = default;
};

class RecordingEventPoster final : public EventPoster {
public:
    void postKeyEvent(std::uint16_t keyCode, bool keyDown, std::uint64_t flags, const QString& text) override
    {
        events.push_back({keyCode, keyDown, flags, text});
    }
    std::vector<PostedEvent> events;
};

class FakePasteboard final : public Pasteboard {
public:
    long long changeCount() const override { return m_changeCount; }
    std::optional<QString> string() const override
    {
        if (!m_data || !m_data->hasText())
            return std::nullopt;
        return m_data->text();
    }
    void clearContents() override
    {
        m_data.reset();
        ++m_changeCount;
    }
    void setString(const QString& text) override
    {
        if (!m_data)
            m_data = std::make_unique<QMimeData>();
        m_data->setText(text);
        ++m_changeCount;
    }
    std::unique_ptr<QMimeData> snapshot() const override
    {
        if (!m_data)
            return nullptr;
        auto copy = std::make_unique<QMimeData>();
        for (const QString& format : m_data->formats())
            copy->setData(format, m_data->data(format));
        return copy;
    }
    void restore(const QMimeData& data) override
    {
        m_data = std::make_unique<QMimeData>();
        for (const QString& format : data.formats())
            m_data->setData(format, data.data(format));
        ++m_changeCount;
    }
    void setData(const QString& format, const QByteArray& bytes)
    {
        m_data = std::make_unique<QMimeData>();
        m_data->setData(format, bytes);
        ++m_changeCount;
    }
    QByteArray data(const QString& format) const { return m_data ? m_data->data(format) : QByteArray(); }

private:
    std::unique_ptr<QMimeData> m_data;
    long long m_changeCount = 0;
};

class FakeWorkspace final : public Workspace {
public:
    std::optional<RunningApplication> frontmostApplication() const override { return front; }
    bool isActive(const RunningApplication& app) const override { return front && *front == app; }
    bool isTerminated(const RunningApplication& app) const override
    {
        return std::find(terminated.begin(), terminated.end(), app) != terminated.end();
    }
    void activate(const RunningApplication& app) override
    {
        activated.push_back(app);
        front = app;
    }

    std::optional<RunningApplication> front;
    std::vector<RunningApplication> terminated;
    std::vector<RunningApplication> activated;
};

class FakePermissionProbe final : public PermissionProbe {
public:
    bool microphoneAuthorized() const override { return microphone; }
    bool isProcessTrusted() const override { return trusted; }
    bool inputMonitoringGranted() const override { return inputMonitoring; }
    void promptForAccessibility() override { ++accessibilityPrompts; }
    void requestInputMonitoring() override { ++inputMonitoringRequests; }
    void openAccessibilitySettings() override { ++settingsOpened; }

    bool microphone = false;
    bool trusted = false;
    bool inputMonitoring = false;
    int accessibilityPrompts = 0;
    int inputMonitoringRequests = 0;
    int settingsOpened = 0;
};
