#pragma once

#include "os/Pasteboard.h"

#include <QMimeData>

// An in-memory clipboard: every change bumps the change count.
class FakePasteboard final : public Pasteboard {
public:
    long long changeCount() const override { return m_changeCount; }
    std::optional<QString> string() const override { return m_text; }
    void clearContents() override { set(std::nullopt); }
    void setString(const QString& text) override { set(text); }
    std::unique_ptr<QMimeData> snapshot() const override
    {
        if (!m_text)
            return nullptr;
        auto data = std::make_unique<QMimeData>();
        data->setText(*m_text);
        return data;
    }
    void restore(const QMimeData& data) override
    {
        set(data.hasText() ? std::optional<QString>(data.text()) : std::nullopt);
    }

    // Content without any text, like a copied image.
    void setImage() { set(std::nullopt); }

private:
    void set(std::optional<QString> text)
    {
        m_text = std::move(text);
        ++m_changeCount;
    }

    std::optional<QString> m_text;
    long long m_changeCount = 100;
};
