#pragma once

#include <QString>

#include <array>
#include <utility>
#include <vector>

// The three things dictation needs from the desktop. The raw value is the
// German display name; lists always show them in case order.
enum class Permission { microphone, accessibility, inputMonitoring };

namespace Permissions {

inline constexpr std::array<Permission, 3> allCases{Permission::microphone, Permission::accessibility,
                                                    Permission::inputMonitoring};

QString rawValue(Permission permission);
QString reasonText(Permission permission);

} // namespace Permissions

// One entry per permission, in case order.
using PermissionStatusList = std::vector<std::pair<Permission, bool>>;
