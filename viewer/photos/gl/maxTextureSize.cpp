/*
 * Holds the shared texture limit; at 0, DXT1 takes every level as fitting.
 */
#include "maxTextureSize.h"

std::atomic<int> maxTextureSize{0};
