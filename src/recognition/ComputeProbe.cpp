#include "ComputeProbe.h"

#include <ggml-cpu.h>
#include <ggml.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <set>
#include <vector>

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

// GFLOP/s of a graph of the given work, computed repeatedly until at least
// minimum time has passed. The work buffer is sized by ggml's own plan: what
// it needs depends on the processor's instructions and the threads.
double graphRate(ggml_cgraph* graph, int threads, std::chrono::milliseconds minimum, double flops)
{
    ggml_cplan plan = ggml_graph_plan(graph, threads, nullptr);
    std::vector<std::uint8_t> work(plan.work_size);
    plan.work_data = work.data();

    // One round to warm the caches and the threads up.
    if (ggml_graph_compute(graph, &plan) != GGML_STATUS_SUCCESS)
        return 0.0;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    int rounds = 0;
    do {
        ggml_graph_compute(graph, &plan);
        ++rounds;
    } while (Clock::now() - start < minimum || rounds < 2);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return flops * rounds / seconds / 1e9;
}

// Weights of rows × k of the given type, random and the same on every run.
ggml_tensor* randomWeights(ggml_context* ctx, ggml_type type, std::int64_t k, std::int64_t rows, std::uint32_t seed)
{
    ggml_tensor* weights = ggml_new_tensor_2d(ctx, type, k, rows);
    const std::vector<float> w = noise(static_cast<std::size_t>(k * rows), seed);
    if (type == GGML_TYPE_F16)
        ggml_fp32_to_fp16_row(w.data(), static_cast<ggml_fp16_t*>(weights->data), k * rows);
    else
        ggml_quantize_chunk(type, w.data(), weights->data, 0, rows, k, nullptr);
    return weights;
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
    const std::size_t weightBytes = ggml_row_size(wtype, width) * static_cast<std::size_t>(width + hidden + vocabulary)
        + ggml_row_size(wtype, hidden) * static_cast<std::size_t>(width);
    const std::size_t activationBytes
        = sizeof(float) * static_cast<std::size_t>(columns * (3 * width + hidden + vocabulary));
    const std::size_t size
        = weightBytes + activationBytes + 16 * ggml_tensor_overhead() + ggml_graph_overhead() + (std::size_t{1} << 20);
    ggml_init_params params{size, nullptr, false};
    ggml_context* ctx = ggml_init(params);
    if (ctx == nullptr)
        return 0.0;

    ggml_tensor* projection = randomWeights(ctx, wtype, width, width, 1);
    ggml_tensor* up = randomWeights(ctx, wtype, width, hidden, 5);
    ggml_tensor* down = randomWeights(ctx, wtype, hidden, width, 6);
    ggml_tensor* activations = ggml_new_tensor_2d(ctx, GGML_TYPE_F32, width, columns);
    const std::vector<float> x = noise(static_cast<std::size_t>(width * columns), 2);
    std::copy(x.begin(), x.end(), static_cast<float*>(activations->data));

    ggml_tensor* result = ggml_mul_mat(ctx, down, ggml_mul_mat(ctx, up, ggml_mul_mat(ctx, projection, activations)));
    double flops = 2.0 * static_cast<double>(columns) * static_cast<double>(width * width + 2 * width * hidden);
    if (vocabulary > 0) {
        result = ggml_mul_mat(ctx, randomWeights(ctx, wtype, width, vocabulary, 7), result);
        flops += 2.0 * static_cast<double>(columns) * static_cast<double>(width * vocabulary);
    }
    ggml_cgraph* graph = ggml_new_graph(ctx);
    ggml_build_forward_expand(graph, result);
    const double rate = graphRate(graph, threads, minimum, flops);
    ggml_free(ctx);
    return rate;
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
    ggml_cpu_init();
    ComputeRates rates;
    rates.threads = std::max(1, threads);
    if (stop.stop_requested())
        return rates;
    rates.attention = attentionRate(1500, rates.threads, std::chrono::milliseconds(100));
    rates.stepAttention = attentionRate(5, rates.threads, std::chrono::milliseconds(40));
    for (const WeightType type : types) {
        if (stop.stop_requested())
            break;
        // Shapes of a base-sized model: a layer over the 1500 encoder
        // positions, and a layer and the vocabulary's projection over 5 beams.
        rates.batch[type] = layerRate(type, 512, 1500, 0, rates.threads, std::chrono::milliseconds(150));
        rates.step[type] = layerRate(type, 512, 5, 16384, rates.threads, std::chrono::milliseconds(60));
    }
    return rates;
}
