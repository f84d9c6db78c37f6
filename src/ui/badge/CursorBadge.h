#pragma once

#include <QObject>

#include <memory>

class CaretLocator;
class CompositingProbe;
class CursorBadgeModel;
class CursorBadgeView;
class TimerSource;

// The badge at the text caret: a small round window beside the caret of the
// focused application (or below the pointer), above every ordinary window,
// that never takes the focus and lets every mouse event through.
class CursorBadge final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CursorBadge)

public:
    CursorBadge(TimerSource& timers, CaretLocator& caretLocator, const CompositingProbe& compositing,
                QObject* parent = nullptr);
    ~CursorBadge() override;

    void show();
    void showProcessing();
    void hide();

    CursorBadgeModel& model() const { return *m_model; }
    CursorBadgeView* view() const { return m_view.get(); }

private:
    void prepareView();
    void applyAppearance();
    void applyVisibility(bool visible);

    const CompositingProbe& m_compositing;
    std::unique_ptr<CursorBadgeModel> m_model;
    std::unique_ptr<CursorBadgeView> m_view;
    bool m_viewTranslucent = false;
};
