#pragma once

#include <QString>

// Where the Silero v5 model is found at run time: installed next to the
// program (<prefix>/share/talvinko/silero_vad_v5.onnx for <prefix>/bin), else
// the copy the build was configured with. Empty when neither exists.
QString sileroModelPath();
