#pragma once

#include "app/RecordingIndicator.h"

#include <functional>
#include <memory>

// Hands the coordinator's calls to a view that is built the first time it is
// shown, so a program that never dictates never opens those windows. Calls
// that only make sense for a shown view (hide, levels) do nothing before.
template <class View>
class ViewOnFirstUse final : public RecordingIndicator {
public:
    explicit ViewOnFirstUse(std::function<std::unique_ptr<View>()> create)
        : m_create(std::move(create))
    {
    }

    void show() override { view().show(); }
    void showProcessing() override { view().showProcessing(); }
    void hide() override
    {
        if (m_view)
            m_view->hide();
    }
    void updateLevel(double level) override
    {
        if constexpr (requires(View& v) { v.updateLevel(level); }) {
            if (m_view)
                m_view->updateLevel(level);
        }
    }

    View* existing() const { return m_view.get(); }

private:
    View& view()
    {
        if (!m_view)
            m_view = m_create();
        return *m_view;
    }

    std::function<std::unique_ptr<View>()> m_create;
    std::unique_ptr<View> m_view;
};
