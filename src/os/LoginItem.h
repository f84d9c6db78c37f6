#pragma once

#include <QString>

#include <optional>

// Starting Talvinko when the user logs in. The desktop keeps the
// registration; the user may remove it behind our back, so its status is
// always asked anew.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    // Talvinko is registered and will start at the next login.
    virtual bool isEnabled() const = 0;
    // None on success, otherwise what failed, in German for the user.
    virtual std::optional<QString> enable() = 0;
    virtual std::optional<QString> disable() = 0;
};
