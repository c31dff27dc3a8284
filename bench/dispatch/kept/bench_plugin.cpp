// The plugin of the kept-block benchmark: queues small blocks whose code
// lives here, as a plugin's own work does.
#include <cstdint>

#include <vantrel/platform/dispatch/dispatch_queue.h>

extern "C" __attribute__((visibility("default"))) void benchPluginAsync(vantrel::DispatchQueue& queue,
                                                                        std::uint64_t& counter, int blocks) {
  for (int i = 0; i < blocks; ++i) queue.async([&counter] { ++counter; });
}
