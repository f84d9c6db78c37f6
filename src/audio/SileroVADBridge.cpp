#include "SileroVADBridge.h"

#include <onnxruntime_c_api.h>

#include <QtGlobal>

#include <algorithm>
#include <atomic>

namespace {

// Counts successful inferences of all bridges; every tenth is logged.
std::atomic<std::int32_t> inferenceCount{0};

// Logs a failed status with its message and releases it; true when the call
// succeeded.
bool succeeded(const OrtApi* api, OrtStatus* status, const char* what)
{
    if (!status)
        return true;
    qWarning("SileroVAD: %s: %s", what, api->GetErrorMessage(status));
    api->ReleaseStatus(status);
    return false;
}

// Elements of a tensor; 0 when it cannot be told.
std::size_t elementCount(const OrtApi* api, const OrtValue* value)
{
    OrtTensorTypeAndShapeInfo* info = nullptr;
    if (OrtStatus* status = api->GetTensorTypeAndShape(value, &info)) {
        api->ReleaseStatus(status);
        return 0;
    }
    std::size_t count = 0;
    if (OrtStatus* status = api->GetTensorShapeElementCount(info, &count)) {
        api->ReleaseStatus(status);
        count = 0;
    }
    api->ReleaseTensorTypeAndShapeInfo(info);
    return count;
}

} // namespace

std::unique_ptr<SileroVADBridge> SileroVADBridge::create(const QString& modelPath)
{
    const OrtApi* api = OrtGetApiBase()->GetApi(22);
    if (!api)
        return nullptr;
    std::unique_ptr<SileroVADBridge> bridge(new SileroVADBridge);
    bridge->m_api = api;

    if (!succeeded(api, api->CreateEnv(ORT_LOGGING_LEVEL_WARNING, "SileroVAD", &bridge->m_env), "Failed to create env"))
        return nullptr;

    OrtSessionOptions* options = nullptr;
    if (!succeeded(api, api->CreateSessionOptions(&options), "Failed to create session options"))
        return nullptr;
    // A failure here only costs speed; the session works with the defaults.
    if (OrtStatus* status = api->SetIntraOpNumThreads(options, 1))
        api->ReleaseStatus(status);
    if (OrtStatus* status = api->SetInterOpNumThreads(options, 1))
        api->ReleaseStatus(status);
    if (OrtStatus* status = api->SetSessionGraphOptimizationLevel(options, ORT_ENABLE_ALL))
        api->ReleaseStatus(status);

    const QByteArray path = modelPath.toUtf8();
    OrtStatus* sessionStatus = api->CreateSession(bridge->m_env, path.constData(), options, &bridge->m_session);
    api->ReleaseSessionOptions(options);
    if (!succeeded(api, sessionStatus, "Failed to create session"))
        return nullptr;

    if (!succeeded(api, api->CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &bridge->m_memoryInfo),
                   "Failed to create memory info"))
        return nullptr;

    bridge->m_stateShape = {2, 1, 128};
    bridge->m_state.fill(0.0f);
    bridge->m_sampleRate = 16000;
    return bridge;
}

SileroVADBridge::~SileroVADBridge()
{
    if (m_memoryInfo)
        m_api->ReleaseMemoryInfo(m_memoryInfo);
    if (m_session)
        m_api->ReleaseSession(m_session);
    if (m_env)
        m_api->ReleaseEnv(m_env);
}

float SileroVADBridge::speechProbabilityForSamples(const float* samples, std::int32_t length)
{
    if (length < 1 || !samples || !m_session)
        return 0.0f;

    // The runtime only reads the input tensors; it wants non-const pointers.
    const std::array<std::int64_t, 2> inputShape{1, length};
    OrtValue* input = nullptr;
    if (!succeeded(m_api,
                   m_api->CreateTensorWithDataAsOrtValue(m_memoryInfo, const_cast<float*>(samples),
                                                        static_cast<std::size_t>(length) * sizeof(float),
                                                        inputShape.data(), inputShape.size(),
                                                        ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT, &input),
                   "Failed to create input tensor"))
        return 0.0f;

    OrtValue* state = nullptr;
    if (!succeeded(m_api,
                   m_api->CreateTensorWithDataAsOrtValue(m_memoryInfo, m_state.data(), sizeof(m_state),
                                                        m_stateShape.data(), m_stateShape.size(),
                                                        ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT, &state),
                   "Failed to create state tensor")) {
        m_api->ReleaseValue(input);
        return 0.0f;
    }

    OrtValue* sampleRate = nullptr;
    if (!succeeded(m_api,
                   m_api->CreateTensorWithDataAsOrtValue(m_memoryInfo, &m_sampleRate, sizeof(m_sampleRate), nullptr, 0,
                                                        ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64, &sampleRate),
                   "Failed to create sr tensor")) {
        m_api->ReleaseValue(state);
        m_api->ReleaseValue(input);
        return 0.0f;
    }

    const char* inputNames[] = {"input", "state", "sr"};
    const OrtValue* inputs[] = {input, state, sampleRate};
    const char* outputNames[] = {"output", "stateN"};
    OrtValue* outputs[] = {nullptr, nullptr};
    if (!succeeded(m_api, m_api->Run(m_session, nullptr, inputNames, inputs, 3, outputNames, 2, outputs),
                   "Inference failed")) {
        m_api->ReleaseValue(sampleRate);
        m_api->ReleaseValue(state);
        m_api->ReleaseValue(input);
        return 0.0f;
    }

    // Outputs are read only as far as the model really delivered them, so a
    // model with other shapes cannot make the bridge read past its data.
    float probability = 0.0f;
    void* outputData = nullptr;
    if (OrtStatus* status = m_api->GetTensorMutableData(outputs[0], &outputData))
        m_api->ReleaseStatus(status);
    if (outputData && elementCount(m_api, outputs[0]) >= 1) {
        probability = *static_cast<const float*>(outputData);
        if ((inferenceCount.fetch_add(1) + 1) % 10 == 0)
            qWarning("SileroVAD: prob=%.4f", static_cast<double>(probability));
    }

    void* stateData = nullptr;
    if (OrtStatus* status = m_api->GetTensorMutableData(outputs[1], &stateData))
        m_api->ReleaseStatus(status);
    if (stateData && elementCount(m_api, outputs[1]) >= m_state.size()) {
        const auto* next = static_cast<const float*>(stateData);
        std::copy(next, next + m_state.size(), m_state.begin());
    }

    m_api->ReleaseValue(outputs[0]);
    m_api->ReleaseValue(outputs[1]);
    m_api->ReleaseValue(sampleRate);
    m_api->ReleaseValue(state);
    m_api->ReleaseValue(input);
    return probability;
}

void SileroVADBridge::resetState()
{
    m_state.fill(0.0f);
}
