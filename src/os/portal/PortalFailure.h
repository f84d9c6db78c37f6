#pragma once

// Why a desktop portal does not serve us (or no longer does).
enum class PortalFailure {
    missing, // the desktop offers no such portal
    refused, // the user said no in the desktop's dialog
    lost,    // the portal went away or ended our session
};
