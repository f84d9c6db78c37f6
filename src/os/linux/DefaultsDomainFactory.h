#pragma once

#include "os/DefaultsDomain.h"

#include <memory>

// The settings' domain "com.talvinko.app": the JSON file in the user's config
// folder, or an in-memory domain when that file cannot be used.
std::unique_ptr<DefaultsDomain> openStandardDefaultsDomain();
