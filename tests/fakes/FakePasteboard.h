#pragma once

#include "os/Pasteboard.h"

#include <QMimeData>
#include <memory>
#include <utility>
#include <vector>

// An in-memory clipboard holding any formats; every change bumps the change
// count, as the real one does.
class FakePasteboard final : public Pasteboard {
public:
    long long changeCount() const override { return m_changeCount; }
    std::optional<QString> string() const override
    {
        if (!m_data || !m_data->hasText())
            return std::nullopt;
        return m_data->text();
    }
    // Replaces every format, as the real clipboard does.
    void setString(const QString& text) override
    {
        if (refuseWrites)
            return;
        m_data = std::make_unique<QMimeData>();
        m_data->setText(text);
        ++m_changeCount;
        m_owned = true;
    }
    bool ownsContent() const override { return m_owned; }
    std::unique_ptr<QMimeData> snapshot() const override
    {
        if (!m_data)
            return nullptr;
        auto copy = std::make_unique<QMimeData>();
        for (const QString& format : m_data->formats())
            copy->setData(format, m_data->data(format));
        return copy;
    }
    // Held copies wait for deliverSnapshots(), as from a program that owns
    // the clipboard and answers late; each holds what was there when asked.
    void takeSnapshot(SnapshotReady ready) override
    {
        if (!holdSnapshots) {
            ready(snapshot());
            return;
        }
        m_held.emplace_back(snapshot(), std::move(ready));
    }
    void deliverSnapshots()
    {
        auto held = std::move(m_held);
        m_held.clear();
        for (auto& [copy, ready] : held)
            ready(std::move(copy));
    }
    void restore(const QMimeData& data) override
    {
        if (refuseWrites)
            return;
        m_owned = true;
        m_data = std::make_unique<QMimeData>();
        for (const QString& format : data.formats())
            m_data->setData(format, data.data(format));
        ++m_changeCount;
    }
    // Another program copies.
    void setData(const QString& format, const QByteArray& bytes)
    {
        m_owned = false;
        m_data = std::make_unique<QMimeData>();
        m_data->setData(format, bytes);
        ++m_changeCount;
    }
    // Content without any text, like a copied image.
    void setImage() { setData("image/png", QByteArray("\x89PNG", 4)); }
    QByteArray data(const QString& format) const { return m_data ? m_data->data(format) : QByteArray(); }

private:
    std::unique_ptr<QMimeData> m_data;
    long long m_changeCount = 0;
    bool m_owned = false;
    std::vector<std::pair<std::shared_ptr<QMimeData>, SnapshotReady>> m_held;

public:
    bool holdSnapshots = false;
    // The desktop does not let us take the clipboard.
    bool refuseWrites = false;
};
