#pragma once

#include "desktop/HotkeyDelegate.h"
#include "fakes/FakeKeyboardMonitor.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakePermissionProbe.h"
#include "fakes/FakeWorkspace.h"
#include "fakes/RecordingEventPoster.h"

struct CountingDelegate final : HotkeyDelegate {
    void hotkeyPressed() override { ++pressed; }
    void hotkeyReleased() override { ++released; }
    int pressed = 0;
    int released = 0;
};
