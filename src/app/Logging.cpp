#include "Logging.h"

Q_LOGGING_CATEGORY(lcAppState, "com.talvinko.app.AppState")
Q_LOGGING_CATEGORY(lcVAD, "com.talvinko.app.VAD")
Q_LOGGING_CATEGORY(lcSettings, "com.talvinko.app.Settings")
