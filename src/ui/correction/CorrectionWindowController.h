#pragma once

#include "CorrectionView.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class CorrectionDetector;

// Opens the correction popup, "Korrektur": at most one at a time (a new
// one replaces the previous), centred, above normal windows, and taking
// the focus, since the user asked for it.
class CorrectionWindowController {
public:
    explicit CorrectionWindowController(CorrectionDetector& detector);
    ~CorrectionWindowController();
    CorrectionWindowController(const CorrectionWindowController&) = delete;
    CorrectionWindowController& operator=(const CorrectionWindowController&) = delete;

    void show(const QString& original);
    void close();

    // The popup shown last, until the next one replaces it.
    QWidget* window() const { return m_window; }
    CorrectionView* view() const { return m_view; }

    static constexpr int defaultWidth = 560;
    static constexpr int defaultHeight = 360;
    static constexpr int minimumWidth = 420;
    static constexpr int minimumHeight = 260;

private:
    CorrectionDetector& m_detector;
    QPointer<QWidget> m_window;
    QPointer<CorrectionView> m_view;
};
