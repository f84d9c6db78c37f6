#pragma once

#include "learning/CorrectionDetectorDelegate.h"

#include <QPointer>

class AppState;

// Forwards each detected correction to the coordinator as a new task on the
// main thread; nothing once the coordinator is gone.
class CorrectionDetectorDelegateBridge final : public CorrectionDetectorDelegate {
public:
    explicit CorrectionDetectorDelegateBridge(AppState* appState);

    void correctionDetected(const QString& wrong, const QString& correct) override;
    void correctionReported(const QString& wrong, const QString& correct) override;

private:
    QPointer<AppState> m_appState;
};
