#include "PulseServerInfo.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

#include <QElapsedTimer>

#include <memory>

namespace {

constexpr int kTimeoutMs = 1000;

struct Query {
    PulseServerInfo info;
    bool done = false;
};

} // namespace

std::optional<PulseServerInfo> PulseServerInfo::query()
{
    std::unique_ptr<pa_mainloop, decltype(&pa_mainloop_free)> loop(pa_mainloop_new(), pa_mainloop_free);
    if (!loop)
        return std::nullopt;
    std::unique_ptr<pa_context, decltype(&pa_context_unref)> context(
        pa_context_new(pa_mainloop_get_api(loop.get()), "talvinko"), pa_context_unref);
    if (!context || pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return std::nullopt;

    Query query;
    pa_operation* operation = nullptr;
    QElapsedTimer clock;
    clock.start();
    std::optional<PulseServerInfo> result;
    while (clock.elapsed() < kTimeoutMs) {
        const pa_context_state_t state = pa_context_get_state(context.get());
        if (!PA_CONTEXT_IS_GOOD(state))
            break;
        if (state == PA_CONTEXT_READY && !operation) {
            operation = pa_context_get_server_info(
                context.get(),
                [](pa_context*, const pa_server_info* info, void* userdata) {
                    auto* q = static_cast<Query*>(userdata);
                    if (info) {
                        q->info.defaultSourceName = info->default_source_name ? info->default_source_name : "";
                        q->info.defaultSinkName = info->default_sink_name ? info->default_sink_name : "";
                    }
                    q->done = true;
                },
                &query);
            if (!operation)
                break;
        }
        if (query.done) {
            result = query.info;
            break;
        }
        // Wait at most 50 ms per round so the timeout is kept.
        if (pa_mainloop_prepare(loop.get(), 50000) < 0 || pa_mainloop_poll(loop.get()) < 0
            || pa_mainloop_dispatch(loop.get()) < 0)
            break;
    }
    if (operation) {
        pa_operation_cancel(operation);
        pa_operation_unref(operation);
    }
    pa_context_disconnect(context.get());
    return result;
}
