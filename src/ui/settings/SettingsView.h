#pragma once

#include "SettingsTab.h"

#include <QWidget>

#include <functional>

class CalibrationTabModel;
class CorrectionsTabModel;
class GeneralTabModel;
class HotkeyTabModel;
class ModelSelection;
class QTabWidget;
class RecognitionTabModel;
class TextInjectionTabModel;
class VocabularyTabModel;

// The settings window "Einstellungen": seven tabs (eight with "Erkennung"), each with its label and
// symbol. At least 560 x 400; it grows where the desktop's fonts need room.
class SettingsView final : public QWidget {
    Q_OBJECT

public:
    struct Models {
        GeneralTabModel& general;
        HotkeyTabModel& hotkey;
        ModelSelection& model;
        VocabularyTabModel& vocabulary;
        CorrectionsTabModel& corrections;
        CalibrationTabModel& calibration;
        TextInjectionTabModel& textInjection;
        // "Erkennung", where the program offers recognition on a server.
        RecognitionTabModel* recognition = nullptr;
    };

    SettingsView(Models models, std::function<void()> recalibrate, QWidget* parent = nullptr);

    void showTab(SettingsTab tab);
    SettingsTab currentTab() const;
    QTabWidget* tabs() const { return m_tabs; }

private:
    QTabWidget* m_tabs;
};
