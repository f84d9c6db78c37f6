#pragma once

#include "core/DefaultsDomain.h"

#include <functional>
#include <memory>

// The settings' domain "com.talvinko.app": the JSON file in the user's config
// folder, or an in-memory domain when that file cannot be used.
// `changeNotSaved` hears of every change that lasts only until quit (the
// file cannot be written, or there is none).
std::unique_ptr<DefaultsDomain> openStandardDefaultsDomain(std::function<void()> changeNotSaved = {});
