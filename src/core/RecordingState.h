#pragma once

// The dictation cycle's state, shown by the tray icon, overlay and badge.
enum class RecordingState { idle, recording, processing };
