#pragma once

#include "ComputeBackend.h"
#include "WhisperError.h"
#include "core/WhisperModel.h"

#include <QFileInfo>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

// The model an engine has loaded, behind a mutex. A recognition copies the
// entry once and keeps the context alive for its whole run, so a load may
// replace or clear it at any time: the old context goes when the last running
// recognition that holds it returns. Context::create(path) gives none for a
// file its library cannot load.
template <class Context> class LoadedModel {
public:
    struct Entry {
        std::shared_ptr<Context> context;
        WhisperModel model;
    };

    // Loads the file at path as model; on failure the previous model stays.
    std::optional<WhisperError> load(WhisperModel model, const QString& path)
    {
        const QString fileName = WhisperModels::rawValue(model);
        if (!QFileInfo::exists(path))
            return WhisperError{WhisperError::Kind::modelNotFound, fileName};
        if (!ComputeBackend::ensureLoaded().loaded)
            return WhisperError{WhisperError::Kind::noComputeBackend, fileName};
        std::shared_ptr<Context> context = Context::create(path);
        if (!context)
            return WhisperError{WhisperError::Kind::loadFailed, fileName};
        set(Entry{std::move(context), model});
        return std::nullopt;
    }

    std::optional<Entry> get() const
    {
        std::lock_guard lock(m_mutex);
        return m_entry;
    }

    void clear() { set(std::nullopt); }

    bool isLoaded() const
    {
        const auto current = get();
        return current && current->context->isLoaded();
    }

    std::optional<WhisperModel> model() const
    {
        const auto current = get();
        return current ? std::optional(current->model) : std::nullopt;
    }

private:
    void set(std::optional<Entry> entry)
    {
        {
            std::lock_guard lock(m_mutex);
            std::swap(m_entry, entry);
        }
        // The previous context goes here, outside the lock, unless a running
        // recognition still holds it.
    }

    mutable std::mutex m_mutex;
    std::optional<Entry> m_entry;
};
