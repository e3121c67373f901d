#pragma once
// The largest texture side the GPU cache's context takes; 0 until that context
// exists. Written once before the cache's worker starts, read by that worker.
#include <atomic>

extern std::atomic<int> maxTextureSize;
