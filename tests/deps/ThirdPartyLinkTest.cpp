// The two native libraries we build on link and answer a real call.
#include "recognition/ComputeBackend.h"

#include <onnxruntime_c_api.h>
#include <whisper.h>

#include <gtest/gtest.h>

#include <string>

TEST(ThirdParty, whisperReportsItsSystemInfo)
{
    // whisper.cpp knows the processor once ggml's CPU variant is loaded.
    ASSERT_TRUE(ComputeBackend::ensureLoaded().loaded);
    const std::string info = whisper_print_system_info();
    EXPECT_NE(info.find("CPU"), std::string::npos) << info;
}

TEST(ThirdParty, onnxRuntimeCreatesAnEnvironmentWithApi22)
{
    const OrtApi* api = OrtGetApiBase()->GetApi(22);
    ASSERT_NE(api, nullptr);
    OrtEnv* env = nullptr;
    OrtStatus* status = api->CreateEnv(ORT_LOGGING_LEVEL_WARNING, "talvinko-test", &env);
    ASSERT_EQ(status, nullptr) << api->GetErrorMessage(status);
    ASSERT_NE(env, nullptr);
    api->ReleaseEnv(env);
}
