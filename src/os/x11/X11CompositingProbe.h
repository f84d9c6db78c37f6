#pragma once

#include "os/CompositingProbe.h"
#include "os/x11/X11Connection.h"

// A compositing manager runs when the _NET_WM_CM_S<screen> selection of the
// default screen has an owner (the EWMH convention every compositor keeps).
class X11CompositingProbe final : public CompositingProbe {
public:
    X11CompositingProbe();

    bool isCompositing() const override;

private:
    X11Connection m_connection;
    unsigned long m_selection = 0;
};
