#include "ComputeProbe.h"

#include "ComputeBackend.h"
#include "SpeedEstimate.h"
#include "WhisperTimingProbe.h"

#include <ggml-alloc.h>
#include <ggml-backend.h>
#include <ggml-cpp.h>
#include <ggml.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <set>
#include <vector>

#include <time.h>

namespace {

ggml_type ggmlType(WeightType type)
{
    switch (type) {
    case WeightType::f16:
        return GGML_TYPE_F16;
    case WeightType::q8_0:
        return GGML_TYPE_Q8_0;
    case WeightType::q5_1:
        return GGML_TYPE_Q5_1;
    case WeightType::q5_0:
        return GGML_TYPE_Q5_0;
    case WeightType::q4_0:
        return GGML_TYPE_Q4_0;
    case WeightType::q4_k:
        return GGML_TYPE_Q4_K;
    }
    return GGML_TYPE_F16;
}

// Random values in [-1, 1), the same on every run.
std::vector<float> noise(std::size_t count, std::uint32_t seed)
{
    std::vector<float> values(count);
    std::uint32_t state = seed;
    for (float& value : values) {
        state = state * 1664525u + 1013904223u;
        value = static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }
    return values;
}

// Seconds of one computation of a graph with the given threads, computed
// repeatedly until at least minimum time has passed; none when ggml cannot
// compute it. The graph runs on the CPU backend the engines use, which sizes
// its work buffer by what the processor's instructions and the threads need.
double graphSeconds(ggml_cgraph* graph, int threads, std::chrono::milliseconds minimum)
{
    const ggml_backend_ptr cpu(ggml_backend_init_by_type(GGML_BACKEND_DEVICE_TYPE_CPU, nullptr));
    if (cpu == nullptr)
        return 0.0;
    auto* setThreads = reinterpret_cast<ggml_backend_set_n_threads_t>(ggml_backend_reg_get_proc_address(
        ggml_backend_dev_backend_reg(ggml_backend_get_device(cpu.get())), "ggml_backend_set_n_threads"));
    if (setThreads != nullptr)
        setThreads(cpu.get(), threads);
    // One round to warm the caches and the threads up.
    if (ggml_backend_graph_compute(cpu.get(), graph) != GGML_STATUS_SUCCESS)
        return 0.0;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    int rounds = 0;
    do {
        ggml_backend_graph_compute(cpu.get(), graph);
        ++rounds;
    } while (Clock::now() - start < minimum || rounds < 2);
    return std::chrono::duration<double>(Clock::now() - start).count() / rounds;
}

// GFLOP/s of a graph of the given work.
double graphRate(ggml_cgraph* graph, int threads, std::chrono::milliseconds minimum, double flops)
{
    const double seconds = graphSeconds(graph, threads, minimum);
    return seconds > 0.0 ? flops / seconds / 1e9 : 0.0;
}

// Where ggml's CPU backend keeps the weights of the given context for
// products, chosen as whisper.cpp and parakeet choose it when they load a
// model: the first of the CPU's extra buffer types that multiplies all of
// them (weights repacked for the processor's instructions, 4-bit ones on
// AVX2 for example, which multiply much faster), else plain memory.
ggml_backend_buffer_type_t weightsBufferType(ggml_context* weights)
{
    ggml_backend_dev_t cpu = ggml_backend_dev_by_type(GGML_BACKEND_DEVICE_TYPE_CPU);
    if (cpu == nullptr)
        return ggml_backend_cpu_buffer_type();
    auto* extraTypes = reinterpret_cast<ggml_backend_dev_get_extra_bufts_t>(
        ggml_backend_reg_get_proc_address(ggml_backend_dev_backend_reg(cpu), "ggml_backend_dev_get_extra_bufts"));
    if (extraTypes == nullptr)
        return ggml_backend_cpu_buffer_type();
    for (ggml_backend_buffer_type_t* extra = extraTypes(cpu); extra != nullptr && *extra != nullptr; ++extra) {
        // The backend answers by the buffer the weights are in: an empty one
        // of the type stands in while it is asked.
        const ggml_backend_buffer_ptr empty(ggml_backend_buft_alloc_buffer(*extra, 0));
        bool all = empty != nullptr;
        for (ggml_tensor* w = ggml_get_first_tensor(weights); all && w != nullptr;
             w = ggml_get_next_tensor(weights, w)) {
            ggml_init_params params{3 * ggml_tensor_overhead(), nullptr, true};
            const ggml_context_ptr ctx(ggml_init(params));
            ggml_tensor* asked = ggml_new_tensor_2d(ctx.get(), w->type, w->ne[0], w->ne[1]);
            ggml_tensor* product
                = ggml_mul_mat(ctx.get(), asked, ggml_new_tensor_2d(ctx.get(), GGML_TYPE_F32, w->ne[0], 8));
            asked->buffer = empty.get();
            all = ggml_backend_dev_supports_op(cpu, product);
        }
        if (all)
            return *extra;
    }
    return ggml_backend_cpu_buffer_type();
}

// Allocates the weights of the given context (created without memory) where
// the CPU backend keeps a model's and fills them with random values, the
// same on every run; none when that fails.
ggml_backend_buffer_ptr allocateRandomWeights(ggml_context* weights)
{
    ggml_backend_buffer_ptr buffer(ggml_backend_alloc_ctx_tensors_from_buft(weights, weightsBufferType(weights)));
    if (buffer == nullptr)
        return buffer;
    std::uint32_t seed = 1;
    for (ggml_tensor* w = ggml_get_first_tensor(weights); w != nullptr; w = ggml_get_next_tensor(weights, w)) {
        const std::int64_t k = w->ne[0];
        const std::int64_t rows = w->ne[1];
        const std::vector<float> values = noise(static_cast<std::size_t>(k * rows), seed++);
        std::vector<std::uint8_t> bytes(ggml_nbytes(w));
        if (w->type == GGML_TYPE_F16)
            ggml_fp32_to_fp16_row(values.data(), reinterpret_cast<ggml_fp16_t*>(bytes.data()), k * rows);
        else
            ggml_quantize_chunk(w->type, values.data(), bytes.data(), 0, rows, k, nullptr);
        // Into a repacking buffer, this is where the weights are repacked.
        ggml_backend_tensor_set(w, bytes.data(), 0, bytes.size());
    }
    return buffer;
}

// 32-bit activations of width × columns, random and the same on every run.
ggml_tensor* randomActivations(ggml_context* ctx, std::int64_t width, std::int64_t columns, std::uint32_t seed)
{
    ggml_tensor* activations = ggml_new_tensor_2d(ctx, GGML_TYPE_F32, width, columns);
    const std::vector<float> values = noise(static_cast<std::size_t>(width * columns), seed);
    std::copy(values.begin(), values.end(), static_cast<float*>(activations->data));
    return activations;
}

// A vector of the given length, as a layer's biases and norm weights are.
ggml_tensor* randomVector(ggml_context* ctx, std::int64_t length, std::uint32_t seed)
{
    return randomActivations(ctx, length, 1, seed);
}

// Layer norm with its weights and biases.
ggml_tensor* layerNorm(ggml_context* ctx, ggml_tensor* x, std::uint32_t seed)
{
    const std::int64_t width = x->ne[0];
    return ggml_add(ctx, ggml_mul(ctx, ggml_norm(ctx, x, 1e-5f), randomVector(ctx, width, seed)),
                    randomVector(ctx, width, seed + 1));
}

// GFLOP/s of the products of one transformer layer of the given width over
// columns of 32-bit activations: a projection (width × width), then the MLP
// up to four times the width and back; with a vocabulary, the logits'
// projection after them. The MLP's long rows multiply more slowly than a
// square projection, so the mix is measured as the models have it.
double layerRate(WeightType type, std::int64_t width, std::int64_t columns, std::int64_t vocabulary, int threads,
                 std::chrono::milliseconds minimum)
{
    const ggml_type wtype = ggmlType(type);
    const std::int64_t hidden = 4 * width;
    ggml_init_params weightParams{4 * ggml_tensor_overhead(), nullptr, true};
    const ggml_context_ptr weights(ggml_init(weightParams));
    if (weights == nullptr)
        return 0.0;
    ggml_tensor* projection = ggml_new_tensor_2d(weights.get(), wtype, width, width);
    ggml_tensor* up = ggml_new_tensor_2d(weights.get(), wtype, width, hidden);
    ggml_tensor* down = ggml_new_tensor_2d(weights.get(), wtype, hidden, width);
    ggml_tensor* logits = vocabulary > 0 ? ggml_new_tensor_2d(weights.get(), wtype, width, vocabulary) : nullptr;
    const ggml_backend_buffer_ptr weightBuffer = allocateRandomWeights(weights.get());
    if (weightBuffer == nullptr)
        return 0.0;

    const std::size_t activationBytes
        = sizeof(float) * static_cast<std::size_t>(columns * (3 * width + hidden + vocabulary));
    const std::size_t size
        = activationBytes + 16 * ggml_tensor_overhead() + ggml_graph_overhead() + (std::size_t{1} << 20);
    ggml_init_params params{size, nullptr, false};
    ggml_context* ctx = ggml_init(params);
    if (ctx == nullptr)
        return 0.0;
    ggml_tensor* activations = randomActivations(ctx, width, columns, 2);

    ggml_tensor* result = ggml_mul_mat(ctx, down, ggml_mul_mat(ctx, up, ggml_mul_mat(ctx, projection, activations)));
    double flops = 2.0 * static_cast<double>(columns) * static_cast<double>(width * width + 2 * width * hidden);
    if (logits != nullptr) {
        result = ggml_mul_mat(ctx, logits, result);
        flops += 2.0 * static_cast<double>(columns) * static_cast<double>(width * vocabulary);
    }
    ggml_cgraph* graph = ggml_new_graph(ctx);
    ggml_build_forward_expand(graph, result);
    const double rate = graphRate(graph, threads, minimum, flops);
    ggml_free(ctx);
    return rate;
}

// GFLOP/s of whisper's first convolution as ggml computes it for the given
// number of mel bands: the spectrogram unfolded (three frames of every band
// in a row, 16-bit) times the kernel. Its rows are three times the bands long,
// 240 for 80 bands, which is not a multiple of the vector step of ggml's
// 16-bit dot product; the rest of every row is computed one value at a time,
// and on an AVX-512 machine this product ran at a sixteenth of the others' rate.
double firstConvolutionRate(int bands, int threads, std::chrono::milliseconds minimum)
{
    const std::int64_t length = 3 * bands;
    // A third of the 30 s window's frames keeps a round short; the channels
    // of tiny's encoder.
    constexpr std::int64_t frames = 1000;
    constexpr std::int64_t channels = 384;
    ggml_init_params unfoldedParams{ggml_tensor_overhead(), nullptr, true};
    const ggml_context_ptr unfoldedContext(ggml_init(unfoldedParams));
    if (unfoldedContext == nullptr)
        return 0.0;
    ggml_tensor* unfolded = ggml_new_tensor_2d(unfoldedContext.get(), GGML_TYPE_F16, length, frames);
    const ggml_backend_buffer_ptr unfoldedBuffer = allocateRandomWeights(unfoldedContext.get());
    if (unfoldedBuffer == nullptr)
        return 0.0;
    const std::size_t size = sizeof(float) * static_cast<std::size_t>(length * channels + frames * channels)
        + 4 * ggml_tensor_overhead() + ggml_graph_overhead() + (std::size_t{1} << 20);
    ggml_init_params params{size, nullptr, false};
    ggml_context* ctx = ggml_init(params);
    if (ctx == nullptr)
        return 0.0;
    ggml_tensor* kernel = randomActivations(ctx, length, channels, 8);
    ggml_cgraph* graph = ggml_new_graph(ctx);
    ggml_build_forward_expand(graph, ggml_mul_mat(ctx, unfolded, kernel));
    const double flops = 2.0 * static_cast<double>(length * frames * channels);
    const double rate = graphRate(graph, threads, minimum, flops);
    ggml_free(ctx);
    return rate;
}

// Seconds of everything of a decoder layer of the given width but its
// products and attention, over the given columns: the norms, biases, scaling,
// GELU and residual sums, and the copies of keys and values into the 16-bit
// cache (SpeedEstimate::kDecoderActivations values a column). The products'
// outputs are stood in for by activations of their shapes.
double decoderLayerSeconds(std::int64_t width, std::int64_t columns, int threads, std::chrono::milliseconds minimum)
{
    const std::int64_t hidden = 4 * width;
    const std::size_t size = sizeof(float) * static_cast<std::size_t>(columns * (40 * width + 3 * hidden) + 40 * width)
        + 64 * ggml_tensor_overhead() + ggml_graph_overhead() + (std::size_t{1} << 20);
    ggml_init_params params{size, nullptr, false};
    ggml_context* ctx = ggml_init(params);
    if (ctx == nullptr)
        return 0.0;
    ggml_cgraph* graph = ggml_new_graph(ctx);
    ggml_tensor* input = randomActivations(ctx, width, columns, 2);
    ggml_tensor* product = randomActivations(ctx, width, columns, 3);
    ggml_tensor* wideProduct = randomActivations(ctx, hidden, columns, 4);
    const auto bias
        = [&](ggml_tensor* x, std::uint32_t seed) { return ggml_add(ctx, x, randomVector(ctx, x->ne[0], seed)); };

    // Self-attention: norm, the queries' bias and scale, the keys' scale,
    // the values' bias, keys and values into the cache, the output's bias,
    // the residual sum.
    ggml_build_forward_expand(graph, ggml_scale(ctx, bias(layerNorm(ctx, input, 10), 11), 0.125f));
    ggml_tensor* cache = ggml_new_tensor_1d(ctx, GGML_TYPE_F16, 2 * width * columns);
    ggml_build_forward_expand(
        graph, ggml_cpy(ctx, ggml_scale(ctx, product, 0.125f), ggml_view_1d(ctx, cache, width * columns, 0)));
    ggml_build_forward_expand(
        graph,
        ggml_cpy(ctx, bias(product, 12),
                 ggml_view_1d(ctx, cache, width * columns, ggml_row_size(GGML_TYPE_F16, width * columns))));
    ggml_tensor* residual = ggml_add(ctx, bias(product, 13), input);
    // Cross-attention: norm, the queries' bias, the output's bias, the sum.
    ggml_build_forward_expand(graph, bias(layerNorm(ctx, residual, 20), 21));
    residual = ggml_add(ctx, bias(product, 22), residual);
    // MLP: norm, the bias and GELU of the wide product, the bias of the
    // narrow one, the sum.
    ggml_build_forward_expand(graph, layerNorm(ctx, residual, 30));
    ggml_build_forward_expand(graph, ggml_gelu(ctx, bias(wideProduct, 31)));
    ggml_build_forward_expand(graph, ggml_add(ctx, bias(product, 32), residual));

    const double seconds = graphSeconds(graph, threads, minimum);
    ggml_free(ctx);
    return seconds;
}

// GFLOP/s of flash attention with heads of 64, queries rows over the
// encoder's 1500 positions.
double attentionRate(std::int64_t rows, int threads, std::chrono::milliseconds minimum)
{
    constexpr std::int64_t dims = 64;
    constexpr std::int64_t padded = 1536;
    constexpr std::int64_t heads = 4;
    const std::size_t size = ggml_row_size(GGML_TYPE_F32, dims) * rows * heads * 3
        + 2 * ggml_row_size(GGML_TYPE_F16, dims) * padded * heads + 8 * ggml_tensor_overhead() + ggml_graph_overhead()
        + (std::size_t{1} << 20);
    ggml_init_params params{size, nullptr, false};
    ggml_context* ctx = ggml_init(params);
    if (ctx == nullptr)
        return 0.0;
    ggml_tensor* q = ggml_new_tensor_3d(ctx, GGML_TYPE_F32, dims, rows, heads);
    ggml_tensor* k = ggml_new_tensor_3d(ctx, GGML_TYPE_F16, dims, padded, heads);
    ggml_tensor* v = ggml_new_tensor_3d(ctx, GGML_TYPE_F16, dims, padded, heads);
    const std::vector<float> qs = noise(static_cast<std::size_t>(dims * rows * heads), 3);
    std::copy(qs.begin(), qs.end(), static_cast<float*>(q->data));
    const std::vector<float> kv = noise(static_cast<std::size_t>(dims * padded * heads), 4);
    ggml_fp32_to_fp16_row(kv.data(), static_cast<ggml_fp16_t*>(k->data), dims * padded * heads);
    ggml_fp32_to_fp16_row(kv.data(), static_cast<ggml_fp16_t*>(v->data), dims * padded * heads);
    ggml_tensor* attention = ggml_flash_attn_ext(ctx, q, k, v, nullptr, 0.125f, 0.0f, 0.0f);
    ggml_cgraph* graph = ggml_new_graph(ctx);
    ggml_build_forward_expand(graph, attention);
    const double flops = heads * 2.0 * 2.0 * static_cast<double>(rows) * padded * dims;
    const double rate = graphRate(graph, threads, minimum, flops);
    ggml_free(ctx);
    return rate;
}

// The share of a processor one thread gets now: its processor time over the
// time that passed while it computed for about the given time. A loaded
// processor shares itself among the programs that want it.
double oneThreadsShare(std::chrono::milliseconds duration)
{
    const auto threadTime = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    };
    using Clock = std::chrono::steady_clock;
    const double cpuStart = threadTime();
    const auto start = Clock::now();
    volatile double sink = 1.0;
    while (Clock::now() - start < duration) {
        for (int i = 0; i < 10000; ++i)
            sink = sink * 1.0000001 + 1e-9;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = threadTime() - cpuStart;
    return wall > 0.0 ? std::clamp(cpu / wall, 0.05, 1.0) : 1.0;
}

} // namespace

