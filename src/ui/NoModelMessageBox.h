#pragma once

#include "app/NoModelAlert.h"

// The missing-model alert as a modal warning box.
class NoModelMessageBox final : public NoModelAlert {
public:
    bool runModal() override;
};
