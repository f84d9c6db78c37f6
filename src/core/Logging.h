#pragma once

#include <QLoggingCategory>

// Log categories of the subsystem "com.talvinko.app"; switch them with
// QT_LOGGING_RULES, e.g. "com.talvinko.app.VAD.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcAppState)
Q_DECLARE_LOGGING_CATEGORY(lcVAD)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)
