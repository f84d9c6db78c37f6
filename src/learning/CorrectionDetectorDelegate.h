#pragma once

#include <QString>

// Receives the pairs the correction detector finds or is handed.
class CorrectionDetectorDelegate {
public:
    virtual ~CorrectionDetectorDelegate() = default;

    // A pair found on the clipboard: learned by how often it is seen.
    virtual void correctionDetected(const QString& wrong, const QString& correct) = 0;
    // A pair the user typed as a correction: an instruction, applied at once.
    virtual void correctionReported(const QString& wrong, const QString& correct) = 0;
};
