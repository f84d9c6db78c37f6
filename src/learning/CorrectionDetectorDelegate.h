#pragma once

#include <QString>

// Receives the pairs the correction detector finds.
class CorrectionDetectorDelegate {
public:
    virtual ~CorrectionDetectorDelegate() = default;

    virtual void correctionDetected(const QString& wrong, const QString& correct) = 0;
};
