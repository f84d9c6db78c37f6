#pragma once

#include "os/CompositingProbe.h"

// A compositing manager the test switches on or off.
class FakeCompositingProbe final : public CompositingProbe {
public:
    bool isCompositing() const override { return compositing; }

    bool compositing = true;
};
