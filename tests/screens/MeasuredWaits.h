#pragma once

#include "core/WhisperModel.h"

#include <map>

// The waits a measurement gives a two-core laptop, for the pictures of the
// model lists once measured: Parakeet v3 8-Bit is recommended, far down.
inline std::map<WhisperModel, double> measuredWaits()
{
    return {{WhisperModel::tiny, 0.6},           {WhisperModel::baseQ5_1, 0.9},       {WhisperModel::baseQ8_0, 0.9},
            {WhisperModel::base, 1.2},           {WhisperModel::smallQ5_1, 2.1},      {WhisperModel::smallQ8_0, 2.0},
            {WhisperModel::small, 2.6},          {WhisperModel::mediumQ5_0, 6.4},     {WhisperModel::mediumQ8_0, 6.1},
            {WhisperModel::medium, 8.3},         {WhisperModel::largeTurboQ5_0, 5.2}, {WhisperModel::largeTurbo, 6.6},
            {WhisperModel::parakeetV3Q8_0, 1.0}, {WhisperModel::parakeetV3Q4_0, 0.8}};
}
