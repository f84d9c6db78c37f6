#pragma once

// The tabs of the settings window, in their order ("Erkennung" last, where
// the program offers it).
enum class SettingsTab { general, hotkey, model, vocabulary, corrections, calibration, textInjection, recognition };
