#pragma once

// Whether a compositing manager runs on the screen, that is whether a
// window can be translucent.
class CompositingProbe {
public:
    virtual ~CompositingProbe() = default;

    virtual bool isCompositing() const = 0;
};