ComputeRates ComputeProbe::measure(int threads, std::stop_token stop)
{
    std::set<WeightType> types;
    for (const ModelInfo& row : ModelCatalog::rows())
        types.insert(row.weights);
    const std::vector<WeightType> list(types.begin(), types.end());
    return measure(threads, list, std::move(stop));
}

ComputeRates ComputeProbe::measure(int threads, std::span<const WeightType> types, std::stop_token stop)
{
    ComputeRates rates;
    rates.threads = std::max(1, threads);
    if (stop.stop_requested() || !ComputeBackend::ensureLoaded().loaded)
        return rates;
    rates.attention = attentionRate(1500, rates.threads, std::chrono::milliseconds(100));
    rates.stepAttention = attentionRate(5, rates.threads, std::chrono::milliseconds(40));
    rates.oneThreadsShare = oneThreadsShare(std::chrono::milliseconds(50));
    for (const int bands : {80, 128})
        rates.firstConvolution[bands] = firstConvolutionRate(bands, rates.threads, std::chrono::milliseconds(40));
    // The work around the products, over a base-sized layer: per value over
    // the encoder's positions, and per layer over the beams of a step, where
    // the operations are so small that the threads' barriers between them
    // take most of the time.
    constexpr std::int64_t width = 512;
    const double batchSeconds = decoderLayerSeconds(width, 1500, rates.threads, std::chrono::milliseconds(60));
    if (batchSeconds > 0.0)
        rates.activations = SpeedEstimate::kDecoderActivations * width * 1500 / batchSeconds / 1e9;
    rates.stepLayerSeconds = decoderLayerSeconds(width, 5, rates.threads, std::chrono::milliseconds(100));
    for (const WeightType type : types) {
        if (stop.stop_requested())
            break;
        // Shapes of a base-sized model: a layer over the 1500 encoder
        // positions, and a layer and the vocabulary's projection over 5 beams.
        rates.batch[type] = layerRate(type, 512, 1500, 0, rates.threads, std::chrono::milliseconds(150));
        rates.step[type] = layerRate(type, 512, 5, 16384, rates.threads, std::chrono::milliseconds(60));
    }
    rates.whisper = WhisperTimingProbe::measure(rates.threads, stop);
    return rates;
}
